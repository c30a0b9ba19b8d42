/*
 * Checks HistoryTable on real SQLite files below TOVIK_HOME, from opening through writing to
 * reading back. A test picks a folder, passes it to setDbPath, which creates, upgrades or fills
 * the database from an old JSON index, and then writes rows and loads them again. What is on disk
 * is checked through a second, read-only connection, so that the table's own view is not the only
 * witness. Since a loaded row has empty texts where the written one had none, expected rows go
 * through asLoaded before they are compared. The later tests add threads, a child process and a
 * lock held by another connection.
 */
#include "history/HistoryTable.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Hex.h"
#include "foundation/StringHelper.h"
#include "history/HistoryItem.h"
#include "history/HistoryItemAlert.h"
#include "history/HistoryItemLocation.h"
#include "HeldDatabase.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "support/ProcessIdle.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;
namespace tlog = kit::log;

// TOVIK_HOME must be set, since a path cannot be built from a null pointer. Tests that need
// separate databases have to pass different names, because the folder depends on nothing else.
fs::path accountFolder(const std::string& name) { return fs::path(std::getenv("TOVIK_HOME")) / "history" / name; }

// Answers of a query on its own connection: one text per row, columns joined by "|".
std::vector<std::string> query(const fs::path& database, const std::string& sql) {
    // Read-only, so asking for a database that does not exist cannot create one. A failed open or
    // prepare gives no rows, which a caller expecting at least one row sees as a mismatch.
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                std::string line;
                for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                    if (i) line += "|";
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                    // SQLite answers a null pointer for an SQL NULL, which must not be appended to
                    // a string. Writing NULL out also keeps it apart from an empty text, which
                    // adds nothing to the line.
                    line += text ? text : "NULL";
                }
                rows.push_back(line);
            }
        }
        // After a failed prepare the statement is null, and finalizing null does nothing. It has
        // to come before the close, which refuses while a statement is still open.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

// Joins each column's name and declared type in table order, with a space after each, as in "time
// INTEGER read INTEGER ". One text search can then check names, types and order together.
std::string columnsOf(const fs::path& database) {
    std::string all;
    for (const auto& line : query(database, "SELECT name || ' ' || type FROM pragma_table_info('history')"))
        all += line + " ";
    return all;
}

// What a stored row reads back as: absent texts come back empty.
HistoryRow asLoaded(HistoryRow row) {
    // The pointers lead into the by-value copy, so the caller's row keeps its absent texts. A text
    // field left out of this list would compare as absent against the empty text that was loaded.
    for (auto* text : {&row.historyId, &row.codec, &row.from, &row.to, &row.type, &row.author, &row.subChannel,
                       &row.channelUser, &row.alertMessage, &row.string1, &row.string2, &row.string3, &row.string4,
                       &row.string5, &row.string6, &row.string7, &row.string8, &row.string9, &row.string10,
                       &row.string11, &row.string12})
        if (!*text) *text = std::string();
    return row;
}

// Builds the row through a real alert item, so the tests store what serializeDb produces. The time
// is given as Unix seconds but stored counted from the start of 2001: 1700000000 - 978307200 =
// 721692800.
HistoryRow alertRow(const std::string& id, const std::string& text) {
    auto alert = HistoryItemAlert::initWithTimestamp(1700000000, id, false, std::string("pal"), false, text, 2,
                                                     nullptr, false);
    return alert->serializeDb();
}

