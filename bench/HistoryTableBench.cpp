// The history table against bare SQLite with the same table, index, pragmas, SQL
// texts and transactions of 50 rows: 10,000 text-alert rows inserted (ours from the
// entries through serializeDb), the same rows loaded back into HistoryRow records,
// and 1,000 rows rewritten by id. Each pair runs in one process; the ratio of the
// bare time to ours is our share of the bare throughput (target >= 0.8).
#include "BenchHome.h"
#include "RatioReporter.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "drivers/SourceFolders.h"
#include "history/HistoryItemAlert.h"
#include "history/HistoryTable.h"

namespace {

namespace fs = std::filesystem;
using tovik::HistoryRow;

// Filling the table takes 10,000 / 50 = 200 transactions on either side, and one pass of updates
// takes 1,000 / 50 = 20.
constexpr int kRows = 10000;
constexpr int kUpdates = 1000;
constexpr int kCycle = 50;

// The order of the 34 columns is the order in which bindRow binds the values; a change to one
// needs the same change in the other.
const char* kInsertSql =
    "INSERT INTO history(time, read, historyId, codec, data, size, duration, userFrom, userTo, type, author, "
    "subChannel, channelUser, alertMessage, string1, string2, int1, int2, string3, string4, int3, int4, int5, int6, "
    "string5, string6, string7, string8, string9, string10, int7, int8, string11, string12) Values(?, ?, ?, ?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Here historyId is missing from its third place and comes last, as parameter 34 in the WHERE
// clause. bindRow follows this when its update flag is set.
const char* kUpdateSql =
    "UPDATE history SET time = ?, read = ?, codec = ?, data = ?, size = ?, duration = ?, userFrom = ?, userTo = ?, "
    "type = ?, author = ?, subChannel = ?, channelUser = ?, alertMessage = ?, string1 = ?, string2 = ?, int1 = ?, "
    "int2 = ? , string3 = ?, string4 = ?, int3 = ?, int4 = ?, int5 = ?, int6 = ?, string5 = ?, string6 = ?, "
    "string7 = ?, string8 = ?, string9 = ?, string10 = ?, int7 = ?, int8 = ?, string11 = ?, string12 = ? WHERE "
    "historyId = ?";
// Lets an update find its row by id without scanning all 10,000 rows.
const char* kIndexSql = "CREATE INDEX IF NOT EXISTS history_historyId ON history(historyId)";

// The variable must be set before a benchmark asks for its folder, as a path cannot be built from
// the null pointer that getenv gives for a missing name.
fs::path home() { return fs::path(std::getenv("TOVIK_HOME")); }

std::string createSql() {
    std::ifstream in(tovik::test::resourcesFolder() / "history" / "tovik.sql");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::vector<std::shared_ptr<tovik::HistoryItemAlert>>& alerts() {
    static const auto made = [] {
        std::vector<std::shared_ptr<tovik::HistoryItemAlert>> items;
        // Every value follows from the index, so each run has the same data. Entry 41 gets the
        // time 1700000041, an id of 32 hex digits ending in 29, and the sender user1. The ids are
        // all different, which the updates by id rely on.
        for (int i = 0; i < kRows; ++i)
            items.push_back(tovik::HistoryItemAlert::initWithTimestamp(
                1700000000 + i, fmt::format("{:032X}", i), i % 2 == 0, std::string("user") + std::to_string(i % 40),
                false, fmt::format("alert text number {} with a few words", i), i % 3, nullptr, false));
        return items;
    }();
    return made;
}

const std::vector<HistoryRow>& rows() {
    // Row i is made from alert i. The rows are serialized once and kept, so the bare benchmarks
    // start from finished records.
    static const auto made = [] {
        std::vector<HistoryRow> all;
        for (const auto& alert : alerts()) all.push_back(alert->serializeDb());
        return all;
    }();
    return made;
}

// ---- Bare SQLite ---------------------------------------------------------------------

void bindText(sqlite3_stmt* statement, int index, const std::optional<std::string>& text) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the text need not outlive the call. The
    // explicit size spares a search for the end of the text, and a missing value is stored as
    // NULL, not as empty text.
    if (text)
        sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(statement, index);
}

// The row's 34 values in column order, or the 33 without the id and then the id.
void bindRow(sqlite3_stmt* s, const HistoryRow& r, bool update) {
    // SQLite numbers parameters from 1, hence the increment before each use. In an insert the id
    // is parameter 3 and codec 4; in an update codec is 3 and the id 34.
    int i = 0;
    sqlite3_bind_int64(s, ++i, r.time);
    sqlite3_bind_int(s, ++i, r.read ? 1 : 0);
    if (!update) bindText(s, ++i, r.historyId);
    bindText(s, ++i, r.codec);
    sqlite3_bind_int(s, ++i, r.data);
    sqlite3_bind_int(s, ++i, r.size);
    sqlite3_bind_int(s, ++i, r.duration);
    // The list holds pointers so that the strings are not copied on the way. Its order is the
    // column order and must not be sorted or regrouped.
    for (const auto* text : {&r.from, &r.to, &r.type, &r.author, &r.subChannel, &r.channelUser, &r.alertMessage,
                             &r.string1, &r.string2})
        bindText(s, ++i, *text);
    sqlite3_bind_int(s, ++i, r.int1);
    sqlite3_bind_int(s, ++i, r.int2);
    bindText(s, ++i, r.string3);
    bindText(s, ++i, r.string4);
    sqlite3_bind_int(s, ++i, r.int3);
    sqlite3_bind_int(s, ++i, r.int4);
    sqlite3_bind_int(s, ++i, r.int5);
    // This one is bound as 64 bits, like the time, while the other integers are bound as 32;
    // bareLoad reads it back the same way.
    sqlite3_bind_int64(s, ++i, r.int6);
    for (const auto* text : {&r.string5, &r.string6, &r.string7, &r.string8, &r.string9, &r.string10})
        bindText(s, ++i, *text);
    sqlite3_bind_int(s, ++i, r.int7);
    sqlite3_bind_int(s, ++i, r.int8);
    bindText(s, ++i, r.string11);
    bindText(s, ++i, r.string12);
    if (update) bindText(s, ++i, r.historyId);
}

sqlite3* openBare(const fs::path& file, bool fresh) {
    std::error_code ignored;
    // The log and shared-memory files go together with the database, since a log left from an
    // earlier run does not belong to the new file.
    if (fresh)
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix, ignored);
    // SQLite creates a missing database file but not the folder it lies in.
    fs::create_directories(file.parent_path(), ignored);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // With a write-ahead log and NORMAL, a commit appends to the log without a disk sync each
    // time. Both settings weigh heavily on write times, so they have to equal those of the table
    // being compared.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (fresh) {
        // The schema comes first, because the index needs the table to exist.
        sqlite3_exec(db, createSql().c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, kIndexSql, nullptr, nullptr, nullptr);
    }
    return db;
}

