#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "foundation/SystemHelper.h"
#include "foundation/TimeHelper.h"
#include "kit/clock/Clock.h"

namespace tovik {
namespace {

std::string L(const char* key) { return SystemHelper::localize(key); }

// 2024-06-15 12:00:00 UTC, on the manual clock, in the UTC time zone.
constexpr double kNow = 1718452800;

class SystemHelperDatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        kit::Clock::useManualTime(kNow);
    }
};

TEST_F(SystemHelperDatesTest, AgeTexts) {
    struct Case {
        double secondsAgo;
        std::string text;
    };
    const std::string ago = L("text_ago");
    for (const Case& c : {
             Case{3660, "1" + L("text_hour") + " 1" + L("text_minute") + " " + ago},
             Case{3 * 3600, "3" + L("text_hours") + " " + ago},
             Case{2 * 3600 + 5 * 60 + 7, "2" + L("text_hours") + " 5" + L("text_minutes") + " " + ago},
             Case{0, "1" + L("text_second") + " " + ago},
             Case{1, "1" + L("text_second") + " " + ago},
             Case{42, "42" + L("text_seconds") + " " + ago},
             Case{-10, "0" + L("text_hours") + " 0" + L("text_minutes") + " -10" + L("text_seconds") + " " + ago},
             Case{366 * 86400 + 3 * 3600, "3" + L("text_hours") + " " + ago},  // 2023-06-15 09:00: a year and three hours
         }) {
        EXPECT_EQ(SystemHelper::timeDifference(kNow - c.secondsAgo), c.text) << c.secondsAgo;
    }
    EXPECT_EQ(SystemHelper::timeDifference(kNow - 25 * 3600), SystemHelper::dateString(kNow - 25 * 3600));
    EXPECT_EQ(SystemHelper::timeDifferenceHistory(kNow), SystemHelper::dateString(kNow));
}

TEST_F(SystemHelperDatesTest, LocalAgeTextsUseTheLargestUnitTrimmed) {
    struct Case {
        double secondsAgo;
        std::string text;
    };
    for (const Case& c : {Case{60, "1" + L("text_minutes")}, Case{150, "2" + L("text_minutes")},
                          Case{3600, "1" + L("text_hour")}, Case{0, "1" + L("text_seconds")},
                          Case{86400, "1 " + L("text_day")}, Case{3 * 86400, "3 " + L("text_days")},
                          Case{31 * 86400, "1 " + L("text_month")},
                          Case{366 * 86400 + 3 * 3600, "3" + L("text_hours")}}) {
        EXPECT_EQ(SystemHelper::timeDifferenceLocal(kNow - c.secondsAgo), c.text) << c.secondsAgo;
    }
}

TEST_F(SystemHelperDatesTest, TimeLeftTexts) {
    struct Case {
        double secondsAhead;
        std::string text;
    };
    for (const Case& c : {Case{2 * 3600 + 40 * 60, "2" + L("text_hours") + " "}, Case{3600, "1" + L("text_hour") + " "},
                          Case{60, "1" + L("text_minute") + " "}, Case{125, "2" + L("text_minutes") + " "},
                          Case{1, "1" + L("text_second") + " "}, Case{0, "1" + L("text_second") + " "},
                          Case{30, "30" + L("text_seconds") + " "}, Case{2 * 86400 + 5, "2 " + L("text_days")},
                          Case{45 * 86400, "1 " + L("text_month")}, Case{70 * 86400, "2 " + L("text_months")}}) {
        EXPECT_EQ(SystemHelper::timeDifferenceFuture(kNow + c.secondsAhead), c.text) << c.secondsAhead;
    }
    EXPECT_EQ(SystemHelper::timeDifferenceFuture(kNow - 86400 - 10), SystemHelper::dateString(kNow - 86400 - 10));
}

TEST_F(SystemHelperDatesTest, ServerTimeLeftCountsFromTheServerClock) {
    TimeHelper::setTimeCorrection(kNow + 3600);  // the server's clock is an hour ahead
    EXPECT_EQ(SystemHelper::timeDifferenceFutureServer(kNow + 2 * 3600 + 60), "1" + L("text_hour") + " ");
    EXPECT_EQ(SystemHelper::timeDifferenceFuture(kNow + 2 * 3600 + 60), "2" + L("text_hours") + " ");
}

TEST_F(SystemHelperDatesTest, Durations) {
    struct Case {
        int64_t seconds;
        std::string ex;
        std::string shortText;
    };
    const std::string sec = L("label_sec"), min = L("label_min");
    for (const Case& c : {
             Case{86400, "1 " + L("text_day"), "1440:00 " + min},
             Case{86400 + 3661, "1 " + L("text_day") + " 1 " + L("text_hour"), "1501:01 " + min},
             Case{3660, "1" + L("text_hour") + " 1" + L("text_minute"), "61:00 " + min},
             Case{3600, "1" + L("text_hour"), "60:00 " + min},
             Case{65, "1" + L("text_minute") + " 5" + L("text_seconds"), "1:05 " + min},
             Case{120, "2" + L("text_minutes"), "2:00 " + min},
             Case{300, "5" + L("text_minutes"), "5:00 " + min},
             Case{7320, "2" + L("text_hours") + " 2" + L("text_minutes"), "122:00 " + min},
             Case{2 * 86400 + 7200, "2 " + L("text_days") + " 2 " + L("text_hours"), "3000:00 " + min},
             Case{61, "1" + L("text_minute") + " 1" + L("text_second"), "1:01 " + min},
             Case{1, "1" + L("text_second"), "1 " + sec},
             Case{59, "59" + L("text_seconds"), "59 " + sec},
             Case{0, "< 1" + L("text_seconds"), "< 1 " + sec},
             Case{-5, "< 1" + L("text_seconds"), "< 1 " + sec},
         }) {
        EXPECT_EQ(SystemHelper::durationStringEx(c.seconds), c.ex) << c.seconds;
        EXPECT_EQ(SystemHelper::durationString(c.seconds), c.shortText) << c.seconds;
    }
    EXPECT_EQ(SystemHelper::milliSecondsString(0), "0 " + sec);
    EXPECT_EQ(SystemHelper::milliSecondsString(1550), "1.6 " + sec);
}

TEST_F(SystemHelperDatesTest, MemorySizes) {
    struct Case {
        int64_t bytes;
        std::string text;
    };
    for (const Case& c : {Case{int64_t{1} << 29, "0.50 GB"}, Case{int64_t{3} << 30, "3.00 GB"},
                          Case{int64_t{1} << 20, "1.00 MB"}, Case{(int64_t{1} << 19) - 1, "524287.00 bytes"},
                          Case{0, "0.00 bytes"}}) {
        EXPECT_EQ(SystemHelper::memoryString(c.bytes), c.text) << c.bytes;
    }
}

TEST_F(SystemHelperDatesTest, DateTextsShowTheDateAndTime) {
    std::string shortText = SystemHelper::dateString(kNow);
    std::string longText = SystemHelper::dateStringLong(kNow);
    EXPECT_NE(shortText.find("24"), std::string::npos) << shortText;
    EXPECT_NE(shortText.find("12"), std::string::npos) << shortText;
    EXPECT_GT(longText.size(), shortText.size()) << longText;
}

}  // namespace
}  // namespace tovik
