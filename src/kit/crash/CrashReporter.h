#pragma once

#include <string>
#include <vector>

namespace tovik::kit::crash {

// The crash reporter's log: the recent lines that would travel with a crash report.
// This stand-in keeps the last kKeptLines lines in memory and uploads nothing.
// Any thread may call it.
class CrashReporter {
public:
    static constexpr size_t kKeptLines = 1000;

    static void log(const std::string& line);
    // The kept lines, oldest first.
    static std::vector<std::string> recentLines();
};

}  // namespace tovik::kit::crash
