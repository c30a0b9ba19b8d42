/*
 * Drives the logging macros against receivers that keep or write down what reaches them. Loggers
 * get their lines on a thread other than the caller's, so a test reads the recorded texts only
 * after flush() or after an error line, whose call waits for delivery, and reads them under the
 * recorder's mutex. A capture is separate: it has its own level mask and is asked directly. The
 * burst tests pair a writer with a checker, which must agree on line format, padding and counts.
 */
#include "kit/log/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace tlog = tovik::kit::log;

namespace {

// Both vectors grow under one lock, so the same index in each describes the same message.
class RecordingLogger : public tlog::Logger {
public:
    void logMessage(const tlog::Message& message) override {
        std::lock_guard lock(mutex);
        texts.push_back(message.text);
        threads.push_back(std::this_thread::get_id());
    }
    std::string loggerName() const override { return "recording"; }

    // Public so that a test can hold it while it compares the vectors. Log no error line while
    // holding it: that call waits for a delivery which itself needs this mutex.
    std::mutex mutex;
    std::vector<std::string> texts;
    std::vector<std::thread::id> threads;
};

}  // namespace

TEST(Log, OnlyTheGlobalLevelIsBuiltWithoutACapture) {
    EXPECT_TRUE(tlog::isEnabled(tlog::Error));
    EXPECT_TRUE(tlog::isEnabled(tlog::Warning));
    EXPECT_TRUE(tlog::isEnabled(tlog::Info));
    EXPECT_FALSE(tlog::isEnabled(tlog::Debug));
    EXPECT_FALSE(tlog::isEnabled(tlog::Verbose));
    int built = 0;
    auto build = [&] { ++built; return 1; };
    // The macro looks at the level before it evaluates its arguments, so build() is not called and
    // the counter stays 0.
    TLOG_DEBUG("never {}", build());
    EXPECT_EQ(built, 0);
}

TEST(Log, CaptureBuildsItsOwnLevelsButLoggersSeeOnlyTheGlobalOnes) {
    auto logger = std::make_shared<RecordingLogger>();
    tlog::addLogger(logger);
    {
        tlog::Capture capture(tlog::Debug | tlog::Error);
        EXPECT_TRUE(tlog::isEnabled(tlog::Debug));
        TLOG_DEBUG("[T] debug {}", 1);
        TLOG_INFO("[T] info {}", 2);
        TLOG_ERROR("[T] error {}", 3);
        EXPECT_EQ(capture.texts(), (std::vector<std::string>{"[T] debug 1", "[T] error 3"}));
        EXPECT_TRUE(capture.contains("error", tlog::Error));
        // Text and level must match in the same message: "debug" was captured, but at the Debug
        // level.
        EXPECT_FALSE(capture.contains("debug", tlog::Error));
    }
    EXPECT_FALSE(tlog::isEnabled(tlog::Debug));
    // Comes before the lock, because delivery takes the same mutex and a flush waiting under it
    // could not end.
    tlog::flush();
    std::lock_guard lock(logger->mutex);
    EXPECT_EQ(logger->texts, (std::vector<std::string>{"[T] info 2", "[T] error 3"}));
    tlog::removeLogger(logger);
}

TEST(Log, ErrorsReachTheLoggersBeforeTheCallReturnsAndInOrder) {
    auto logger = std::make_shared<RecordingLogger>();
    tlog::addLogger(logger);
    for (int i = 0; i < 50; ++i) TLOG_INFO("line {}", i);
    // Takes the place of a flush: the call returns once this line is delivered, and as order is
    // kept, the 50 lines before it have arrived too, 51 in all.
    TLOG_ERROR("last");
    {
        std::lock_guard lock(logger->mutex);
        ASSERT_EQ(logger->texts.size(), 51u);
        for (int i = 0; i < 50; ++i) EXPECT_EQ(logger->texts[i], "line " + std::to_string(i));
        EXPECT_EQ(logger->texts.back(), "last");
        // Even a line the caller waits for is handed over on another thread.
        EXPECT_NE(logger->threads.back(), std::this_thread::get_id());
    }
    tlog::removeLogger(logger);
}