void bareWrite(sqlite3* db, const char* sql, const std::vector<HistoryRow>& all, size_t count, bool update) {
    sqlite3_stmt* statement = nullptr;
    // Prepared once and used for all the rows, so the SQL text is parsed once per call and not
    // once per row.
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    for (size_t start = 0; start < count; start += kCycle) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        // The second condition ends a last, shorter group: 120 rows would go in transactions of
        // 50, 50 and 20.
        for (size_t i = start; i < start + kCycle && i < count; ++i) {
            bindRow(statement, all[i], update);
            sqlite3_step(statement);
            // A stepped statement must be reset before it takes new values. The reset alone keeps
            // the old bindings, so they are cleared separately.
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // sqlite3_close refuses to close a connection that still has an unfinalized statement.
    sqlite3_finalize(statement);
}

std::string columnText(sqlite3_stmt* s, int column) {
    // The text is fetched before its size, because fetching may convert the value and the size
    // then refers to the converted text. A NULL column gives a null pointer and becomes an empty
    // string, so NULL and empty text look alike after loading.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, column))) : std::string();
}

std::vector<HistoryRow> bareLoad(sqlite3* db) {
    std::vector<HistoryRow> loaded;
    sqlite3_stmt* s = nullptr;
    // The star returns the columns in the order of the table's definition, so the reads below
    // depend on the schema listing them in that order.
    sqlite3_prepare_v2(db, "SELECT * FROM history", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        HistoryRow r;
        // Result columns count from 0, unlike the parameters in bindRow, so the increment comes
        // after the use.
        int c = 0;
        r.time = sqlite3_column_int64(s, c++);
        r.read = sqlite3_column_int(s, c++) != 0;
        r.historyId = columnText(s, c++);
        r.codec = columnText(s, c++);
        r.data = sqlite3_column_int(s, c++);
        r.size = sqlite3_column_int(s, c++);
        r.duration = sqlite3_column_int(s, c++);
        for (auto* text : {&r.from, &r.to, &r.type, &r.author, &r.subChannel, &r.channelUser, &r.alertMessage,
                           &r.string1, &r.string2})
            *text = columnText(s, c++);
        r.int1 = sqlite3_column_int(s, c++);
        r.int2 = sqlite3_column_int(s, c++);
        r.string3 = columnText(s, c++);
        r.string4 = columnText(s, c++);
        r.int3 = sqlite3_column_int(s, c++);
        r.int4 = sqlite3_column_int(s, c++);
        r.int5 = sqlite3_column_int(s, c++);
        r.int6 = sqlite3_column_int64(s, c++);
        for (auto* text : {&r.string5, &r.string6, &r.string7, &r.string8, &r.string9, &r.string10})
            *text = columnText(s, c++);
        r.int7 = sqlite3_column_int(s, c++);
        r.int8 = sqlite3_column_int(s, c++);
        r.string11 = columnText(s, c++);
        r.string12 = columnText(s, c++);
        // Moved so that the many strings of a row are not copied a second time.
        loaded.push_back(std::move(r));
    }
    sqlite3_finalize(s);
    return loaded;
}

// ---- Ours ------------------------------------------------------------------------------

std::unique_ptr<tovik::HistoryTable> freshTable(const fs::path& folder) {
    std::error_code ignored;
    // The old folder goes before the table is given its path, so each caller starts from an empty
    // database.
    fs::remove_all(folder, ignored);
    auto table = std::make_unique<tovik::HistoryTable>();
    table->setDbPath(folder);
    return table;
}

void oursInsert(tovik::HistoryTable& table) {
    const auto& items = alerts();
    // The lambda holds the loop counter by reference, so it may be used only within the current
    // pass of the loop.
    for (size_t start = 0; start < items.size(); start += kCycle)
        table.writeCycle([&] {
            for (size_t i = start; i < start + kCycle && i < items.size(); ++i) table.addEntry(items[i]->serializeDb());
        });
}

std::vector<HistoryRow> updatedRows() {
    // Copies the first 1,000 * 10 = 10,000 rows, which is all of them, so kUpdates times 10 must
    // not exceed kRows.
    std::vector<HistoryRow> changed(rows().begin(), rows().begin() + kUpdates * 10);
    std::vector<HistoryRow> picked;
    for (int i = 0; i < kUpdates; ++i) {
        // Takes rows 0, 10, 20 and so on up to 9990, which spreads the updates over the whole
        // table. The id stays as it was, so that the update finds its row.
        HistoryRow row = changed[static_cast<size_t>(i) * 10];
        row.read = !row.read;
        row.int5 = 3;
        picked.push_back(row);
    }
    return picked;
}

void BM_OursInsert(benchmark::State& state) {
    for (auto _ : state) {
        // Each iteration inserts into a new, empty table, as the time would otherwise grow with
        // the rows already there. Making that table is not timed.
        state.PauseTiming();
        auto table = freshTable(home() / "ours-insert");
        state.ResumeTiming();
        oursInsert(*table);
        // Closing checkpoints the log into the file, which the bare loop leaves untimed too.
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
}

void BM_BareInsert(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3* db = openBare(home() / "bare-insert" / "tovik.sqlite", true);
        state.ResumeTiming();
        bareWrite(db, kInsertSql, rows(), rows().size(), false);
        // The close is kept out of the time here too, so both insert loops measure only the
        // writing.
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

void BM_OursLoad(benchmark::State& state) {
    auto table = freshTable(home() / "ours-load");
    // The table is filled once before the loop, so only the loading is timed.
    oursInsert(*table);
    for (auto _ : state) benchmark::DoNotOptimize(table->loadData());
}

void BM_BareLoad(benchmark::State& state) {
    sqlite3* db = openBare(home() / "bare-load" / "tovik.sqlite", true);
    bareWrite(db, kInsertSql, rows(), rows().size(), false);
    for (auto _ : state) benchmark::DoNotOptimize(bareLoad(db));
    sqlite3_close(db);
}

void BM_OursUpdate(benchmark::State& state) {
    auto table = freshTable(home() / "ours-update");
    oursInsert(*table);
    // The same 1,000 rows are written in every iteration. Updates add no rows, so the table stays
    // at 10,000 throughout.
    const std::vector<HistoryRow> changed = updatedRows();
    for (auto _ : state)
        for (size_t start = 0; start < changed.size(); start += kCycle)
            table->writeCycle([&] {
                for (size_t i = start; i < start + kCycle && i < changed.size(); ++i) table->updateEntry(changed[i]);
            });
}

void BM_BareUpdate(benchmark::State& state) {
    sqlite3* db = openBare(home() / "bare-update" / "tovik.sqlite", true);
    bareWrite(db, kInsertSql, rows(), rows().size(), false);
    const std::vector<HistoryRow> changed = updatedRows();
    // Preparing and finalizing the statement fall within the timed part, once for every 20
    // transactions.
    for (auto _ : state) bareWrite(db, kUpdateSql, changed, changed.size(), true);
    sqlite3_close(db);
}

// Real time is measured because waiting for the disk would not show up in processor time.
BENCHMARK(BM_OursInsert)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_BareInsert)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_OursLoad)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_BareLoad)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_OursUpdate)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_BareUpdate)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    const tovik::bench::BenchHome benchHome;
    if (!benchHome.made()) return 1;
    // Both lists are built ahead of the benchmarks; otherwise the first timed insert that asks for
    // them would also pay for making 10,000 entries.
    alerts();
    rows();

    benchmark::Initialize(&argc, argv);
    tovik::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* pair : {"Insert", "Load", "Update"}) {
        // The names are put together from the pair, for example BM_OursInsert/ and BM_BareInsert/,
        // so a new pair must follow the same naming.
        const double ours = reporter.fastest(std::string("BM_Ours") + pair + "/");
        const double bare = reporter.fastest(std::string("BM_Bare") + pair + "/");
        // A pair without both times is left out. With 45 ms bare and 50 ms ours the share is 0.90
        // and the verdict ok. The verdict uses the unrounded ratio, so 0.798 prints as 0.80 with
        // BELOW.
        if (ours > 0 && bare > 0)
            std::printf("%s: bare time / ours = share of the bare throughput %.2f (target >= 0.8) %s\n", pair,
                        bare / ours, bare / ours >= 0.8 ? "ok" : "BELOW");
    }
    benchmark::Shutdown();
    return 0;
}
