#include "kit/crash/CrashReporter.h"

#include <deque>
#include <mutex>

namespace tovik::kit::crash {
namespace {

struct Lines {
    std::mutex mutex;
    std::deque<std::string> lines;

    static Lines& get() {
        static Lines* instance = new Lines();  // never destroyed: logging may go on until exit
        return *instance;
    }
};

}  // namespace

void CrashReporter::log(const std::string& line) {
    Lines& kept = Lines::get();
    std::lock_guard lock(kept.mutex);
    kept.lines.push_back(line);
    if (kept.lines.size() > kKeptLines) kept.lines.pop_front();
}

std::vector<std::string> CrashReporter::recentLines() {
    Lines& kept = Lines::get();
    std::lock_guard lock(kept.mutex);
    return {kept.lines.begin(), kept.lines.end()};
}

}  // namespace tovik::kit::crash