TEST(Log, LoggerAddedTwiceReceivesEachLineOnce) {
    auto logger = std::make_shared<RecordingLogger>();
    tlog::addLogger(logger);
    tlog::addLogger(logger);
    // An error, so that both possible deliveries would be over before the size is read.
    TLOG_ERROR("once");
    std::lock_guard lock(logger->mutex);
    EXPECT_EQ(logger->texts.size(), 1u);
}

namespace {

// Lines "w<writer> <n>" from several threads at once, each thread's every fifth
// line padded past what a ring slot holds in place, more lines than the ring has
// slots so that writers also wait for room.
void writeBurst(int writers, int linesEach) {
    const std::string padding(tlog::kInlineLine + 40, '.');
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([w, linesEach, &padding] {
            for (int n = 0; n < linesEach; ++n) TLOG_INFO("w{} {} {}", w, n, n % 5 == 0 ? padding : "");
        });
    // Joining keeps the padding alive for the threads that refer to it. It does not wait for
    // delivery, so the caller still has to flush.
    for (auto& thread : threads) thread.join();
}

// Answers an empty text when each writer's lines arrived whole, once each and in order.
std::string checkBurst(const std::vector<std::string>& lines, int writers, int linesEach) {
    const std::string padding(tlog::kInlineLine + 40, '.');
    // Holds the number due next from each writer. Lines of different writers may interleave
    // freely; only the order within one writer counts.
    std::vector<int> next(static_cast<size_t>(writers), 0);
    for (const std::string& line : lines) {
        std::istringstream in(line);
        char w = 0;
        int writer = -1, n = -1;
        std::string rest;
        in >> w >> writer >> n;
        std::getline(in, rest);
        // The range check has to come before the writer's number is used as an index below.
        if (w != 'w' || writer < 0 || writer >= writers) return "a stray line: " + line;
        // Catches gaps and repeats alike: after 0 and 1 the writer's entry is 2, so a 3 or a
        // second 1 is refused.
        if (n != next[static_cast<size_t>(writer)]++) return "out of order: " + line;
        if (rest != " " + (n % 5 == 0 ? padding : "")) return "cut: " + line;
    }
    // Lines missing from a writer's end leave no gap to notice above, so the totals are compared
    // as well.
    for (int w = 0; w < writers; ++w)
        if (next[static_cast<size_t>(w)] != linesEach) return "lines missing from writer " + std::to_string(w);
    return "";
}

// Writes to a file because the burst happens in a child process, whose memory the test cannot read
// afterwards.
class FileLogger : public tlog::Logger {
public:
    explicit FileLogger(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {}
    void logMessage(const tlog::Message& message) override { std::fprintf(file_, "%s\n", message.text.c_str()); }
    std::string loggerName() const override { return "file"; }

private:
    std::FILE* file_;  // closed, and its buffer written, by the process's exit
};

}  // namespace

TEST(Log, EachThreadsLinesArriveWholeAndInOrder) {
    auto logger = std::make_shared<RecordingLogger>();
    tlog::addLogger(logger);
    writeBurst(4, 3000);
    tlog::flush();
    {
        std::lock_guard lock(logger->mutex);
        EXPECT_EQ(checkBurst(logger->texts, 4, 3000), "");
    }
    tlog::removeLogger(logger);
}

TEST(Log, NoLineIsLostWhenTheProcessEndsRightAfterABurst) {
    // The child runs this test again from its start, as a child of this process.
    const auto pathFor = [](pid_t parent) {
        return (std::filesystem::temp_directory_path() / ("tovik-log-burst-" + std::to_string(parent) + ".txt"))
            .string();
    };
    // The parent builds the name from its own id and the child from its parent's id, so both
    // arrive at the same file.
    const std::string path = pathFor(getpid());
    // This style starts the program afresh for the child. A bare fork would carry over only the
    // calling thread, without any thread that delivers log lines.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            tlog::addLogger(std::make_shared<FileLogger>(pathFor(getppid())));
            writeBurst(4, 2000);
            // As main() ends.
            tlog::flush();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // The child has exited by now, so the file is complete.
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ(checkBurst(lines, 4, 2000), "");
    std::filesystem::remove(path);
}
