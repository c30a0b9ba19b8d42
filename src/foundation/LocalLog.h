#pragma once

#include "foundation/LocalLogFormatterDefault.h"
#include "foundation/LocalLogListener.h"
#include "foundation/Vector.h"
#include "kit/log/Log.h"

#include <memory>
#include <string>

namespace tovik {

// The system's own logger: keeps the recent formatted lines in one text in memory
// (attached to problem reports), shows each new line to the listeners on the main
// thread and hands it to the crash reporter's log.
//
// There is one logger, sharedInstance(); it cannot be constructed otherwise.
// logMessage() runs on the log thread, one message at a time; getLog(), addListener()
// and removeListener() may be called from any thread, also from onLogMessage().
class LocalLog : public kit::log::Logger {
public:
    // When the text grows past kMaxLength UTF-16 units its first kCutLength units go.
    static constexpr int64_t kMaxLength = 102400;
    static constexpr int64_t kCutLength = 51200;

    static const std::shared_ptr<LocalLog>& sharedInstance();
    // A snapshot of the whole log text.
    static std::string getLog();

    void logMessage(const kit::log::Message& message) override;
    std::string loggerName() const override;

    // Registers the listener unless it is registered already; held strongly.
    void addListener(const std::shared_ptr<LocalLogListener>& listener);
    void removeListener(const std::shared_ptr<LocalLogListener>& listener);
    // Schedules onLogMessage(line) on the main thread for every listener, in
    // registration order, without waiting for it.
    void sendNewMessage(const std::string& line);

private:
    LocalLog() = default;

    Vector<std::shared_ptr<LocalLogListener>> listeners_;
    LocalLogFormatterDefault formatter_;
};

}  // namespace tovik
