#include "kit/log/Log.h"
#include "kit/log/LogLevel.h"

#include "kit/ThreadName.h"
#include "kit/Wakeup.h"
#include "kit/clock/Clock.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace tovik::kit::log {
namespace {

// The ring's slots: a line of up to kInlineLine bytes travels inside its slot.
constexpr std::size_t kSlots = 4096;  // a power of two
static_assert((kSlots & (kSlots - 1)) == 0);
// The log thread hands messages on and lets writers waiting for it know in batches
// of at most this many.
constexpr std::size_t kBatch = 256;

struct alignas(64) Slot {
    // The ring position this slot is free for (== position) or filled at
    // (== position + 1); a writer and the log thread hand the slot over through it.
    std::atomic<std::uint64_t> sequence{0};
    int flag = 0;
    int line = 0;
    double timestamp = 0;
    const char* file = "";
    const char* function = "";
    std::uint32_t length = 0;
    std::string longText;  // used only past kInlineLine; keeps its capacity for the next
    char text[kInlineLine];
};

thread_local bool onLogThread = false;

// The log thread: delivers messages to the loggers one at a time, in the order the
// writers claimed their slots. Writers claim a slot of a bounded ring with one
// compare-and-swap (Vyukov's bounded queue), fill it and publish it; the log thread
// drains the ring and sleeps through a Wakeup when it finds it empty. A writer waits
// only when the ring is full or when its line must be delivered before it goes on.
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
        hasLoggers_.store(true, std::memory_order_release);
    }

    void removeLogger(const std::shared_ptr<Logger>& logger) {
        std::lock_guard lock(loggersMutex_);
        loggers_.erase(std::remove(loggers_.begin(), loggers_.end(), logger), loggers_.end());
        hasLoggers_.store(!loggers_.empty(), std::memory_order_release);
    }

    void removeAllLoggers() {
        std::lock_guard lock(loggersMutex_);
        loggers_.clear();
        hasLoggers_.store(false, std::memory_order_release);
    }

    // A line written while no logger is installed would reach nobody: it is not
    // handed over at all (a program without loggers, such as a benchmark, pays
    // nothing for the log thread).
    bool hasLoggers() const { return hasLoggers_.load(std::memory_order_acquire); }

    void post(int flag, std::string_view text, double timestamp, const char* file, const char* function, int line,
              bool waitForDelivery) {
        if (onLogThread) {
            // A logger that logs: deliver at once, the thread cannot wait for itself.
            Message message{flag, std::string(text), timestamp, file, function, line};
            for (const auto& logger : currentLoggers()) logger->logMessage(message);
            return;
        }
        const std::uint64_t position = claim();
        Slot& slot = slots_[position & (kSlots - 1)];
        slot.flag = flag;
        slot.line = line;
        slot.timestamp = timestamp;
        slot.file = file;
        slot.function = function;
        slot.length = static_cast<std::uint32_t>(text.size());
        if (text.size() <= kInlineLine)
            std::memcpy(slot.text, text.data(), text.size());
        else
            slot.longText.assign(text);
        slot.sequence.store(position + 1, std::memory_order_release);
        wakeup_.notify();
        if (waitForDelivery) waitUntil([&] { return delivered_.load(std::memory_order_acquire) > position; });
    }

    void flush() {
        if (onLogThread) return;
        const std::uint64_t claimed = tail_.load(std::memory_order_acquire);
        waitUntil([&] { return delivered_.load(std::memory_order_acquire) >= claimed; });
    }

    std::uint64_t wakeups() const { return wakeup_.wakeups(); }