// Makes the parent folders first, as a stream does not create them, and replaces earlier content.
// The stream is a temporary, closed at the end of its statement, so the text is in the file when
// the function returns.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(HistoryTableFile, AFreshFolderGetsTheWholeTable) {
    HistoryTable table;
    const fs::path folder = accountFolder("fresh");
    ASSERT_TRUE(table.setDbPath(folder));
    EXPECT_TRUE(fs::is_directory(folder / "media"));
    EXPECT_EQ(table.historyMediaPath(), folder / "media");
    EXPECT_TRUE(fs::exists(folder / "tovik.sqlite"));
    // The database is built under this temporary name, so a file left here would mean that the
    // build did not reach its end.
    EXPECT_FALSE(fs::exists(folder / "tovik.sqlite.new"));
    EXPECT_TRUE(table.loadData().value().empty());

    const std::string columns = columnsOf(folder / "tovik.sqlite");
    // Position 0, not merely found: these twelve columns must come first and in this order.
    EXPECT_EQ(columns.find("time INTEGER read INTEGER historyId TEXT codec TEXT data INTEGER size INTEGER "
                           "duration INTEGER userFrom TEXT userTo TEXT type TEXT author TEXT subChannel TEXT"),
              0u)
        << columns;
    EXPECT_NE(columns.find("int7 INTEGER int8 INTEGER string11 TEXT string12 TEXT "), std::string::npos) << columns;
    EXPECT_EQ(query(folder / "tovik.sqlite", "SELECT count(*) FROM pragma_table_info('history')"),
              std::vector<std::string>{"34"});
    // Write-ahead logging is recorded in the file itself, so this separate connection sees the
    // mode that the table set.
    EXPECT_EQ(query(folder / "tovik.sqlite", "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    EXPECT_EQ(query(folder / "tovik.sqlite", "SELECT name FROM sqlite_master WHERE type = 'index'"),
              std::vector<std::string>{"history_historyId"});
}

TEST(HistoryTableFile, RowsOfEveryShapeRoundTrip) {
    HistoryTable table;
    ASSERT_TRUE(table.setDbPath(accountFolder("rows")));

    HistoryRow empty;  // every text absent, stored as NULL
    empty.historyId = "E0000000000000000000000000000001";
    HistoryRow extremes = alertRow("E0000000000000000000000000000002", "bye");
    // 4102444800 - 978307200 = 3124137600, more than a 32-bit signed integer holds (2147483647),
    // so a time narrowed on its way in or out would come back different. The same goes for int6
    // below.
    extremes.time = int64_t{4102444800} - 978307200;  // 2100
    extremes.int6 = 4102444800;
    // The two ends of the 32-bit range must survive without wrapping or clamping.
    extremes.data = INT32_MIN;
    extremes.int8 = INT32_MAX;
    HistoryRow early = alertRow("E0000000000000000000000000000003", "");
    // Whole seconds and fraction share one column: -100 and -0.25 are stored as the real number
    // -100.25. Casting that to an integer cuts towards zero and gives -100 again, not -101.
    early.time = -100;
    early.timeFraction = -0.25;
    // Quotes, a statement and a comment mark would break or change SQL put together as text. The
    // row comes back unchanged only if the value is bound or fully escaped.
    early.string12 = "é\"'; DROP TABLE history; --";
    auto location = HistoryItemLocation::initWithTimestamp(1700000000, "E0000000000000000000000000000004", true,
                                                           std::string("room"), true, nullptr, 1.5, -2.25,
                                                           std::string("Place"), 3);
    const std::vector<HistoryRow> rows = {empty, extremes, early, location->serializeDb()};
    for (const auto& row : rows) EXPECT_TRUE(table.addEntry(row));

    std::vector<HistoryRow> loaded = table.loadData().value();
    ASSERT_EQ(loaded.size(), rows.size());
    // Comparing by position also requires loadData to answer in the order the rows were added.
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(loaded[i], asLoaded(rows[i])) << i;

    // A new connection reads the same.
    table.finalizeStatements();
    // The table opens its connection again by itself after finalizeStatements, with no second
    // setDbPath.
    EXPECT_EQ(table.loadData().value(), loaded);
    // Whole seconds stay integers; a fraction makes the time a real number, whose
    // integer reading is the whole seconds.
    EXPECT_EQ(query(accountFolder("rows") / "tovik.sqlite", "SELECT typeof(time), CAST(time AS INTEGER) FROM history"),
              (std::vector<std::string>{"integer|0", "integer|3124137600", "real|-100", "integer|721692800"}));
}

