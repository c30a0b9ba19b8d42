#include "foundation/LocalLog.h"

#include "foundation/Text.h"
#include "kit/crash/CrashReporter.h"
#include "kit/dispatch/DispatchQueue.h"

#include <mutex>

namespace tovik {
namespace {

// The log text and its length in UTF-16 units, under one lock.
struct LogText {
    std::mutex mutex;
    std::string text;
    int64_t length = 0;

    static LogText& get() {
        static LogText* instance = new LogText();  // never destroyed: logging may go on until exit
        return *instance;
    }

    void append(const std::string& line) {
        std::lock_guard lock(mutex);
        text += line;
        length += text::utf16Length(line);
    }

    // Drops the first kCutLength units once the text is longer than kMaxLength. The
    // cut ignores line boundaries but never splits a character: a character that
    // straddles the cut stays.
    void cutWhenTooLong() {
        std::lock_guard lock(mutex);
        if (length <= LocalLog::kMaxLength) return;
        size_t bytes = text::utf8PrefixOfUtf16Units(text, LocalLog::kCutLength);
        length -= text::utf16Length(std::string_view(text).substr(0, bytes));
        text.erase(0, bytes);
    }
};

}  // namespace

const std::shared_ptr<LocalLog>& LocalLog::sharedInstance() {
    static const std::shared_ptr<LocalLog> instance(new LocalLog());
    return instance;
}

std::string LocalLog::getLog() {
    LogText& log = LogText::get();
    std::lock_guard lock(log.mutex);
    return log.text;
}

void LocalLog::logMessage(const kit::log::Message& message) {
    std::string line = formatter_.formatLogMessage(message);
    kit::crash::CrashReporter::log(line);
    LogText& log = LogText::get();
    log.append(line);
    sendNewMessage(line);
    log.cutWhenTooLong();
}

std::string LocalLog::loggerName() const { return "tovik.locallog"; }

void LocalLog::addListener(const std::shared_ptr<LocalLogListener>& listener) {
    std::scoped_lock lock(listeners_);
    if (!listeners_.contains(listener)) listeners_.add(listener);
}

void LocalLog::removeListener(const std::shared_ptr<LocalLogListener>& listener) { listeners_.remove(listener); }

void LocalLog::sendNewMessage(const std::string& line) {
    std::scoped_lock lock(listeners_);
    for (const auto& listener : listeners_.getArray())
        kit::DispatchQueue::main()->async([listener, line] { listener->onLogMessage(line); });
}

}  // namespace tovik