private:
    LogThread() : slots_(new Slot[kSlots]) {
        for (std::size_t i = 0; i < kSlots; ++i) slots_[i].sequence.store(i, std::memory_order_relaxed);
        std::thread([this] { run(); }).detach();
    }

    // Takes the next position of the ring, waiting while the ring is full.
    std::uint64_t claim() {
        std::uint64_t position = tail_.load(std::memory_order_relaxed);
        for (;;) {
            const std::uint64_t sequence = slots_[position & (kSlots - 1)].sequence.load(std::memory_order_acquire);
            if (sequence == position) {
                if (tail_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) return position;
            } else if (sequence < position) {
                // Full: the slot still holds the line from one lap ago.
                waitUntil([&] { return slots_[position & (kSlots - 1)].sequence.load(std::memory_order_acquire) >= position; });
                position = tail_.load(std::memory_order_relaxed);
            } else {
                position = tail_.load(std::memory_order_relaxed);
            }
        }
    }

    // Writers wait for the log thread's progress (a free slot, a delivered line) here;
    // the log thread takes the lock only when someone waits.
    template <class Done>
    void waitUntil(Done done) {
        if (done()) return;
        std::unique_lock lock(progressMutex_);
        waiters_.fetch_add(1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        progress_.wait(lock, done);
        waiters_.fetch_sub(1, std::memory_order_relaxed);
    }

    void announceProgress() {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (waiters_.load(std::memory_order_relaxed) == 0) return;
        { std::lock_guard lock(progressMutex_); }
        progress_.notify_all();
    }

    bool filled(std::uint64_t position) const {
        return slots_[position & (kSlots - 1)].sequence.load(std::memory_order_acquire) == position + 1;
    }

    void run() {
        setCurrentThreadName("Tovik_Log");
        onLogThread = true;
        Message message;  // one message, its text's capacity reused line after line
        std::uint64_t head = 0;
        for (;;) {
            if (!filled(head)) {
                wakeup_.sleepUnless([&] { return filled(head); });
                continue;
            }
            const auto loggers = currentLoggers();
            for (std::size_t count = 0; count < kBatch && filled(head); ++count, ++head) {
                Slot& slot = slots_[head & (kSlots - 1)];
                message.flag = slot.flag;
                message.timestamp = slot.timestamp;
                message.file = slot.file;
                message.function = slot.function;
                message.line = slot.line;
                if (slot.length <= kInlineLine)
                    message.text.assign(slot.text, slot.length);
                else
                    message.text.swap(slot.longText);
                slot.sequence.store(head + kSlots, std::memory_order_release);
                for (const auto& logger : loggers) logger->logMessage(message);
            }
            delivered_.store(head, std::memory_order_release);
            announceProgress();
        }
    }

    std::vector<std::shared_ptr<Logger>> currentLoggers() {
        std::lock_guard lock(loggersMutex_);
        return loggers_;
    }

    const std::unique_ptr<Slot[]> slots_;
    alignas(64) std::atomic<std::uint64_t> tail_{0};
    alignas(64) std::atomic<std::uint64_t> delivered_{0};
    Wakeup wakeup_;
    alignas(64) std::atomic<int> waiters_{0};
    std::mutex progressMutex_;
    std::condition_variable progress_;
    std::mutex loggersMutex_;
    std::vector<std::shared_ptr<Logger>> loggers_;
    std::atomic<bool> hasLoggers_{false};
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

namespace {
std::atomic<int> levelMask{kLogLevel};
}  // namespace

int logLevelMask() { return levelMask.load(std::memory_order_relaxed); }
void setLogLevelMask(int mask) { levelMask.store(mask & kAllFlags, std::memory_order_relaxed); }

bool isEnabled(int flag) { return (flag & logLevelMask()) != 0 || (flag & Captures::get().flags.load()) != 0; }

void vwrite(int flag, const char* file, const char* function, int line, fmt::string_view format,
            fmt::format_args args) {
    Captures& captures = Captures::get();
    const bool captured = (captures.flags.load() & flag) != 0;
    LogThread& logThread = LogThread::get();
    const bool posted = (flag & logLevelMask()) && logThread.hasLoggers();
    // A line that nobody takes is not even formatted.
    if (!captured && !posted) return;
    // On the writer's stack: only a line longer than the buffer touches the heap.
    fmt::basic_memory_buffer<char, 512> text;
    fmt::vformat_to(fmt::appender(text), format, args);
    const double timestamp = Clock::now();
    if (captured) {
        const Message message{flag, std::string(text.data(), text.size()), timestamp, file, function, line};
        std::lock_guard lock(captures.mutex);
        for (Capture* capture : captures.list)
            if (capture->flags() & flag) capture->take(message);
    }
    if (posted)
        logThread.post(flag, std::string_view(text.data(), text.size()), timestamp, file, function, line,
                              flag == Error);
}

void flush() { LogThread::get().flush(); }

std::uint64_t logThreadWakeups() { return LogThread::get().wakeups(); }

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
