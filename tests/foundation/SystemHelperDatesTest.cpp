/*
 * Checks the texts made for ages, remaining times, durations, sizes and dates against exact
 * strings. The fixture fixes the time zone and the clock before each test, so an offset from kNow
 * always gives the same text. Most tests run a table of cases through one or two functions and
 * print the failing input. Where the date format itself is not under test, the expected text comes
 * from dateString().
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "foundation/SystemHelper.h"
#include "foundation/TimeHelper.h"
#include "kit/clock/Clock.h"

namespace tovik {
namespace {

// 2024-06-15 12:00:00 UTC, on the manual clock, in the UTC time zone.
constexpr double kNow = 1718452800;

class SystemHelperDatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The C library reads TZ when tzset() is called, so the variable is set first. In another
        // zone, noon could fall elsewhere in the day and move the limits between days.
        setenv("TZ", "UTC", 1);
        tzset();
        kit::Clock::useManualTime(kNow);
    }
};

// What a person reads, word by word: the string table's unit words bring blanks
// of their own (" seconds", " ago"), and each form is single-spaced all the same.
TEST_F(SystemHelperDatesTest, AgeTexts) {
    struct Case {
        double secondsAgo;
        std::string text;
    };
    for (const Case& c : {
             Case{3660, "1 hour 1 minute ago"},
             Case{3 * 3600, "3 hours ago"},
             Case{2 * 3600 + 5 * 60 + 7, "2 hours 5 minutes ago"},
             Case{60, "1 minute ago"},
             Case{0, "1 second ago"},
             Case{1, "1 second ago"},
             Case{15, "15 seconds ago"},
             Case{54, "54 seconds ago"},
             Case{-10, "0 hours 0 minutes -10 seconds ago"},
             Case{366 * 86400 + 3 * 3600, "3 hours ago"},  // 2023-06-15 09:00: a year and three hours
         }) {
        EXPECT_EQ(SystemHelper::timeDifference(kNow - c.secondsAgo), c.text) << c.secondsAgo;
    }
    // Noon less 25 hours is 11:00 on the day before, and there the plain date takes the place of
    // an age.
    EXPECT_EQ(SystemHelper::timeDifference(kNow - 25 * 3600), SystemHelper::dateString(kNow - 25 * 3600));
    // The history form gives the date even for the present moment, where timeDifference() says "1
    // second ago".
    EXPECT_EQ(SystemHelper::timeDifferenceHistory(kNow), SystemHelper::dateString(kNow));
}

TEST_F(SystemHelperDatesTest, LocalAgeTextsUseTheLargestUnitTrimmed) {
    struct Case {
        double secondsAgo;
        std::string text;
    };
    // The largest unit is rounded down: 150 seconds are two and a half minutes and read as 2.
    // Going back 31 days from 15 June lands on 15 May, exactly one month.
    for (const Case& c : {Case{60, "1 minutes"}, Case{150, "2 minutes"}, Case{3600, "1 hour"},
                          Case{0, "1 seconds"}, Case{86400, "1 day"}, Case{3 * 86400, "3 days"},
                          Case{31 * 86400, "1 month"}, Case{366 * 86400 + 3 * 3600, "3 hours"}}) {
        EXPECT_EQ(SystemHelper::timeDifferenceLocal(kNow - c.secondsAgo), c.text) << c.secondsAgo;
    }
}

TEST_F(SystemHelperDatesTest, TimeLeftTexts) {
    struct Case {
        double secondsAhead;
        std::string text;
    };
    // What is left over below the largest unit is dropped, so 2 hours 40 minutes read as "2
    // hours". From 15 June, 45 days reach 30 July, one full month, and 70 days reach 24 August,
    // two. Zero still reads as one second.
    for (const Case& c : {Case{2 * 3600 + 40 * 60, "2 hours"}, Case{3600, "1 hour"}, Case{60, "1 minute"},
                          Case{125, "2 minutes"}, Case{1, "1 second"}, Case{0, "1 second"}, Case{30, "30 seconds"},
                          Case{2 * 86400 + 5, "2 days"}, Case{45 * 86400, "1 month"}, Case{70 * 86400, "2 months"}}) {
        EXPECT_EQ(SystemHelper::timeDifferenceFuture(kNow + c.secondsAhead), c.text) << c.secondsAhead;
    }
    // A time more than a day in the past has nothing left to count and is given as a date.
    EXPECT_EQ(SystemHelper::timeDifferenceFuture(kNow - 86400 - 10), SystemHelper::dateString(kNow - 86400 - 10));
}

TEST_F(SystemHelperDatesTest, ServerTimeLeftCountsFromTheServerClock) {
    // The argument is the server's present time, not a difference. The target lies 7260 seconds
    // ahead of the local clock, but 3660 ahead of the server's, hence "2 hours" and "1 hour" for
    // the same moment.
    TimeHelper::setTimeCorrection(kNow + 3600);  // the server's clock is an hour ahead
    EXPECT_EQ(SystemHelper::timeDifferenceFutureServer(kNow + 2 * 3600 + 60), "1 hour");
    EXPECT_EQ(SystemHelper::timeDifferenceFuture(kNow + 2 * 3600 + 60), "2 hours");
}

TEST_F(SystemHelperDatesTest, Durations) {
    struct Case {
        int64_t seconds;
        std::string ex;
        std::string shortText;
    };
    // The first text keeps at most the two largest units that are not zero, the second counts
    // whole minutes without a limit. For 86400 + 3661 = 90061 seconds, that is "1 day 1 hour" with
    // the last 61 seconds dropped, and 1501 minutes and 1 second. Below one minute the short text
    // changes to seconds; zero and negative values share one text.
    for (const Case& c : {
             Case{86400, "1 day", "1440:00 min"},
             Case{86400 + 3661, "1 day 1 hour", "1501:01 min"},
             Case{3660, "1 hour 1 minute", "61:00 min"},
             Case{3600, "1 hour", "60:00 min"},
             Case{65, "1 minute 5 seconds", "1:05 min"},
             Case{120, "2 minutes", "2:00 min"},
             Case{300, "5 minutes", "5:00 min"},
             Case{7320, "2 hours 2 minutes", "122:00 min"},
             Case{2 * 86400 + 7200, "2 days 2 hours", "3000:00 min"},
             Case{61, "1 minute 1 second", "1:01 min"},
             Case{1, "1 second", "1 sec"},
             Case{59, "59 seconds", "59 sec"},
             Case{0, "< 1 seconds", "< 1 sec"},
             Case{-5, "< 1 seconds", "< 1 sec"},
         }) {
        EXPECT_EQ(SystemHelper::durationStringEx(c.seconds), c.ex) << c.seconds;
        EXPECT_EQ(SystemHelper::durationString(c.seconds), c.shortText) << c.seconds;
    }
    EXPECT_EQ(SystemHelper::milliSecondsString(0), "0 sec");
    // 1.55 seconds round to one decimal, while zero is written without any.
    EXPECT_EQ(SystemHelper::milliSecondsString(1550), "1.6 sec");
}

TEST_F(SystemHelperDatesTest, MemorySizes) {
    struct Case {
        int64_t bytes;
        std::string text;
    };
    // A unit is used from half its size: 2^29 bytes are already 0.50 GB, but 2^19 - 1 is one byte
    // short of half a megabyte and stays in bytes.
    for (const Case& c : {Case{int64_t{1} << 29, "0.50 GB"}, Case{int64_t{3} << 30, "3.00 GB"},
                          Case{int64_t{1} << 20, "1.00 MB"}, Case{(int64_t{1} << 19) - 1, "524287.00 bytes"},
                          Case{0, "0.00 bytes"}}) {
        EXPECT_EQ(SystemHelper::memoryString(c.bytes), c.text) << c.bytes;
    }
}

TEST_F(SystemHelperDatesTest, DateTextsShowTheDateAndTime) {
    std::string shortText = SystemHelper::dateString(kNow);
    std::string longText = SystemHelper::dateStringLong(kNow);
    // Loose checks, so that the format may change: 24 has to appear for the year and 12 for the
    // hour, and the long form merely has to be longer.
    EXPECT_NE(shortText.find("24"), std::string::npos) << shortText;
    EXPECT_NE(shortText.find("12"), std::string::npos) << shortText;
    EXPECT_GT(longText.size(), shortText.size()) << longText;
}

}  // namespace
}  // namespace tovik