TEST(HistoryTableFile, UpdatesAndDeletesGoByTheId) {
    HistoryTable table;
    ASSERT_TRUE(table.setDbPath(accountFolder("update")));
    ASSERT_TRUE(table.addEntry(alertRow("U0000000000000000000000000000001", "one")));
    ASSERT_TRUE(table.addEntry(alertRow("U0000000000000000000000000000002", "two")));

    HistoryRow changed = alertRow("U0000000000000000000000000000002", "changed");
    changed.read = false;
    // Beyond 32 bits, so the update has to bind this column as a 64-bit number, just as the insert
    // does.
    changed.int6 = 5000000000;
    changed.string12 = "x";
    {
        tlog::Capture capture(tlog::Error);
        EXPECT_TRUE(table.updateEntry(changed));
        // An id that matches no row is a success and logs no error. The row count of two below
        // shows that the update did not insert one either.
        EXPECT_TRUE(table.updateEntry(alertRow("U0000000000000000000000000000009", "nobody")));
        EXPECT_TRUE(capture.texts().empty());
    }
    auto rows = table.loadData().value();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].alertMessage, "one");
    // The whole row is compared, so an update that left out a column, or touched the first row,
    // would show here or in the line before.
    EXPECT_EQ(rows[1], asLoaded(changed));

    EXPECT_TRUE(table.deleteEntry("U0000000000000000000000000000001"));
    // Deleting what is not there also succeeds: true means that the statement ran, not that a row
    // went away.
    EXPECT_TRUE(table.deleteEntry("not there"));
    ASSERT_EQ(table.loadData().value().size(), 1u);
    EXPECT_EQ(table.loadData().value()[0].historyId, "U0000000000000000000000000000002");
    EXPECT_TRUE(table.deleteAll());
    EXPECT_TRUE(table.loadData().value().empty());
}

TEST(HistoryTableFile, RowLogLinesNameOnlyIdAndType) {
    HistoryTable table;
    ASSERT_TRUE(table.setDbPath(accountFolder("log")));
    tlog::Capture capture;
    HistoryRow row = alertRow("G0000000000000000000000000000001", "secret words");
    // Placed by hand as a marker that occurs nowhere else in the row, so finding it in the log can
    // only mean that this column was written out.
    row.string2 = "52.5";
    ASSERT_TRUE(table.addEntry(row));
    ASSERT_TRUE(table.updateEntry(row));
    EXPECT_TRUE(capture.contains("HistoryTable: AddEntry: Row: id:G0000000000000000000000000000001 type:am"));
    EXPECT_TRUE(capture.contains("HistoryTable: UpdateEntry: Row: id:G0000000000000000000000000000001 type:am"));
    // Goes through all captured lines, not just the two above, so a statement or value logged
    // elsewhere during the writes would be caught too.
    for (const auto& text : capture.texts()) {
        EXPECT_EQ(text.find("secret"), std::string::npos) << text;
        EXPECT_EQ(text.find("52.5"), std::string::npos) << text;
        EXPECT_EQ(text.find("pal"), std::string::npos) << text;
    }
}

