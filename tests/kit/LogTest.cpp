#include "kit/log/Log.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace tlog = tovik::kit::log;

namespace {

class RecordingLogger : public tlog::Logger {
public:
    void logMessage(const tlog::Message& message) override {
        std::lock_guard lock(mutex);
        texts.push_back(message.text);
        threads.push_back(std::this_thread::get_id());
    }
    std::string loggerName() const override { return "recording"; }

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
        EXPECT_FALSE(capture.contains("debug", tlog::Error));
    }
    EXPECT_FALSE(tlog::isEnabled(tlog::Debug));
    tlog::flush();
    std::lock_guard lock(logger->mutex);
    EXPECT_EQ(logger->texts, (std::vector<std::string>{"[T] info 2", "[T] error 3"}));
    tlog::removeLogger(logger);
}

TEST(Log, ErrorsReachTheLoggersBeforeTheCallReturnsAndInOrder) {
    auto logger = std::make_shared<RecordingLogger>();
    tlog::addLogger(logger);
    for (int i = 0; i < 50; ++i) TLOG_INFO("line {}", i);
    TLOG_ERROR("last");
    {
        std::lock_guard lock(logger->mutex);
        ASSERT_EQ(logger->texts.size(), 51u);
        for (int i = 0; i < 50; ++i) EXPECT_EQ(logger->texts[i], "line " + std::to_string(i));
        EXPECT_EQ(logger->texts.back(), "last");
        EXPECT_NE(logger->threads.back(), std::this_thread::get_id());
    }
    tlog::removeLogger(logger);
}

TEST(Log, LoggerAddedTwiceReceivesEachLineOnce) {
    auto logger = std::make_shared<RecordingLogger>();
    tlog::addLogger(logger);
    tlog::addLogger(logger);
    TLOG_ERROR("once");
    std::lock_guard lock(logger->mutex);
    EXPECT_EQ(logger->texts.size(), 1u);
}
