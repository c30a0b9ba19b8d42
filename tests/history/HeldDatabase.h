#pragma once

#include <sqlite3.h>

#include <atomic>
#include <filesystem>

#include "kit/clock/Clock.h"
#include "support/Eventually.h"

namespace tovik::test {

// A connection of its own that holds the database locked until released, as a
// program still closing the database does.
class HeldDatabase {
public:
    explicit HeldDatabase(const std::filesystem::path& database) {
        if (sqlite3_open_v2(database.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
            locked_ = sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr,
                                   nullptr) == SQLITE_OK;
    }
    ~HeldDatabase() { release(); }
    HeldDatabase(const HeldDatabase&) = delete;
    HeldDatabase& operator=(const HeldDatabase&) = delete;

    bool locked() const { return locked_; }
    void release() {
        if (db_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
        locked_ = false;
    }

private:
    sqlite3* db_ = nullptr;
    bool locked_ = false;
};

// Moves the manual clock on by a second whenever a thread waits on it, until done.
inline bool advanceWhileWaiting(const std::atomic<bool>& done) {
    return eventually([&] {
        if (kit::Clock::pendingWaiters() > 0) kit::Clock::advance(1.0);
        return done.load();
    });
}

}  // namespace tovik::test