TEST(HistoryTableFile, FailuresAreAnsweredAndLogged) {
    {
        HistoryTable table;  // no folder yet
        tlog::Capture capture(tlog::Error);
        EXPECT_FALSE(table.addEntry(alertRow("F0000000000000000000000000000001", "x")));
        // nullopt and an empty vector are different answers: the first means the history could not
        // be read, the second that it has no rows. A caller that mixed them up would show a failed
        // read as an empty history.
        EXPECT_EQ(table.loadData(), std::nullopt) << "a failed read is no empty history";
        EXPECT_EQ(table.historyMediaPath(), std::nullopt);
        EXPECT_TRUE(capture.contains("HistoryTable: missing dbPath"));
    }
    {
        // A database file without the history table: every write fails and says why.
        const fs::path folder = accountFolder("broken");
        fs::create_directories(folder);
        // Needs the sqlite3 command-line program on the path. The file must exist before setDbPath
        // runs, since the table is only created along with a new database.
        ASSERT_EQ(std::system(("sqlite3 '" + (folder / "tovik.sqlite").string() + "' 'CREATE TABLE other(a)'").c_str()),
                  0);
        HistoryTable table;
        // The answer is left unchecked here, as this case is about the calls that follow it.
        table.setDbPath(folder);
        tlog::Capture capture(tlog::Error);
        EXPECT_FALSE(table.addEntry(alertRow("F0000000000000000000000000000002", "x")));
        EXPECT_FALSE(table.updateEntry(alertRow("F0000000000000000000000000000002", "x")));
        EXPECT_FALSE(table.deleteEntry("F0000000000000000000000000000002"));
        EXPECT_FALSE(table.deleteAll());
        EXPECT_EQ(table.loadData(), std::nullopt) << "a failed read is no empty history";
        // The part in quotes is SQLite's own message, so the log tells why the statement could not
        // be prepared and not only that it failed.
        EXPECT_TRUE(capture.contains("HistoryTable Error while creating add statement. 'no such table: history'"));
        EXPECT_TRUE(capture.contains("Error while creating update statement. 'no such table: history'"));
    }
    {
        // A database path that cannot be opened.
        const fs::path folder = accountFolder("unopenable");
        // A directory under the database's name: the path exists, but SQLite cannot open it as a
        // file.
        fs::create_directories(folder / "tovik.sqlite");
        HistoryTable table;
        EXPECT_FALSE(table.setDbPath(folder));
        EXPECT_EQ(table.loadData(), std::nullopt) << "a failed read is no empty history";
    }
    {
        // A folder that cannot be made: a file stands in its way.
        writeFile(accountFolder("blocked"), "x");
        HistoryTable table;
        tlog::Capture capture(tlog::Error);
        EXPECT_FALSE(table.setDbPath(accountFolder("blocked") / "inner"));
        // After a folder that could not be made, the table keeps no path, so later calls cannot
        // work on a half-set location.
        EXPECT_EQ(table.databasePath(), std::nullopt);
        EXPECT_FALSE(capture.texts().empty());
    }
}

// Databases of earlier versions have the first eleven columns and gain the rest,
// declared TEXT, without losing rows; a complete table is left as it is.
TEST(HistoryTableFile, OlderDatabasesGainTheMissingColumns) {
    const fs::path folder = accountFolder("old");
    fs::create_directories(folder);
    // Eleven columns, and one row whose userTo is NULL. The SQL holds single quotes only, because
    // the shell command below wraps it in double quotes.
    const std::string create =
        "CREATE TABLE history (time INTEGER, read INTEGER, historyId TEXT, codec TEXT, data INTEGER, size INTEGER, "
        "duration INTEGER, userFrom TEXT, userTo TEXT, type TEXT, author TEXT); INSERT INTO history VALUES(7, 1, "
        "'O0000000000000000000000000000001', 'opus', 10, 20, 30, 'ann', NULL, 'ai', 'room');";
    ASSERT_EQ(std::system(("sqlite3 '" + (folder / "tovik.sqlite").string() + "' \"" + create + "\"").c_str()), 0);

    // The first pass adds the 23 columns missing from 11 to make 34. The second opens the upgraded
    // file with a new table and must find nothing left to add, with the row still there.
    for (int probe = 0; probe < 2; ++probe) {
        SCOPED_TRACE(probe);
        HistoryTable table;
        ASSERT_TRUE(table.setDbPath(folder));
        EXPECT_EQ(query(folder / "tovik.sqlite", "SELECT count(*) FROM pragma_table_info('history')"),
                  std::vector<std::string>{"34"});
        auto rows = table.loadData().value();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].time, 7);
        EXPECT_EQ(rows[0].codec, "opus");
        // NULL in the old data and NULL in an added column read alike: empty for a text, 0 for a
        // number.
        EXPECT_EQ(rows[0].to, "");
        EXPECT_EQ(rows[0].string12, "");
        EXPECT_EQ(rows[0].int8, 0);
    }
    const std::string columns = columnsOf(folder / "tovik.sqlite");
    // int1 and int2 are TEXT here but INTEGER in a new database, so a table's declared types
    // depend on how it came about.
    EXPECT_NE(columns.find("author TEXT subChannel TEXT channelUser TEXT alertMessage TEXT string1 TEXT string2 "
                           "TEXT int1 TEXT int2 TEXT"),
              std::string::npos)
        << columns;

    // Integers in the TEXT columns of an old table still read and write as numbers.
    HistoryTable table;
    ASSERT_TRUE(table.setDbPath(folder));
    HistoryRow row = alertRow("O0000000000000000000000000000002", "hi");
    // A TEXT column turns the bound number into the text '4102444800', and reading it as a 64-bit
    // integer turns it back. The value is too large for 32 bits, so a narrower read would fail the
    // comparison.
    row.int6 = 4102444800;
    ASSERT_TRUE(table.addEntry(row));
    EXPECT_EQ(table.loadData().value().at(1), asLoaded(row));
}

