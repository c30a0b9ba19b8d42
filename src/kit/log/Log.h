#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Levelled logging. Every log call of the system goes through the TLOG_ macros:
// the flag is tested before the message is built, so lines above the global level
// cost nothing. Error lines reach the loggers before the call returns; all others
// are handed over on the log thread, in the order they were written. A writer
// formats its line on its own stack and copies it into a slot of a preallocated
// ring: no heap and no lock for lines of up to kInlineLine bytes, and the log
// thread is woken only when it has gone to sleep.
namespace tovik::kit::log {

enum LogFlag : int { Error = 1, Warning = 2, Info = 4, Debug = 8, Verbose = 16 };
inline constexpr int kAllFlags = Error | Warning | Info | Debug | Verbose;
// The system's global level: errors, warnings and information.
inline constexpr int kLogLevel = Error | Warning | Info;

struct Message {
    int flag = Info;
    std::string text;
    double timestamp = 0;  // seconds since 1970, from kit::Clock
    const char* file = "";
    const char* function = "";
    int line = 0;
};

// A destination of log lines. logMessage() is called on the log thread, one
// message at a time, in the order the messages were written.
class Logger {
public:
    virtual ~Logger() = default;
    virtual void logMessage(const Message& message) = 0;
    virtual std::string loggerName() const = 0;
};

void addLogger(std::shared_ptr<Logger> logger);
void removeLogger(const std::shared_ptr<Logger>& logger);
void removeAllLoggers();

// The console logger, over spdlog.
std::shared_ptr<Logger> makeConsoleLogger();

// Whether a message of this flag is built at all: it is within the global level
// or some Capture asks for it.
bool isEnabled(int flag);
// Longer lines still reach the loggers whole, through the heap.
inline constexpr std::size_t kInlineLine = 320;
void vwrite(int flag, const char* file, const char* function, int line, fmt::string_view format,
            fmt::format_args args);
template <class... Args>
void write(int flag, const char* file, const char* function, int line, fmt::format_string<Args...> format,
           Args&&... args) {
    vwrite(flag, file, function, line, format, fmt::make_format_args(args...));
}
// Waits until every message written so far has reached the loggers.
void flush();
// How many times a writer has woken the sleeping log thread since the process began.
std::uint64_t logThreadWakeups();

// Collects, while it lives, the messages of the given flags on the thread that
// writes them, before any logger sees them; flags above the global level are
// built for it but still reach no logger. For tests.
class Capture {
public:
    explicit Capture(int flags = kAllFlags);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<Message> messages() const;
    // The texts of the captured messages whose flag is among the given ones.
    std::vector<std::string> texts(int flags = kAllFlags) const;
    bool contains(std::string_view text, int flags = kAllFlags) const;
    void clear();

    int flags() const { return flags_; }
    void take(const Message& message);

private:
    int flags_;
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tovik::kit::log

#define TLOG(flag, ...)                                                                                   \
    do {                                                                                                  \
        if (::tovik::kit::log::isEnabled(flag))                                                           \
            ::tovik::kit::log::write(flag, __FILE__, __func__, __LINE__, __VA_ARGS__);                     \
    } while (0)
#define TLOG_ERROR(...) TLOG(::tovik::kit::log::Error, __VA_ARGS__)
#define TLOG_WARN(...) TLOG(::tovik::kit::log::Warning, __VA_ARGS__)
#define TLOG_INFO(...) TLOG(::tovik::kit::log::Info, __VA_ARGS__)
#define TLOG_DEBUG(...) TLOG(::tovik::kit::log::Debug, __VA_ARGS__)
#define TLOG_VERBOSE(...) TLOG(::tovik::kit::log::Verbose, __VA_ARGS__)
