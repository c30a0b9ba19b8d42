#include "kit/crash/CrashReporter.h"

#include <deque>
#include <map>
#include <mutex>

namespace tovik::kit::crash {
namespace {

struct Kept {
    std::mutex mutex;
    std::deque<std::string> lines;
    std::map<std::string, std::string> customValues;
    std::string userIdentifier;

    static Kept& get() {
        static Kept* instance = new Kept();  // never destroyed: logging may go on until exit
        return *instance;
    }
};

}  // namespace

void CrashReporter::log(const std::string& line) {
    Kept& kept = Kept::get();
    std::lock_guard lock(kept.mutex);
    kept.lines.push_back(line);
    if (kept.lines.size() > kKeptLines) kept.lines.pop_front();
}

std::vector<std::string> CrashReporter::recentLines() {
    Kept& kept = Kept::get();
    std::lock_guard lock(kept.mutex);
    return {kept.lines.begin(), kept.lines.end()};
}

void CrashReporter::setCustomValue(const std::string& key, const std::string& value) {
    Kept& kept = Kept::get();
    std::lock_guard lock(kept.mutex);
    kept.customValues[key] = value;
}

std::map<std::string, std::string> CrashReporter::customValues() {
    Kept& kept = Kept::get();
    std::lock_guard lock(kept.mutex);
    return kept.customValues;
}

void CrashReporter::setUserIdentifier(const std::string& identifier) {
    Kept& kept = Kept::get();
    std::lock_guard lock(kept.mutex);
    kept.userIdentifier = identifier;
}

std::string CrashReporter::userIdentifier() {
    Kept& kept = Kept::get();
    std::lock_guard lock(kept.mutex);
    return kept.userIdentifier;
}

}  // namespace tovik::kit::crash
