#include "kit/log/Log.h"

#include "kit/ThreadName.h"
#include "kit/clock/Clock.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace tovik::kit::log {
namespace {

// The log thread: delivers messages to the loggers one at a time, in order.
class LogThread {
public:
    static LogThread& get() {
        // Never destroyed: messages may be written until the process ends.
        static LogThread* instance = new LogThread();
        return *instance;
    }

    void addLogger(std::shared_ptr<Logger> logger) {
        std::lock_guard lock(loggersMutex_);
        if (std::find(loggers_.begin(), loggers_.end(), logger) == loggers_.end())
            loggers_.push_back(std::move(logger));
    }

    void removeLogger(const std::shared_ptr<Logger>& logger) {
        std::lock_guard lock(loggersMutex_);
        loggers_.erase(std::remove(loggers_.begin(), loggers_.end(), logger), loggers_.end());
    }

    void removeAllLoggers() {
        std::lock_guard lock(loggersMutex_);
        loggers_.clear();
    }

    void post(Message message, bool waitForDelivery) {
        if (std::this_thread::get_id() == threadId_) {
            // A logger that logs: deliver at once, the thread cannot wait for itself.
            deliver(message);
            return;
        }
        std::unique_lock lock(mutex_);
        std::uint64_t ticket = ++posted_;
        // The thread waits only on an empty queue.
        const bool wasEmpty = pending_.empty();
        pending_.push_back(std::move(message));
        if (wasEmpty) wake_.notify_all();
        if (waitForDelivery) delivered_.wait(lock, [&] { return done_ >= ticket; });
    }

    void flush() {
        if (std::this_thread::get_id() == threadId_) return;
        std::unique_lock lock(mutex_);
        std::uint64_t ticket = posted_;
        delivered_.wait(lock, [&] { return done_ >= ticket; });
    }

private:
    LogThread() : thread_([this] { run(); }) {
        threadId_ = thread_.get_id();
        thread_.detach();
    }

    void run() {
        setCurrentThreadName("Tovik_Log");
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return !pending_.empty(); });
            // Everything waiting at once: writers meet the lock once per batch, not
            // twice per message.
            std::deque<Message> batch;
            batch.swap(pending_);
            lock.unlock();
            const auto loggers = currentLoggers();
            for (const Message& message : batch)
                for (const auto& logger : loggers) logger->logMessage(message);
            const auto count = batch.size();
            batch.clear();  // the texts go before the lock is taken again
            lock.lock();
            done_ += count;
            delivered_.notify_all();
        }
    }

    std::vector<std::shared_ptr<Logger>> currentLoggers() {
        std::lock_guard lock(loggersMutex_);
        return loggers_;
    }

    void deliver(const Message& message) {
        for (const auto& logger : currentLoggers()) logger->logMessage(message);
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable delivered_;
    std::deque<Message> pending_;
    std::uint64_t posted_ = 0;
    std::uint64_t done_ = 0;
    std::mutex loggersMutex_;
    std::vector<std::shared_ptr<Logger>> loggers_;
    std::thread thread_;
    std::thread::id threadId_;
};

struct Captures {
    std::mutex mutex;
    std::vector<Capture*> list;
    std::atomic<int> flags{0};

    static Captures& get() {
        static Captures* instance = new Captures();
        return *instance;
    }

    void recomputeFlagsLocked() {
        int all = 0;
        for (Capture* capture : list) all |= capture->flags();
        flags.store(all);
    }
};

class ConsoleLogger final : public Logger {
public:
    ConsoleLogger() : logger_(spdlog::stderr_color_mt("tovik")) {
        logger_->set_pattern("%H:%M:%S.%e %^%l%$ %v");
        logger_->set_level(spdlog::level::trace);
    }
    ~ConsoleLogger() override { spdlog::drop("tovik"); }

    void logMessage(const Message& message) override { logger_->log(levelOf(message.flag), message.text); }
    std::string loggerName() const override { return "tovik.console"; }

private:
    static spdlog::level::level_enum levelOf(int flag) {
        switch (flag) {
            case Error: return spdlog::level::err;
            case Warning: return spdlog::level::warn;
            case Info: return spdlog::level::info;
            case Debug: return spdlog::level::debug;
            default: return spdlog::level::trace;
        }
    }

    std::shared_ptr<spdlog::logger> logger_;
};

}  // namespace

void addLogger(std::shared_ptr<Logger> logger) {
    if (logger) LogThread::get().addLogger(std::move(logger));
}
void removeLogger(const std::shared_ptr<Logger>& logger) { LogThread::get().removeLogger(logger); }
void removeAllLoggers() { LogThread::get().removeAllLoggers(); }
std::shared_ptr<Logger> makeConsoleLogger() { return std::make_shared<ConsoleLogger>(); }

bool isEnabled(int flag) { return (flag & kLogLevel) != 0 || (flag & Captures::get().flags.load()) != 0; }

void write(int flag, std::string text, const char* file, const char* function, int line) {
    Message message{flag, std::move(text), Clock::now(), file, function, line};
    Captures& captures = Captures::get();
    if (captures.flags.load() & flag) {
        std::lock_guard lock(captures.mutex);
        for (Capture* capture : captures.list)
            if (capture->flags() & flag) capture->take(message);
    }
    if (flag & kLogLevel) LogThread::get().post(std::move(message), flag == Error);
}

void flush() { LogThread::get().flush(); }

struct Capture::State {
    mutable std::mutex mutex;
    std::vector<Message> messages;
};

Capture::Capture(int flags) : flags_(flags), state_(std::make_unique<State>()) {
    Captures& captures = Captures::get();
    std::lock_guard lock(captures.mutex);
    captures.list.push_back(this);
    captures.recomputeFlagsLocked();
}

Capture::~Capture() {
    Captures& captures = Captures::get();
    std::lock_guard lock(captures.mutex);
    captures.list.erase(std::remove(captures.list.begin(), captures.list.end(), this), captures.list.end());
    captures.recomputeFlagsLocked();
}

void Capture::take(const Message& message) {
    std::lock_guard lock(state_->mutex);
    state_->messages.push_back(message);
}

std::vector<Message> Capture::messages() const {
    std::lock_guard lock(state_->mutex);
    return state_->messages;
}

std::vector<std::string> Capture::texts(int flags) const {
    std::lock_guard lock(state_->mutex);
    std::vector<std::string> result;
    for (const Message& message : state_->messages)
        if (message.flag & flags) result.push_back(message.text);
    return result;
}

bool Capture::contains(std::string_view text, int flags) const {
    std::lock_guard lock(state_->mutex);
    return std::any_of(state_->messages.begin(), state_->messages.end(), [&](const Message& message) {
        return (message.flag & flags) && message.text.find(text) != std::string::npos;
    });
}

void Capture::clear() {
    std::lock_guard lock(state_->mutex);
    state_->messages.clear();
}

}  // namespace tovik::kit::log
