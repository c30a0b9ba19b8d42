/*
 * Checks the in-memory log: how a message becomes a line, how the text is cut when it grows too
 * long, and how lines reach the crash reporter and the listeners. Messages mostly go straight into
 * the shared LocalLog with a fixed timestamp, so whole lines can be compared. Lengths are counted
 * in UTF-16 units, not bytes. Listeners are served later through the main run loop, so those tests
 * must run the loop before they look at the result.
 */
#include "foundation/LocalLog.h"
#include "foundation/Text.h"
#include "kit/crash/CrashReporter.h"
#include "kit/runloop/RunLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <type_traits>

namespace tovik {
namespace {

namespace tlog = kit::log;

static_assert(!std::is_constructible_v<LocalLog>, "the shared instance is the only LocalLog");

// 2026-03-01 09:05:07.042 UTC.
constexpr double kMorning = 1772355907.042;

tlog::Message messageOf(int flag, std::string text, double timestamp = kMorning) {
    return tlog::Message{flag, std::move(text), timestamp, "", "", 0};
}

class LocalLogTest : public ::testing::Test {
protected:
    // The time zone belongs to the whole process, so each test starts by setting it back to UTC.
    // Otherwise the zone from TimeIsLocal would shift the expected times of later tests.
    void SetUp() override { useTimeZone("UTC0"); }
    static void useTimeZone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }
    // Logs one line of exactly `units` UTF-16 units (flag 32: the empty prefix and a
    // 14-unit " HH:mm:ss:SSS " head, then the filler and the line feed).
    static void logLineOfUnits(int64_t units, const std::string& filler = "x") {
        // Counts the filler's units once: measuring the growing line on every append
        // is quadratic, minutes for a half-limit line under the thread checker.
        const int64_t fillerUnits = text::utf16Length(filler);
        std::string text;
        // Adds filler until the text has units - 15 units. For 20 units that is 5 letters, plus
        // the 14-unit head and the line feed. The result is exact only if units - 15 is a multiple
        // of the filler's length; otherwise the line comes out longer.
        for (int64_t length = 0; length < units - 15; length += fillerUnits) text += filler;
        LocalLog::sharedInstance()->logMessage(messageOf(32, text));
    }
};

TEST_F(LocalLogTest, LineFormat) {
    LocalLogFormatterDefault formatter;
    // The two spaces are the end of the prefix "[I] " and the start of the time head.
    EXPECT_EQ(formatter.formatLogMessage(messageOf(tlog::Info, "abc")), "[I]  09:05:07:042 abc\n");
    // A message that already ends in a line feed does not get a second one.
    EXPECT_EQ(formatter.formatLogMessage(messageOf(tlog::Error, "abc\n")), "[E]  09:05:07:042 abc\n");
    EXPECT_EQ(formatter.formatLogMessage(messageOf(tlog::Warning, "")), "[W]  09:05:07:042 \n");
    EXPECT_EQ(formatter.formatLogMessage(messageOf(tlog::Debug, "d")), "[D]  09:05:07:042 d\n");
    EXPECT_EQ(formatter.formatLogMessage(messageOf(tlog::Verbose, "v")), "[V]  09:05:07:042 v\n");
    EXPECT_EQ(formatter.formatLogMessage(messageOf(32, "abc")), " 09:05:07:042 abc\n");
    // A flag that is none of the five levels above, such as 3 or 32, gets no prefix.
    EXPECT_EQ(formatter.formatLogMessage(messageOf(3, "abc")), " 09:05:07:042 abc\n");
}

TEST_F(LocalLogTest, TimeIsLocal) {
    useTimeZone("XST-2");  // two hours east of UTC
    LocalLogFormatterDefault formatter;
    EXPECT_EQ(formatter.formatLogMessage(messageOf(tlog::Info, "abc")), "[I]  11:05:07:042 abc\n");
    // The milliseconds are rounded and the carry goes all the way up: 23:59:59.9996 local time
    // becomes midnight of the next day, not 23:59:59 with 1000 milliseconds.
    EXPECT_EQ(formatter.formatLogMessage(messageOf(tlog::Info, "abc", 1772402399.9996)), "[I]  00:00:00:000 abc\n");
}

TEST_F(LocalLogTest, MessagesAppendToTheLogAndTheCrashReporter) {
    auto log = LocalLog::sharedInstance();
    EXPECT_EQ(log, LocalLog::sharedInstance());
    log->logMessage(messageOf(tlog::Error, "first"));
    log->logMessage(messageOf(tlog::Info, "second"));
    EXPECT_EQ(LocalLog::getLog(), "[E]  09:05:07:042 first\n[I]  09:05:07:042 second\n");
    EXPECT_EQ(kit::crash::CrashReporter::recentLines(),
              (std::vector<std::string>{"[E]  09:05:07:042 first\n", "[I]  09:05:07:042 second\n"}));
}

TEST_F(LocalLogTest, InstalledBesideOtherLoggersItGetsTheGlobalLevelsOnly) {
    tlog::addLogger(LocalLog::sharedInstance());
    TLOG_ERROR("[T] failed {}", 7);
    TLOG_DEBUG("[T] never built");
    TLOG_INFO("[T] later");
    // Waits until the logged messages have reached the logger, so the text read below is complete.
    tlog::flush();
    tlog::removeAllLoggers();
    std::string text = LocalLog::getLog();
    EXPECT_TRUE(text.starts_with("[E]  ")) << text;
    // These lines carry the real time, so the checks match only the text before and after it.
    EXPECT_NE(text.find(" [T] failed 7\n[I]  "), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with(" [T] later\n"));
    EXPECT_EQ(text.find("never built"), std::string::npos);
}

TEST_F(LocalLogTest, NothingIsCutAtExactlyTheLimit) {
    // 100 lines of 1024 units make 102400, which is still allowed. The cut starts above that
    // number.
    for (int i = 0; i < 100; ++i) logLineOfUnits(1024);
    EXPECT_EQ(text::utf16Length(LocalLog::getLog()), 102400);
}

TEST_F(LocalLogTest, CutDropsTheFirst51200UnitsWithoutRegardToLines) {
    logLineOfUnits(1014);
    for (int i = 0; i < 99; ++i) logLineOfUnits(1024);
    std::string before = LocalLog::getLog();
    ASSERT_EQ(text::utf16Length(before), 102390);
    // 1014 + 99 * 1024 is 102390, and 20 more make 102410, ten over the limit. Dropping 51200
    // units leaves 51210.
    logLineOfUnits(20);
    std::string after = LocalLog::getLog();
    EXPECT_EQ(text::utf16Length(after), 51210);
    // The text is plain ASCII here, so byte offsets and UTF-16 units agree and substr can rebuild
    // the expected rest.
    EXPECT_EQ(before.substr(51200) + after.substr(after.size() - 20), after);
    // The cut falls 10 units into the 51st line, so the log now begins with the milliseconds
    // "042". A whole line would begin with a space.
    EXPECT_FALSE(after.starts_with(" "));  // a fragment of a line
}

TEST_F(LocalLogTest, CutNeverSplitsASurrogatePair) {
    // The emoji (four UTF-8 bytes, two UTF-16 units) takes units 51199 and 51200, so
    // cutting exactly 51200 units would split it; the cut keeps it whole instead.
    logLineOfUnits(51185);
    // The first line and this line's head fill 51185 + 14 = 51199 units, which puts the emoji
    // right across the cut. The whole line has 14 + 2 + 4 + 1 = 21 units.
    LocalLog::sharedInstance()->logMessage(messageOf(32, "\xf0\x9f\x98\x80tail"));
    ASSERT_EQ(text::utf16Length(LocalLog::getLog()), 51206);
    // Brings the log to 102410 units and so triggers the cut.
    logLineOfUnits(51204);
    std::string after = LocalLog::getLog();
    EXPECT_TRUE(after.starts_with("\xf0\x9f\x98\x80tail\n")) << after.substr(0, 20);
    // One unit fewer than usual is dropped, so 51211 remain.
    EXPECT_EQ(text::utf16Length(after), 102410 - 51199);
}

class RecordingListener : public LocalLogListener {
public:
    void onLogMessage(const std::string& line) override {
        lines.push_back(line);
        // Once a line arrives on another thread the flag stays false, whatever follows.
        onMainThread = onMainThread && kit::RunLoop::isMainThread();
    }
    std::vector<std::string> lines;
    bool onMainThread = true;
};

TEST_F(LocalLogTest, ListenersGetEachLineOnceOnTheMainThread) {
    auto log = LocalLog::sharedInstance();
    auto listener = std::make_shared<RecordingListener>();
    log->addListener(listener);
    // Adding the same listener twice must not deliver each line twice.
    log->addListener(listener);
    std::thread writer([&] { log->logMessage(messageOf(tlog::Info, "one")); });
    // After the join the message is surely logged, so an empty list shows that delivery waits for
    // the main loop and does not happen on the writer's thread.
    writer.join();
    EXPECT_TRUE(listener->lines.empty());  // delivered later, on the main thread
    kit::RunLoop::main()->runUntilIdle();
    EXPECT_EQ(listener->lines, std::vector<std::string>{"[I]  09:05:07:042 one\n"});
    EXPECT_TRUE(listener->onMainThread);

    log->removeListener(listener);
    log->logMessage(messageOf(tlog::Info, "two"));
    kit::RunLoop::main()->runUntilIdle();
    EXPECT_EQ(listener->lines.size(), 1u);
}

TEST_F(LocalLogTest, ListenerMayRemoveItselfWhileHandlingALine) {
    struct SelfRemoving : LocalLogListener {
        void onLogMessage(const std::string&) override {
            ++calls;
            LocalLog::sharedInstance()->removeListener(self.lock());
        }
        // A weak pointer, because a listener that owned itself would never be freed. It can be set
        // only after make_shared has returned.
        std::weak_ptr<LocalLogListener> self;
        int calls = 0;
    };
    auto listener = std::make_shared<SelfRemoving>();
    listener->self = listener;
    LocalLog::sharedInstance()->addListener(listener);
    LocalLog::sharedInstance()->logMessage(messageOf(tlog::Info, "a"));
    kit::RunLoop::main()->runUntilIdle();
    // The second message shows that the removal made during the first delivery took effect: the
    // count stays at 1.
    LocalLog::sharedInstance()->logMessage(messageOf(tlog::Info, "b"));
    kit::RunLoop::main()->runUntilIdle();
    EXPECT_EQ(listener->calls, 1);
}

}  // namespace
}  // namespace tovik
