#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "history/HistoryRow.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tovik {

// The SQLite database of one account's history: table `history`, one row per entry,
// found by its history id. Each history store owns one table object, so two stores
// never share a connection or write into each other's database.
//
// The folder holds "tovik.sqlite", the picture folder "media" and, in folders of old
// versions, the JSON index "index", which a new database takes over once (it is then
// kept as "index_bak"). A new database is built under a temporary name and moved into
// place whole, so that a crash while it is built repeats the take-over instead of
// losing what the index held.
//
// The database runs in WAL mode with synchronous=NORMAL; a store writes all rows of
// one of its cycles in one transaction (writeCycle). A database another connection
// holds (a program closing it) is waited for a few seconds before an operation fails.
// Every operation may be called from any thread: one recursive lock serializes the
// connection and its statements.
class HistoryTable {
public:
    HistoryTable();
    ~HistoryTable();
    HistoryTable(const HistoryTable&) = delete;
    HistoryTable& operator=(const HistoryTable&) = delete;

    // Selects the history folder: creates it, its media folder and, when missing, the
    // database, and brings an older database up to all columns. Closes the previous
    // connection first. Answers whether a database is ready in the folder; without a
    // folder there is none.
    bool setDbPath(const std::optional<std::filesystem::path>& folder);
    // The media folder; nothing before the first folder was given.
    std::optional<std::filesystem::path> historyMediaPath() const;
    // The database file; nothing while no folder is selected.
    std::optional<std::filesystem::path> databasePath() const;

    // Every row, in the order the rows were first written (an update keeps a row's
    // place); nothing when the database cannot be opened or read, which is no empty
    // history.
    std::optional<std::vector<HistoryRow>> loadData();
    // Each answers whether the write succeeded; a failure is logged with the engine's
    // message and leaves the stored rows as they were.
    bool addEntry(const HistoryRow& row);
    // Rewrites the row of that history id; no row changes (and that is no failure)
    // when none has it.
    bool updateEntry(const HistoryRow& row);
    bool deleteEntry(const std::string& historyId);
    bool deleteAll();

    // Runs `writes` inside one transaction with the table lock held from its start to
    // its commit, so that a crash keeps either all of the cycle's rows or none.
    // `writes` must take no lock that another thread may hold while it calls in here.
    // Answers whether the transaction committed; it is rolled back when it could not.
    bool writeCycle(const std::function<void()>& writes);

    // Releases the statements and closes the connection; the next operation opens it
    // again.
    void finalizeStatements();

    // The 23 columns that databases of earlier versions may lack, in table order.
    static const std::vector<std::string>& addedColumns();

private:
    bool checkExistingDatabase();
    bool createDatabase();
    void updateTable();
    bool columnExists(const std::string& column);
    bool addColumn(const std::string& column);
    void createMediaPath(const std::filesystem::path& folder);
    bool openHistoryDb();
    // The engine's busy handler: waits in steps until the time-out, then gives up.
    static int waitWhileBusy(void* table, int attempt);
    bool execute(const char* sql);
    bool prepareCached(sqlite3_stmt*& statement, const char* sql, const char* failureText);
    void migrateIndexFile();

    mutable std::recursive_mutex lock_;
    std::optional<std::filesystem::path> folder_;
    std::optional<std::filesystem::path> dbPath_;
    std::optional<std::filesystem::path> mediaPath_;
    sqlite3* db_ = nullptr;
    bool newFile_ = false;
    double busyDeadline_ = 0;  // monotonic seconds at which the present wait gives up  // the open connection builds a new database (no WAL yet)
    sqlite3_stmt* insertStatement_ = nullptr;
    sqlite3_stmt* updateStatement_ = nullptr;
    sqlite3_stmt* deleteStatement_ = nullptr;
    sqlite3_stmt* deleteAllStatement_ = nullptr;
};

}  // namespace tovik
