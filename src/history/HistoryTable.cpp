/*
 * Opens, builds, upgrades and serves the SQLite store of one history. setDbPath picks the folder
 * and closes the old connection, then either completes an existing database through updateTable or
 * builds one through createDatabase, which also takes in the JSON index. Reads and writes open the
 * connection on demand through openHistoryDb, and the write statements stay prepared until
 * finalizeStatements. Binder and Reader walk the columns by position, so the SQL texts,
 * bindColumns, readRow and addedColumns have to agree on one order. The recursive lock lets these
 * steps call each other while one of them already holds it.
 */
#include "history/HistoryTable.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <system_error>

#include "foundation/FileImpl.h"
#include "foundation/Hex.h"
#include "foundation/StringHelper.h"
#include "history/HistoryItem.h"
#include "kit/bundle/Bundle.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"

namespace tovik {

namespace {

namespace fs = std::filesystem;

// The question marks are filled by bindColumns with the id included: time is parameter 1,
// historyId 3, string12 34. A column added here needs its place there, in readRow and in the
// update text too.
constexpr const char* kInsertSql =
    "INSERT INTO history(time, read, historyId, codec, data, size, duration, userFrom, userTo, type, author, "
    "subChannel, channelUser, alertMessage, string1, string2, int1, int2, string3, string4, int3, int4, int5, int6, "
    "string5, string6, string7, string8, string9, string10, int7, int8, string11, string12) Values(?, ?, ?, ?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Leaves historyId out of the SET list, so codec moves up to parameter 3 and the id is bound last,
// as parameter 34, for the WHERE clause.
constexpr const char* kUpdateSql =
    "UPDATE history SET time = ?, read = ?, codec = ?, data = ?, size = ?, duration = ?, userFrom = ?, userTo = ?, "
    "type = ?, author = ?, subChannel = ?, channelUser = ?, alertMessage = ?, string1 = ?, string2 = ?, int1 = ?, "
    "int2 = ? , string3 = ?, string4 = ?, int3 = ?, int4 = ?, int5 = ?, int6 = ?, string5 = ?, string6 = ?, "
    "string7 = ?, string8 = ?, string9 = ?, string10 = ?, int7 = ?, int8 = ?, string11 = ?, string12 = ? WHERE "
    "historyId = ?";
constexpr const char* kDeleteSql = "DELETE FROM history WHERE historyId = ?";
constexpr const char* kDeleteAllSql = "DELETE FROM history";
// In the order the rows were written, on which the store's order of the entries of
// one second rests; an unordered scan gives that order only as long as the engine's
// plan happens to.
constexpr const char* kLoadSql = "SELECT * FROM history ORDER BY rowid";
// Lookups by id are what updates and deletes do; the index keeps them from scanning.
constexpr const char* kIndexSql = "CREATE INDEX IF NOT EXISTS history_historyId ON history(historyId)";

constexpr const char* kDatabaseName = "tovik.sqlite";
// A program that is closing the database still holds it while it checkpoints; a new
// start waits that long for it before giving up, in steps of the retry.
constexpr double kBusyTimeoutSeconds = 5.0;
// With the limit of 5 seconds this makes about 100 tries before an operation fails.
constexpr double kBusyRetrySeconds = 0.05;
// Lies in the same folder as the final name, so that the closing rename stays within one file
// system.
constexpr const char* kNewDatabaseName = "tovik.sqlite.new";

// Binds in parameter order; an absent text binds NULL.
class Binder {
public:
    explicit Binder(sqlite3_stmt* statement) : statement_(statement) {}
    void text(const std::optional<std::string>& value) {
        // An empty but present text is bound as empty text, not as NULL. The length is passed
        // along, so a zero byte inside the text does not cut it short, and SQLITE_TRANSIENT makes
        // SQLite copy the bytes, so the row need not outlive the binding.
        if (value)
            sqlite3_bind_text(statement_, ++index_, value->data(), static_cast<int>(value->size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(statement_, ++index_);
    }
    void integer(int32_t value) { sqlite3_bind_int(statement_, ++index_, value); }
    void wide(int64_t value) { sqlite3_bind_int64(statement_, ++index_, value); }
    // Whole seconds stay an integer; with a fraction the column holds the real number,
    // which a reader of integers takes as the whole seconds.
    void time(int64_t seconds, double fraction) {
        // 12 seconds and 0.75 are stored as 12.75. Near 800,000,000 seconds neighbouring doubles
        // lie about 0.00000012 apart, so a fraction read back can differ from the bound one in its
        // last digits.
        if (fraction == 0)
            wide(seconds);
        else
            sqlite3_bind_double(statement_, ++index_, static_cast<double>(seconds) + fraction);
    }

private:
    // Borrowed: the binder neither resets nor finalizes the statement.
    sqlite3_stmt* statement_;
    // SQLite counts parameters from 1, hence the increment before each use; result columns count
    // from 0, and Reader increments after.
    int index_ = 0;
};

// The 33 columns after historyId's place in the update text: every column but the key.
void bindColumns(Binder& bind, const HistoryRow& row, bool withId) {
    bind.time(row.time, row.timeFraction);
    bind.integer(row.read ? 1 : 0);
    // Only the insert has the id in third place. updateEntry passes false and binds the id itself
    // after this function returns.
    if (withId) bind.text(row.historyId);
    bind.text(row.codec);
    bind.integer(row.data);
    bind.integer(row.size);
    bind.integer(row.duration);
    bind.text(row.from);
    bind.text(row.to);
    bind.text(row.type);
    bind.text(row.author);
    bind.text(row.subChannel);
    bind.text(row.channelUser);
    bind.text(row.alertMessage);
    bind.text(row.string1);
    bind.text(row.string2);
    bind.integer(row.int1);
    bind.integer(row.int2);
    bind.text(row.string3);
    bind.text(row.string4);
    bind.integer(row.int3);
    bind.integer(row.int4);
    bind.integer(row.int5);
    bind.wide(row.int6);
    bind.text(row.string5);
    bind.text(row.string6);
    bind.text(row.string7);
    bind.text(row.string8);
    bind.text(row.string9);
    bind.text(row.string10);
    bind.integer(row.int7);
    bind.integer(row.int8);
    bind.text(row.string11);
    bind.text(row.string12);
}

// Reads by position; a column the result lacks reads as NULL.
class Reader {
public:
    explicit Reader(sqlite3_stmt* statement) : statement_(statement), count_(sqlite3_column_count(statement)) {}
    std::string text() {
        const int column = index_++;
        if (column >= count_) return {};
        // The bytes are counted after the text is fetched, so that the length is that of the UTF-8
        // form just returned. A NULL column gives an empty text, which readRow stores as present:
        // an absent text does not come back as absent.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        if (!bytes) return {};
        return std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
    }
    int32_t integer() {
        const int column = index_++;
        return column < count_ ? sqlite3_column_int(statement_, column) : 0;
    }
    int64_t wide() {
        const int column = index_++;
        return column < count_ ? sqlite3_column_int64(statement_, column) : 0;
    }
    // A time column: its whole seconds, and the fraction when it holds a real number.
    void time(int64_t& seconds, double& fraction) {
        // The index is kept because wide() moves on to the next column, while the type and the
        // real value of this one are still needed.
        const int column = index_;
        seconds = wide();
        fraction = 0;
        if (column >= count_ || sqlite3_column_type(statement_, column) != SQLITE_FLOAT) return;
        // 12.75 gives 12 whole seconds and 0.75; -1.5 gives -1 and -0.5, since the conversion to
        // an integer cuts towards zero. A real number beyond the 64-bit range is clamped by that
        // conversion, no longer matches its truncated value and so keeps a fraction of 0.
        const double value = sqlite3_column_double(statement_, column);
        if (std::isfinite(value) && std::trunc(value) == static_cast<double>(seconds))
            fraction = value - static_cast<double>(seconds);
    }

private:
    sqlite3_stmt* statement_;
    int count_;
    int index_ = 0;
};

// Calls the reader once per column in table order; leaving out or swapping one call would shift
// every later field. In an upgraded database the order still holds, because ALTER TABLE appends:
// the first 11 columns end with author, and addedColumns continues with subChannel at position 11.
HistoryRow readRow(sqlite3_stmt* statement) {
    Reader read(statement);
    HistoryRow row;
    read.time(row.time, row.timeFraction);
    row.read = read.integer() != 0;
    row.historyId = read.text();
    row.codec = read.text();
    row.data = read.integer();
    row.size = read.integer();
    row.duration = read.integer();
    row.from = read.text();
    row.to = read.text();
    row.type = read.text();
    row.author = read.text();
    row.subChannel = read.text();
    row.channelUser = read.text();
    row.alertMessage = read.text();
    row.string1 = read.text();
    row.string2 = read.text();
    row.int1 = read.integer();
    row.int2 = read.integer();
    row.string3 = read.text();
    row.string4 = read.text();
    row.int3 = read.integer();
    row.int4 = read.integer();
    row.int5 = read.integer();
    row.int6 = read.wide();
    row.string5 = read.text();
    row.string6 = read.text();
    row.string7 = read.text();
    row.string8 = read.text();
    row.string9 = read.text();
    row.string10 = read.text();
    row.int7 = read.integer();
    row.int8 = read.integer();
    row.string11 = read.text();
    row.string12 = read.text();
    return row;
}

// ---- The old JSON index ------------------------------------------------------------

int64_t wideValue(const nlohmann::json& object, const std::string& key) {
    // A missing key and a value that is neither number nor boolean both give 0, so one odd field
    // does not stop the take-over of its entry.
    auto found = object.find(key);
    if (found == object.end()) return 0;
    // The library counts unsigned numbers among the integers, so they are told apart here: a value
    // above INT64_MAX is held at that maximum instead of wrapping into a negative number.
    if (found->is_number_integer()) {
        if (found->is_number_unsigned())
            return found->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX
                                                                             : static_cast<int64_t>(found->get<uint64_t>());
        return found->get<int64_t>();
    }
    if (found->is_number_float()) return HistoryItem::wholeSeconds(found->get<double>());
    if (found->is_boolean()) return found->get<bool>() ? 1 : 0;
    return 0;
}

int32_t intValue(const nlohmann::json& object, const std::string& key) {
    const int64_t value = wideValue(object, key);
    // Clamps instead of cutting off high bits: 3000000000 becomes 2147483647, where a plain cast
    // would give a negative number.
    return value > INT32_MAX ? INT32_MAX : (value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value));
}

// A text as the index kept it; JSON null is the empty text, other values their JSON text.
std::optional<std::string> textValue(const nlohmann::json& object, const std::string& key) {
    auto found = object.find(key);
    if (found == object.end()) return std::nullopt;
    if (found->is_string()) return found->get<std::string>();
    if (found->is_null()) return std::string();
    return found->dump();
}

bool readValue(const nlohmann::json& object) {
    auto found = object.find(HistoryItem::tagRead());
    // An entry without the key counts as read, so taking over an index that lacks it does not turn
    // old entries into unread ones. A value that is neither boolean nor number counts as unread.
    if (found == object.end()) return true;
    if (found->is_boolean()) return found->get<bool>();
    if (found->is_number()) return found->get<double>() != 0;
    return false;
}

std::string recipientText(const nlohmann::json& object) {
    auto found = object.find(HistoryItem::tagTo());
    if (found == object.end()) return {};
    if (found->is_string()) return found->get<std::string>();
    // A recipient given as an object or array is kept as its JSON text; a missing one or one of
    // another kind becomes empty text, so the column does not hold NULL.
    if (found->is_object() || found->is_array()) return found->dump();
    return {};
}

HistoryRow rowFromIndexEntry(const nlohmann::json& entry) {
    HistoryRow row;
    // Only whole seconds are taken over; timeFraction keeps its 0, and the time column is
    // therefore written as an integer.
    row.time = wideValue(entry, HistoryItem::tagTimestamp());
    row.read = readValue(entry);
    auto id = entry.find(HistoryItem::tagId());
    // An id of another length than 32 is dropped here, and migrateIndexFile then derives one.
    // Leaving historyId unset is the signal for that.
    if (id != entry.end() && id->is_string() && id->get<std::string>().size() == 32) row.historyId = id->get<std::string>();
    row.codec = textValue(entry, HistoryItem::tagCodec());
    row.type = textValue(entry, HistoryItem::tagType());
    row.data = intValue(entry, HistoryItem::tagDataPos());
    row.size = intValue(entry, HistoryItem::tagDataSize());
    row.duration = intValue(entry, HistoryItem::tagDuration());
    // Sender and author fall back to empty text when the key is missing, whereas codec and type
    // stay absent and are stored as NULL.
    row.from = textValue(entry, HistoryItem::tagFrom()).value_or(std::string());
    row.author = textValue(entry, HistoryItem::tagAuthor()).value_or(std::string());
    row.to = recipientText(entry);
    return row;
}

// Yields nothing when the resource folder or the file cannot be found or opened, and
// createDatabase then gives up before it has changed any member.
std::optional<std::string> readCreateStatement() {
    auto folder = kit::Bundle::resourcePath("history", "");
    if (!folder) return std::nullopt;
    std::ifstream in(*folder / "tovik.sql", std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The folder is looked at again after the attempt, because create_directories also returns false
// when the folder is already there; its return value alone would not tell success from failure.
bool ensureFolder(const fs::path& folder, std::error_code& error) {
    if (fs::is_directory(folder, error)) return true;
    fs::create_directories(folder, error);
    return !error && fs::is_directory(folder, error);
}

}  // namespace

HistoryTable::HistoryTable() = default;

// Statements and connection belong to this object, so they have to be released before it goes.
HistoryTable::~HistoryTable() { finalizeStatements(); }

// Never destroyed: a store's pump that the process does not join may open a table
// while the process ends.
const std::vector<std::string>& HistoryTable::addedColumns() {
    static const auto& columns = *new const std::vector<std::string>{
        "subChannel", "channelUser", "alertMessage", "string1", "string2", "int1",    "int2",     "string3",
        "string4",    "int3",        "int4",         "int5",    "int6",    "string5", "string6",  "string7",
        "string8",    "string9",     "string10",     "int7",    "int8",    "string11", "string12"};
    return columns;
}

// Without a folder the earlier folder_ is kept but dbPath_ is cleared: the connection is closed,
// checkExistingDatabase answers false, and later operations fail in openHistoryDb until a folder
// is given again.
bool HistoryTable::setDbPath(const std::optional<fs::path>& folder) {
    std::lock_guard lock(lock_);
    if (folder) {
        folder_ = folder;
        std::error_code error;
        if (fs::is_directory(*folder, error)) {
            TLOG_VERBOSE("Already exists directory [ {} ]", folder->string());
        } else if (!ensureFolder(*folder, error)) {
            TLOG_ERROR("Error making directory [ {} ] error:{}", folder->string(), error.message());
            // Both paths are dropped, so that a folder that could not be made does not leave the
            // table pointing at the previous database.
            folder_.reset();
            dbPath_.reset();
        }
    }
    if (!folder_) return false;
    if (folder) {
        dbPath_ = *folder_ / kDatabaseName;
        createMediaPath(*folder_);
    } else {
        dbPath_.reset();
    }
    // Has to come before the check: openHistoryDb returns at once while db_ is set, and the check
    // would otherwise work on the previous folder's database.
    finalizeStatements();
    return checkExistingDatabase();
}

std::optional<fs::path> HistoryTable::historyMediaPath() const {
    // Hands out a copy made under the lock, as another thread may be switching folders in
    // setDbPath.
    std::lock_guard lock(lock_);
    return mediaPath_;
}

std::optional<fs::path> HistoryTable::databasePath() const {
    std::lock_guard lock(lock_);
    return dbPath_;
}

void HistoryTable::createMediaPath(const fs::path& folder) {
    // Set before the directory is checked, so the path is known even when making it fails. That
    // failure is only logged and does not keep the database from opening.
    mediaPath_ = folder / "media";
    std::error_code error;
    if (fs::is_directory(*mediaPath_, error)) {
        TLOG_VERBOSE("[HT] Media directory already exists [ {} ]", mediaPath_->string());
    } else if (!ensureFolder(*mediaPath_, error)) {
        TLOG_ERROR("[HT] Error making media directory [ {} ] error:{}", mediaPath_->string(), error.message());
    }
}

bool HistoryTable::checkExistingDatabase() {
    if (!dbPath_) {
        TLOG_ERROR("HistoryTable: missing dbPath");
        return false;
    }
    std::error_code error;
    if (fs::exists(*dbPath_, error)) {
        // updateTable returns nothing; a failed opening shows in db_ staying null, which is what
        // the answer is taken from.
        updateTable();
        return db_ != nullptr;
    }
    if (!createDatabase()) {
        TLOG_ERROR("Failed to create Database");
        return false;
    }
    return true;
}

// Builds, fills and completes the database under a temporary name; only a finished
// database is moved into place, and only then does the old index become the backup.
bool HistoryTable::createDatabase() {
    // Expects a closed connection, which setDbPath has seen to. With db_ still set, openHistoryDb
    // would keep the old connection and the create script would run against the wrong file.
    const fs::path finalPath = *dbPath_;
    const fs::path buildPath = *folder_ / kNewDatabaseName;
    std::error_code error;
    // Clears what an interrupted build left behind, side files included: a stale journal beside a
    // new file of the same name could be applied to it.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(buildPath.string() + suffix, error);

    auto createSql = readCreateStatement();
    if (!createSql) return false;

    // While dbPath_ names the temporary file, openHistoryDb, addEntry and updateTable all work on
    // the build without knowing of it. The final path is put back below whether the build
    // succeeded or not.
    dbPath_ = buildPath;
    // Keeps openHistoryDb from switching to WAL, so the finished build is one file and one rename
    // moves all of it.
    newFile_ = true;
    bool built = openHistoryDb() && execute(createSql->c_str());
    bool moveIndex = false;
    if (built) {
        const fs::path index = *folder_ / "index";
        TLOG_INFO("migrateIndexFile: Migrating index file to sqlite");
        if (fs::exists(index, error)) {
            moveIndex = true;
            migrateIndexFile();
        }
        // Runs after the rows are in, so the id index is made once over all of them instead of
        // growing with each insert.
        updateTable();
        built = db_ != nullptr;
    }
    // Closes the connection before the file is renamed or removed; the next operation then opens
    // it under its final name and in WAL mode.
    finalizeStatements();
    newFile_ = false;
    dbPath_ = finalPath;
    if (!built) {
        fs::remove(buildPath, error);
        return false;
    }
    fs::rename(buildPath, finalPath, error);
    if (error) {
        TLOG_ERROR("HistoryTable: could not move the new database into place: {}", error.message());
        return false;
    }
    // An empty index file stays where it is. If index_bak already exists it is not overwritten and
    // the index stays too; it is not taken over a second time, since the next start finds the
    // database and does not come here.
    if (moveIndex && fs::exists(*folder_ / "index", error) && FileImpl::fileSize((*folder_ / "index").string()) > 0) {
        const fs::path index = *folder_ / "index";
        const fs::path backup = *folder_ / "index_bak";
        if (fs::exists(backup, error)) {
            TLOG_ERROR("File moveItemAtPath error {} from:{} to:{}", "backup exists", index.string(), backup.string());
        } else {
            fs::rename(index, backup, error);
            if (error)
                TLOG_ERROR("File moveItemAtPath error {} from:{} to:{}", error.message(), index.string(),
                           backup.string());
            else
                TLOG_INFO("migrateIndexFile: Renamed index file");
        }
    }
    return true;
}

void HistoryTable::migrateIndexFile() {
    const fs::path index = *folder_ / "index";
    FileImpl file(index.string(), 0);
    if (!file.isValid() || file.fileLength() < 1) return;
    std::vector<uint8_t> bytes;
    file.read(bytes, 0, file.fileLength());
    file.close();
    if (bytes.empty()) return;
    auto text = StringHelper::fromUtf8(bytes);
    if (!text) return;
    // With exceptions turned off, a text that does not parse gives a discarded value, which is no
    // array and ends the function here.
    nlohmann::json entries = nlohmann::json::parse(*text, nullptr, false);
    if (!entries.is_array() || entries.empty()) return;

    // Rows without a usable id take one from their time; two rows of the same time
    // would share it, and deleting one would delete both, so a taken id is made
    // unique with the row's position.
    std::set<std::string> ids;
    // One transaction for all entries spares a commit per row. addEntry takes the lock that
    // writeCycle already holds, which works because the mutex is recursive.
    writeCycle([&] {
        for (size_t position = 0; position < entries.size(); ++position) {
            const auto& entry = entries[position];
            // A skipped entry still counts in position, so the number is that of the entry in the
            // index, not that of the written row.
            if (!entry.is_object()) continue;
            HistoryRow row = rowFromIndexEntry(entry);
            if (!row.historyId) {
                // Two entries of time 700000000 without ids: the first takes the id made from that
                // time; the second finds it taken and gets the MD5 of the time's hex followed by
                // its own position's hex.
                row.historyId = HistoryItem::idFromTime(row.time);
                if (ids.count(*row.historyId))
                    row.historyId = StringHelper::md5hex(Hex::longToHex(row.time) +
                                                         Hex::longToHex(static_cast<int64_t>(position)));
            }
            // Ids that came with the index are remembered as well, so a later derived id is
            // checked against them too.
            ids.insert(*row.historyId);
            addEntry(row);
        }
    });
    TLOG_INFO("migrateIndexFile: Migrated {} entries", entries.size());
}

void HistoryTable::updateTable() {
    std::lock_guard lock(lock_);
    if (!openHistoryDb()) return;
    // Looks at each column by itself, so a database that has only some of them gets just the rest,
    // and running this again on a complete one changes nothing.
    for (const auto& column : addedColumns())
        if (!columnExists(column)) addColumn(column);
    if (!execute(kIndexSql)) TLOG_ERROR("HistoryTable: could not add the id index. '{}'", sqlite3_errmsg(db_));
}

// Names come from addedColumns() only, never from outside, so they may be spliced in.
bool HistoryTable::columnExists(const std::string& column) {
    // Preparing is enough to learn the answer, as SQLite resolves column names then; no row is
    // read. The name stays unquoted because SQLite may take an unknown name in double quotes for a
    // string, and every column would seem to exist.
    const std::string sql = "SELECT " + column + " FROM history";
    sqlite3_stmt* statement = nullptr;
    const bool exists = sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK;
    sqlite3_finalize(statement);
    return exists;
}

bool HistoryTable::addColumn(const std::string& column) {
    // Each added column is declared TEXT, those for integers too. SQLite stores their numbers as
    // text, and the integer calls in Reader turn them back, so 42 still reads as 42.
    const std::string sql = "ALTER TABLE history ADD COLUMN " + column + " TEXT";
    sqlite3_stmt* statement = nullptr;
    bool added = sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
                 sqlite3_step(statement) == SQLITE_DONE;
    // Finalizing a null statement does nothing, so the path where preparing failed needs no case
    // of its own.
    sqlite3_finalize(statement);
    return added;
}

// SQLite counts the calls for one lock from 0, so attempt 0 starts a new deadline and later calls
// measure against it. Begun at 100.0 s the wait ends at 105.0 s; a call at 104.98 s waits only the
// 0.02 s left. Returning 0 makes the blocked call fail as busy, 1 makes it try again.
int HistoryTable::waitWhileBusy(void* table, int attempt) {
    auto& self = *static_cast<HistoryTable*>(table);
    const double now = kit::Clock::monotonic();
    if (attempt == 0) {
        self.busyDeadline_ = now + kBusyTimeoutSeconds;
        TLOG_INFO("HistoryTable: the database is locked by another connection; waiting up to {} s",
                  kBusyTimeoutSeconds);
    }
    if (now >= self.busyDeadline_) {
        TLOG_ERROR("HistoryTable: the database stayed locked for {} s", kBusyTimeoutSeconds);
        return 0;
    }
    // On the system clock, so that a test's manual time decides when the wait ends.
    std::mutex mutex;
    // Nothing notifies this variable and the predicate stays false, so the wait ends by time
    // alone.
    std::condition_variable never;
    std::unique_lock lock(mutex);
    kit::Clock::waitFor(never, lock, std::min(kBusyRetrySeconds, self.busyDeadline_ - now), [] { return false; });
    return 1;
}

bool HistoryTable::openHistoryDb() {
    if (!dbPath_) {
        TLOG_ERROR("HistoryTable: missing dbPath");
        return false;
    }
    // Makes the call cheap and repeatable: each operation calls it first, and only the first one
    // after a close really opens.
    if (db_) return true;
    // The table lock already serializes every use of the connection, so the engine's
    // own per-call locking of it is left out.
    if (sqlite3_open_v2(dbPath_->string().c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        TLOG_ERROR("HistoryTable: failed to open database. Path: [ {} ]", dbPath_->string());
        // SQLite usually hands out a connection even when opening fails; it has to be closed, and
        // db_ set to null, or the next call would take it for an open one.
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    sqlite3_busy_handler(db_, &HistoryTable::waitWhileBusy, this);
    // A new database is built in rollback mode and moved into place closed; the
    // store's database keeps its log beside it and syncs at checkpoints, which a
    // crash cannot tear (at worst the last commits before it are lost).
    if (!newFile_ && !(execute("PRAGMA journal_mode=WAL") && execute("PRAGMA synchronous=NORMAL"))) {
        TLOG_ERROR("HistoryTable: failed to open database. Path: [ {} ] '{}'", dbPath_->string(),
                   sqlite3_errmsg(db_));
        // Closing resets the whole attempt, so the next operation opens the file and tries both
        // settings again instead of going on without them.
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    return true;
}

// Runs each statement of the text in turn, which lets the create script hold several. Needs an
// open connection.
bool HistoryTable::execute(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The statement is a reference to one of the cached members: compiled at first use, it serves
// until finalizeStatements clears it. After a failure it is null again, so the next call retries.
bool HistoryTable::prepareCached(sqlite3_stmt*& statement, const char* sql, const char* failureText) {
    if (statement) return true;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) == SQLITE_OK) return true;
    TLOG_ERROR("{} '{}'", failureText, sqlite3_errmsg(db_));
    sqlite3_finalize(statement);
    statement = nullptr;
    return false;
}

std::optional<std::vector<HistoryRow>> HistoryTable::loadData() {
    std::lock_guard lock(lock_);
    // The absent result differs from an empty vector on purpose: callers can tell a history that
    // could not be read from one without rows.
    if (!openHistoryDb()) return std::nullopt;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, kLoadSql, -1, &statement, nullptr) != SQLITE_OK) {
        TLOG_ERROR("HistoryTable: could not read the history. '{}'", sqlite3_errmsg(db_));
        sqlite3_finalize(statement);
        return std::nullopt;
    }
    std::vector<HistoryRow> rows;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) rows.push_back(readRow(statement));
    sqlite3_finalize(statement);
    // The loop ends on the last row and on an error alike; only SQLITE_DONE means that all rows
    // came. Otherwise the rows read so far are thrown away, so that a part is not taken for the
    // whole history.
    if (rc != SQLITE_DONE) {
        TLOG_ERROR("HistoryTable: reading the history stopped. '{}'", sqlite3_errmsg(db_));
        return std::nullopt;
    }
    return rows;
}

bool HistoryTable::addEntry(const HistoryRow& row) {
    TLOG_INFO("HistoryTable: AddEntry: Row: {}", row.logLine());
    std::lock_guard lock(lock_);
    // The order matters: preparing needs the connection that openHistoryDb has just made sure of.
    if (!openHistoryDb() ||
        !prepareCached(insertStatement_, kInsertSql, "HistoryTable Error while creating add statement."))
        return false;
    Binder bind(insertStatement_);
    bindColumns(bind, row, true);
    const bool done = sqlite3_step(insertStatement_) == SQLITE_DONE;
    // The message is fetched before the reset, as it describes the latest call on the connection.
    if (!done) TLOG_ERROR("Error while inserting data. '{}'", sqlite3_errmsg(db_));
    // A statement has to be reset before it can be bound and run again, and until then it may hold
    // its lock on the database. Clearing the bindings releases SQLite's copies of the texts.
    sqlite3_reset(insertStatement_);
    sqlite3_clear_bindings(insertStatement_);
    return done;
}

bool HistoryTable::updateEntry(const HistoryRow& row) {
    std::lock_guard lock(lock_);
    // Affects the log only; the row is written in the same way whether or not this holds.
    if (row.type == HistoryItem::valItemAudioOut() && row.data == 0) TLOG_INFO("HistoryTable: stop");
    TLOG_INFO("HistoryTable: UpdateEntry: Row: {}", row.logLine());
    if (!openHistoryDb() || !prepareCached(updateStatement_, kUpdateSql, "Error while creating update statement."))
        return false;
    Binder bind(updateStatement_);
    bindColumns(bind, row, false);
    // Goes on from the 33 values bound above and so lands on parameter 34. An absent id binds
    // NULL, which equals nothing in SQL, so no row is changed.
    bind.text(row.historyId);
    const int rc = sqlite3_step(updateStatement_);
    if (rc != SQLITE_DONE) TLOG_ERROR("Error while updating data. rc:{} '{}'", rc, sqlite3_errmsg(db_));
    sqlite3_reset(updateStatement_);
    sqlite3_clear_bindings(updateStatement_);
    return rc == SQLITE_DONE;
}

// Removes every row that has the id, which is why migrateIndexFile keeps derived ids apart. When
// no row has it the answer is still true, since the statement ran to its end.
bool HistoryTable::deleteEntry(const std::string& historyId) {
    std::lock_guard lock(lock_);
    if (!openHistoryDb() || !prepareCached(deleteStatement_, kDeleteSql, "Error while creating delete statement."))
        return false;
    Binder bind(deleteStatement_);
    bind.text(historyId);
    const bool done = sqlite3_step(deleteStatement_) == SQLITE_DONE;
    if (!done) TLOG_ERROR("Error while deleting. '{}'", sqlite3_errmsg(db_));
    sqlite3_reset(deleteStatement_);
    sqlite3_clear_bindings(deleteStatement_);
    return done;
}

// Empties the table but keeps the file, its columns and the connection, so entries can be added
// right afterwards.
bool HistoryTable::deleteAll() {
    std::lock_guard lock(lock_);
    if (!openHistoryDb() ||
        !prepareCached(deleteAllStatement_, kDeleteAllSql, "Error while creating delete all statement."))
        return false;
    const bool done = sqlite3_step(deleteAllStatement_) == SQLITE_DONE;
    if (!done) TLOG_ERROR("Error while deleting All. '{}'", sqlite3_errmsg(db_));
    sqlite3_reset(deleteAllStatement_);
    return done;
}

bool HistoryTable::writeCycle(const std::function<void()>& writes) {
    std::lock_guard lock(lock_);
    if (!openHistoryDb()) return false;
    // SQLite does not nest transactions, so a writeCycle called from within `writes` fails here
    // and its own writes are not run.
    if (!execute("BEGIN")) {
        TLOG_ERROR("HistoryTable: could not begin a transaction. '{}'", sqlite3_errmsg(db_));
        return false;
    }
    // Results of the single writes are not seen here: a row that failed inside does not stop the
    // commit of the others.
    writes();
    // db_ is looked at again because `writes` may have closed the connection: the recursive lock
    // lets the same thread call finalizeStatements, and closing rolls an open transaction back.
    if (db_ && execute("COMMIT")) return true;
    if (db_) {
        TLOG_ERROR("HistoryTable: could not commit a transaction. '{}'", sqlite3_errmsg(db_));
        // Without the rollback the transaction would stay open on the connection, and the BEGIN of
        // the next cycle would fail.
        execute("ROLLBACK");
    }
    return false;
}

void HistoryTable::finalizeStatements() {
    std::lock_guard lock(lock_);
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones. Each pointer is cleared, so prepareCached compiles anew on the next connection and a
    // second call here does no harm.
    for (sqlite3_stmt** statement : {&insertStatement_, &updateStatement_, &deleteStatement_, &deleteAllStatement_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (db_) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

}  // namespace tovik
