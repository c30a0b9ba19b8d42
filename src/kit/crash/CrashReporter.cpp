#include "kit/crash/CrashReporter.h"

#include <deque>
#include <mutex>

namespace tovik::kit::crash {
namespace {

struct Report {
    std::mutex mutex;
    std::deque<std::string> lines;
    CrashReporter::Attributes customValues;
    std::string userIdentifier;
    std::deque<CrashReporter::UsageEvent> usageEvents;

    static Report& get() {
        static Report* instance = new Report();  // never destroyed: logging may go on until exit
        return *instance;
    }
};

template <class T>
void keepLast(std::deque<T>& kept, T value, size_t bound) {
    kept.push_back(std::move(value));
    if (kept.size() > bound) kept.pop_front();
}

void logUsage(CrashReporter::UsageEvent event) {
    Report& report = Report::get();
    std::lock_guard lock(report.mutex);
    keepLast(report.usageEvents, std::move(event), CrashReporter::kKeptUsageEvents);
}

}  // namespace

void CrashReporter::log(const std::string& line) {
    Report& report = Report::get();
    std::lock_guard lock(report.mutex);
    keepLast(report.lines, line, kKeptLines);
}

std::vector<std::string> CrashReporter::recentLines() {
    Report& report = Report::get();
    std::lock_guard lock(report.mutex);
    return {report.lines.begin(), report.lines.end()};
}

void CrashReporter::setCustomValue(const std::string& key, const std::string& value) {
    Report& report = Report::get();
    std::lock_guard lock(report.mutex);
    report.customValues[key] = value;
}

CrashReporter::Attributes CrashReporter::customValues() {
    Report& report = Report::get();
    std::lock_guard lock(report.mutex);
    return report.customValues;
}

void CrashReporter::setUserIdentifier(const std::string& identifier) {
    Report& report = Report::get();
    std::lock_guard lock(report.mutex);
    report.userIdentifier = identifier;
}

std::string CrashReporter::userIdentifier() {
    Report& report = Report::get();
    std::lock_guard lock(report.mutex);
    return report.userIdentifier;
}

void CrashReporter::logLogin(const std::string& method, bool success, const Attributes& customAttributes) {
    logUsage({UsageEvent::Kind::Login, method, success, customAttributes});
}

void CrashReporter::logSignUp(const std::string& method, bool success, const Attributes& customAttributes) {
    logUsage({UsageEvent::Kind::SignUp, method, success, customAttributes});
}

void CrashReporter::logCustomEvent(const std::string& name, const Attributes& customAttributes) {
    logUsage({UsageEvent::Kind::Custom, name, true, customAttributes});
}

std::vector<CrashReporter::UsageEvent> CrashReporter::usageEvents() {
    Report& report = Report::get();
    std::lock_guard lock(report.mutex);
    return {report.usageEvents.begin(), report.usageEvents.end()};
}

}  // namespace tovik::kit::crash
