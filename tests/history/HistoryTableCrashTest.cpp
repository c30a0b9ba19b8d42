#include "history/HistoryTable.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <thread>

namespace tovik {
namespace {

namespace fs = std::filesystem;

constexpr int kRowsPerCycle = 10;

std::string rowId(int cycle, int row) { return fmt::format("{:028d}{:04d}", cycle, row); }

// The writer: cycles of rows numbered after the last whole cycle stored, each
// reported over the pipe once committed. Runs until it is killed.
[[noreturn]] void writeCycles(const fs::path& folder, int reportFd) {
    HistoryTable table;
    if (!table.setDbPath(folder)) _exit(2);
    int cycle = 0;
    const auto stored = table.loadData();
    if (!stored) _exit(2);
    for (const HistoryRow& row : *stored) cycle = std::max(cycle, row.int1 + 1);
    for (;; ++cycle) {
        const bool committed = table.writeCycle([&] {
            for (int i = 0; i < kRowsPerCycle; ++i) {
                HistoryRow row;
                row.time = cycle;
                row.historyId = rowId(cycle, i);
                row.type = "am";
                row.int1 = cycle;
                row.alertMessage = std::string(200, static_cast<char>('a' + i));
                table.addEntry(row);
            }
            // Rewrite a row of the cycle before, so that a cycle also changes stored rows.
            if (cycle > 0) {
                HistoryRow previous;
                previous.historyId = rowId(cycle - 1, 0);
                previous.time = cycle - 1;
                previous.int1 = cycle - 1;
                previous.int2 = cycle;
                previous.type = "am";
                table.updateEntry(previous);
            }
        });
        if (!committed) _exit(3);
        if (write(reportFd, &cycle, sizeof cycle) != sizeof cycle) _exit(4);
    }
}

// What another connection finds: the integrity answer and the rows of each cycle.
struct Stored {
    std::string integrity;
    std::map<int, int> rowsPerCycle;
    std::set<int> updatedCycles;  // cycles whose first row was rewritten by the next
};

Stored inspect(const fs::path& database) {
    Stored stored;
    sqlite3* db = nullptr;
    if (sqlite3_open(database.c_str(), &db) != SQLITE_OK) return stored;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        stored.integrity = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    if (sqlite3_prepare_v2(db, "SELECT int1, int2 FROM history", -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            ++stored.rowsPerCycle[sqlite3_column_int(statement, 0)];
            if (sqlite3_column_int(statement, 1) != 0) stored.updatedCycles.insert(sqlite3_column_int(statement, 0));
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return stored;
}

// A writer killed at random moments, several times over on the same database, leaves
// a sound file holding every cycle it reported, each whole, and no part of any other.
// The test process forks before it starts any thread and checks through a plain
// connection, so each child starts from a single-threaded copy.
TEST(HistoryTableCrash, KilledWritersLeaveOnlyWholeCycles) {
    const fs::path folder = fs::path(std::getenv("TOVIK_HOME")) / "crash";
    const unsigned seed = std::random_device()();
    SCOPED_TRACE(fmt::format("seed {}", seed));
    std::mt19937 random(seed);
    std::set<int> reported;

    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(fmt::format("round {}", round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            writeCycles(folder, fds[1]);
        }
        close(fds[1]);

        // Wait for a random number of commits, then kill somewhere inside a later cycle.
        const int commits = std::uniform_int_distribution<int>(1, 12)(random);
        int cycle = 0;
        for (int i = 0; i < commits && read(fds[0], &cycle, sizeof cycle) == sizeof cycle; ++i)
            reported.insert(cycle);
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 1500)(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;
        while (read(fds[0], &cycle, sizeof cycle) == sizeof cycle) reported.insert(cycle);
        close(fds[0]);

        const Stored stored = inspect(folder / "tovik.sqlite");
        EXPECT_EQ(stored.integrity, "ok");
        for (int done : reported) EXPECT_EQ(stored.rowsPerCycle.count(done), 1u) << "lost cycle " << done;
        int expected = 0;
        for (const auto& [storedCycle, rows] : stored.rowsPerCycle) {
            EXPECT_EQ(storedCycle, expected++) << "cycles are not consecutive";
            EXPECT_EQ(rows, kRowsPerCycle) << "partial cycle " << storedCycle;
        }
        // Each stored cycle after the first rewrote a row of the one before, in the same transaction.
        for (const auto& [storedCycle, rows] : stored.rowsPerCycle) {
            if (storedCycle > 0) {
                EXPECT_EQ(stored.updatedCycles.count(storedCycle - 1), 1u) << storedCycle;
            }
        }
        if (HasFailure()) return;
    }
    EXPECT_GE(reported.size(), 5u);
}

}  // namespace
}  // namespace tovik