// A store's pump, which the process does not join, may open a table, and so read
// the column list, while the process ends.
TEST(HistoryTableFile, TheAddedColumnsStayReadableWhileTheProcessEnds) {
    // The block runs in a child process, as it ends by exiting. The first call builds the list
    // before the thread starts; the thread then keeps reading it while exit runs the destructors
    // of static objects. If the list were destroyed there, the reader could crash or count no
    // letters, and the child would end by a signal instead of with code 0.
    EXPECT_EXIT(
        {
            HistoryTable::addedColumns();
            std::thread([] {
                for (;;) {
                    size_t letters = 0;
                    for (const auto& column : HistoryTable::addedColumns()) letters += column.size();
                    // Uses the sum, so the reads have an effect, and turns an emptied list into a
                    // visible failure.
                    if (letters == 0) std::abort();
                }
            }).detach();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(HistoryTableFile, TwoStoresKeepTheirOwnDatabases) {
    HistoryTable first, second;
    ASSERT_TRUE(first.setDbPath(accountFolder("one")));
    ASSERT_TRUE(second.setDbPath(accountFolder("two")));
    ASSERT_TRUE(first.addEntry(alertRow("S0000000000000000000000000000001", "to one")));
    ASSERT_TRUE(second.addEntry(alertRow("S0000000000000000000000000000002", "to two")));
    // Emptying the second store is the real check: with a shared connection or path, the first
    // store's row would go too.
    ASSERT_TRUE(second.deleteAll());
    ASSERT_EQ(first.loadData().value().size(), 1u);
    EXPECT_EQ(first.loadData().value()[0].alertMessage, "to one");
    EXPECT_TRUE(second.loadData().value().empty());
}

TEST(HistoryTableFile, ACycleCommitsAllItsRowsAtOnce) {
    HistoryTable table;
    ASSERT_TRUE(table.setDbPath(accountFolder("cycle")));
    EXPECT_TRUE(table.writeCycle([&] {
        // The letter and 31 zero-padded digits make ids of 32 characters, a different one for each
        // i. The lambda returns nothing, and the cycle commits when it ends.
        for (int i = 0; i < 5; ++i) table.addEntry(alertRow(fmt::format("C{:031d}", i), "x"));
        // Another connection sees nothing before the commit.
        EXPECT_EQ(query(accountFolder("cycle") / "tovik.sqlite", "SELECT count(*) FROM history"),
                  std::vector<std::string>{"0"});
    }));
    EXPECT_EQ(query(accountFolder("cycle") / "tovik.sqlite", "SELECT count(*) FROM history"),
              std::vector<std::string>{"5"});
    // A delete from another thread waits for the cycle and commits on its own after it.
    std::atomic<bool> deleted{false};
    // Declared outside the cycle because the thread outlives it.
    std::thread deleter;
    EXPECT_TRUE(table.writeCycle([&] {
        table.addEntry(alertRow(fmt::format("C{:031d}", 5), "x"));
        deleter = std::thread([&] { deleted = table.deleteEntry(fmt::format("C{:031d}", 0)); });
        // Idle, the deleter is either held up by the cycle or done.
        ASSERT_TRUE(test::untilOtherThreadsIdle());
        // Checked while the cycle is still open: a delete that had slipped into the cycle's
        // transaction would already have returned.
        EXPECT_FALSE(deleted);
    }));
    // The join has to follow writeCycle. Inside the cycle it would wait for a delete that itself
    // waits for the cycle to end, and neither would go on.
    deleter.join();
    EXPECT_TRUE(deleted);
    // Five rows, plus number 5 from the cycle, less number 0 from the delete, is five again.
    EXPECT_EQ(query(accountFolder("cycle") / "tovik.sqlite", "SELECT count(*) FROM history"),
              std::vector<std::string>{"5"});
    // A cycle whose connection goes away inside it answers that it did not commit.
    EXPECT_FALSE(table.writeCycle([&] { table.finalizeStatements(); }));
}

// ---- A database another program holds ---------------------------------------------------

struct HeldCase {
    // Explains the case in failure messages only; releasedWhileWaiting decides what the test does
    // and expects.
    const char* what;
    bool releasedWhileWaiting;
};

class HistoryTableHeld : public ::testing::TestWithParam<HeldCase> {};

// A program started again at once finds the database still held by the one that is
// closing it: the table waits for it, and what cannot be read is no empty history.
TEST_P(HistoryTableHeld, WaitsForTheLockAndNeverTakesTheStoreForEmpty) {
    const HeldCase& c = GetParam();
    const fs::path folder = accountFolder(c.releasedWhileWaiting ? "held-released" : "held-throughout");
    {
        // The block closes this table before the holder takes its lock, so the row is stored and
        // no connection of the test's own is in the way.
        HistoryTable earlier;
        ASSERT_TRUE(earlier.setDbPath(folder));
        ASSERT_TRUE(earlier.addEntry(alertRow("H0000000000000000000000000000001", "kept")));
    }
    // With manual time the five seconds pass when the test advances the clock, not in real time.
    // It is switched before the table starts to wait, so that the wait is measured on it.
    kit::Clock::useManualTime(1000);
    test::HeldDatabase holder(folder / "tovik.sqlite");
    ASSERT_TRUE(holder.locked());

    HistoryTable table;
    tlog::Capture capture;
    std::atomic<bool> done{false};
    bool ready = false;
    std::optional<std::vector<HistoryRow>> rows;
    // setDbPath blocks while the lock is held, so it runs on its own thread while the test
    // releases the lock or moves the clock. Only done is atomic, as it is polled; ready and rows
    // are plain and may be read only after the join.
    std::thread opener([&] {
        ready = table.setDbPath(folder);
        rows = table.loadData();
        done = true;
    });
    // Ends when the opener waits on the clock or has finished, so a table that does not wait fails
    // the next check instead of hanging the test.
    ASSERT_TRUE(test::eventually([&] { return done || kit::Clock::pendingWaiters() > 0; }));
    EXPECT_FALSE(done) << c.what << ": the table waits for the lock";
    // Released before the clock moves on, so the table can get the lock within its time-out.
    if (c.releasedWhileWaiting) holder.release();
    EXPECT_TRUE(test::advanceWhileWaiting(done));
    opener.join();

    EXPECT_TRUE(capture.contains("HistoryTable: the database is locked by another connection; waiting up to 5 s"))
        << c.what;
    if (c.releasedWhileWaiting) {
        EXPECT_TRUE(ready);
        ASSERT_TRUE(rows);
        ASSERT_EQ(rows->size(), 1u);
        EXPECT_EQ((*rows)[0].alertMessage, "kept");
    } else {
        EXPECT_FALSE(ready) << c.what;
        EXPECT_EQ(rows, std::nullopt) << c.what << ": no empty history in its place";
        EXPECT_TRUE(capture.contains("HistoryTable: the database stayed locked for 5 s"));
        // The query needs the lock gone. It then finds the row still stored: giving up has neither
        // replaced nor emptied the database.
        holder.release();
        EXPECT_EQ(query(folder / "tovik.sqlite", "SELECT alertMessage FROM history"),
                  std::vector<std::string>{"kept"});
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HistoryTableHeld,
                         ::testing::Values(HeldCase{"released while the table waits", true},
                                           HeldCase{"held past the time-out", false}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // texts in what, which have spaces, cannot serve.
                             return std::string(info.param.releasedWhileWaiting ? "ReleasedWhileWaiting"
                                                                                : "HeldPastTheTimeOut");
                         });

// ---- The old JSON index ----------------------------------------------------------------

struct MigrationCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and free of
    // spaces and hyphens.
    std::string name;
    std::optional<std::string> index;  // the "index" file, none when absent
    bool backupPresent;
    // The rows loaded after the first opening, which can be fewer than the index has entries.
    size_t rows;
    // Whether the index ends up renamed to index_bak. This is apart from rows: an unreadable index
    // gives no rows but is moved, while one with a backup already there gives rows but stays.
    bool indexMoved;
};

class HistoryTableMigration : public ::testing::TestWithParam<MigrationCase> {};

TEST_P(HistoryTableMigration, TakesOverTheIndexOnce) {
    const MigrationCase& c = GetParam();
    const fs::path folder = accountFolder("migrate");
    fs::create_directories(folder);
    if (c.index) writeFile(folder / "index", *c.index);
    if (c.backupPresent) writeFile(folder / "index_bak", "older");

    HistoryTable table;
    ASSERT_TRUE(table.setDbPath(folder));
    EXPECT_EQ(table.loadData().value().size(), c.rows);
    // The index is still there only if there was one and it was not moved, as with an empty file
    // or an existing backup.
    EXPECT_EQ(fs::exists(folder / "index"), c.index.has_value() && !c.indexMoved);
    EXPECT_EQ(fs::exists(folder / "index_bak"), c.indexMoved || c.backupPresent);
    if (c.backupPresent) {
        // The older backup must keep its own content, as renaming the index over it would destroy
        // it.
        std::ifstream backup(folder / "index_bak");
        std::string text((std::istreambuf_iterator<char>(backup)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, "older");
    }

    // An existing database is never migrated again.
    writeFile(folder / "index", R"([{"time": 1}])");
    HistoryTable again;
    ASSERT_TRUE(again.setDbPath(folder));
    // The new index has one entry, yet the count stays at c.rows. In the "none" case it stays 0,
    // so even a database without rows counts as existing.
    EXPECT_EQ(again.loadData().value().size(), c.rows);
}

// Two entries but one row: the 7 is not an object and is passed over without spoiling the entry
// before it.
const std::string kTwoEntries = R"([{"time": 500000000, "id": "abc", "to": {"name": "x"}}, 7])";

INSTANTIATE_TEST_SUITE_P(
    Cases, HistoryTableMigration,
    ::testing::Values(MigrationCase{"none", std::nullopt, false, 0, false},
                      MigrationCase{"valid", kTwoEntries, false, 1, true},
                      MigrationCase{"empty", std::string(), false, 0, false},
                      MigrationCase{"not_json", std::string("{not json"), false, 0, true},
                      MigrationCase{"not_an_array", std::string(R"({"time": 1})"), false, 0, true},
                      MigrationCase{"backup_present", kTwoEntries, true, 1, false}),
    [](const auto& info) { return info.param.name; });

TEST(HistoryTableMigrationRows, ColumnsFromTheIndex) {
    const fs::path folder = accountFolder("columns");
    // Five entries: one with a short id and an object as "to", a bare number, a nearly full one, a
    // second one of the same time without an id, and one whose values do not fit their columns.
    writeFile(folder / "index",
              R"([{"time": 500000000, "id": "abc", "to": {"name": "x"}}, 7,
                  {"time": 12, "id": "I0000000000000000000000000000001", "read": false, "codec": null,
                   "type": "ai", "data": 5, "size": 6, "dur": 7, "from": "ann", "author": "room", "to": ["a"]},
                  {"time": 500000000, "to": 3, "codec": "speex"},
                  {"time": "soon", "data": 1e300}])");
    tlog::Capture capture(tlog::Info);
    HistoryTable table;
    ASSERT_TRUE(table.setDbPath(folder));
    // The message counts the entries of the array, the bare 7 among them, so it says 5 where the
    // table gets 4 rows.
    EXPECT_TRUE(capture.contains("migrateIndexFile: Migrated 5 entries"));
    EXPECT_TRUE(capture.contains("migrateIndexFile: Renamed index file"));
    EXPECT_TRUE(fs::exists(folder / "index_bak"));

    auto rows = table.loadData().value();
    ASSERT_EQ(rows.size(), 4u);
    // The id expected in place of "abc": the MD5 of the time in hexadecimal. The int32_t matters,
    // as the conversion is given the time as a 32-bit value.
    const std::string timeId = StringHelper::md5hex(Hex::longToHex(int32_t{500000000}));
    EXPECT_EQ(rows[0].historyId, timeId);
    // The entry has no "read", and a missing one counts as read.
    EXPECT_TRUE(rows[0].read);
    // An object is kept as compact JSON text, without the space the index had after the colon. The
    // array in the next entry is treated alike, while the number 3 in the third becomes empty.
    EXPECT_EQ(rows[0].to, R"({"name":"x"})");
    EXPECT_EQ(rows[0].from, "");
    EXPECT_EQ(rows[0].author, "");

    EXPECT_EQ(rows[1].historyId, "I0000000000000000000000000000001");
    EXPECT_FALSE(rows[1].read);
    EXPECT_EQ(rows[1].codec, "");  // JSON null is stored as the empty text
    // loadData gives an empty text for both, so only quote can tell the stored '' from NULL.
    // string1 has no counterpart in the index entry and stays NULL.
    EXPECT_EQ(query(folder / "tovik.sqlite",
                    "SELECT quote(codec), quote(string1) FROM history WHERE historyId = 'I0000000000000000000000000000001'"),
              std::vector<std::string>{"''|NULL"});
    EXPECT_EQ(rows[1].type, "ai");
    EXPECT_EQ(rows[1].data, 5);
    EXPECT_EQ(rows[1].size, 6);
    EXPECT_EQ(rows[1].duration, 7);
    EXPECT_EQ(rows[1].from, "ann");
    EXPECT_EQ(rows[1].author, "room");
    EXPECT_EQ(rows[1].to, R"(["a"])");

    // The second row of that time gets an id of its own, still 32 characters, so that
    // deleting one row cannot delete the other.
    EXPECT_NE(rows[2].historyId, timeId);
    EXPECT_EQ(rows[2].historyId->size(), 32u);
    EXPECT_EQ(rows[2].to, "");
    // A time that is not a number becomes 0, and 1e300 is clamped to the largest 32-bit value
    // instead of overflowing in the conversion.
    EXPECT_EQ(rows[3].time, 0);
    EXPECT_EQ(rows[3].data, INT32_MAX);
    // One row of four goes, although two of them share the same time.
    ASSERT_TRUE(table.deleteEntry(timeId));
    EXPECT_EQ(table.loadData().value().size(), 3u);
}

}  // namespace
}  // namespace tovik

namespace tovik {
namespace {

// A crash while a new database was being built leaves its half-made file under the
// temporary name and the index in place: the next start builds it again, whole.
TEST(HistoryTableMigrationRows, AnInterruptedBuildIsRepeated) {
    const fs::path folder = accountFolder("interrupted");
    writeFile(folder / "index", R"([{"time": 1, "id": "I0000000000000000000000000000001"},
                                    {"time": 2, "id": "I0000000000000000000000000000002"}])");
    // Not a valid SQLite file, so a build that opened and continued it would fail; it has to be
    // discarded first.
    writeFile(folder / "tovik.sqlite.new", "half a database");
    HistoryTable table;
    ASSERT_TRUE(table.setDbPath(folder));
    // Both rows come from the index, which is still complete because it is moved away only once
    // its rows are in the database.
    EXPECT_EQ(table.loadData().value().size(), 2u);
    EXPECT_FALSE(fs::exists(folder / "tovik.sqlite.new"));
    EXPECT_FALSE(fs::exists(folder / "index"));
    EXPECT_TRUE(fs::exists(folder / "index_bak"));
}

}  // namespace
}  // namespace tovik
