/*
 * Checks that notifications presented at once or scheduled for later reach the one handler at the
 * right time and in the right order. The fixture's handler adds each alert body to heard, with a
 * suffix for taps. Nothing arrives until advanceAndPump() moves the manual clock and runs the main
 * loop, so the tests act, pump and then compare heard.
 */
#include <gtest/gtest.h>

#include "kit/notify/LocalNotifications.h"
#include "support/ManualClockTest.h"

namespace tovik::kit::notify {
namespace {

class LocalNotificationsTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        test::ManualClockTest::SetUp();
        // The handler writes into this fixture's own list, so each test installs a new one.
        LocalNotifications::setHandler([this](const LocalNotification& n, bool tapped) {
            heard.push_back(n.alertBody + (tapped ? " tapped" : ""));
        });
    }
    // Without a repeat interval, a notification with a fire date fires once and is gone.
    static LocalNotification make(const std::string& body, std::optional<double> fireDate = {}, double repeat = 0) {
        LocalNotification n;
        n.alertBody = body;
        n.soundName = "alert.wav";
        n.userInfo = {{"type", "alert"}};
        n.fireDate = fireDate;
        n.repeatInterval = repeat;
        return n;
    }
    std::vector<std::string> heard;
};

TEST_F(LocalNotificationsTest, PresentedNowIsDeliveredOnTheMainQueueAndTapsComeBack) {
    LocalNotifications::presentLocalNotificationNow(make("now"));
    EXPECT_TRUE(heard.empty()) << "delivery waits for the main run loop";
    // Advancing by 0 moves no time; it only lets the waiting delivery run.
    advanceAndPump(0);
    EXPECT_EQ(heard, (std::vector<std::string>{"now"}));
    const auto delivered = LocalNotifications::delivered();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].soundName, "alert.wav");
    EXPECT_EQ(delivered[0].userInfo["type"], "alert");
    LocalNotifications::tap(delivered[0]);
    advanceAndPump(0);
    EXPECT_EQ(heard, (std::vector<std::string>{"now", "now tapped"}));
}

TEST_F(LocalNotificationsTest, ScheduledOnesFireInOrderAndRepeatUntilCancelled) {
    const auto reminder = LocalNotifications::scheduleLocalNotification(make("reminder", 60, 60));
    LocalNotifications::scheduleLocalNotification(make("once", 30));
    LocalNotifications::scheduleLocalNotification(make("later", 500));
    // The list is ordered by fire date, 30, 60 and 500, not by the order of scheduling.
    const auto listed = LocalNotifications::scheduledLocalNotifications();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].alertBody, "once");
    EXPECT_EQ(listed[1].alertBody, "reminder");
    EXPECT_EQ(listed[2].alertBody, "later");

    // At 59 only the one due at 30 has fired. The reminder follows at 60 and again at 120, and its
    // listed fire date then moves on to 180.
    advanceAndPump(59);
    EXPECT_EQ(heard, (std::vector<std::string>{"once"}));
    advanceAndPump(1);
    advanceAndPump(60);
    EXPECT_EQ(heard, (std::vector<std::string>{"once", "reminder", "reminder"}));
    EXPECT_EQ(LocalNotifications::scheduledLocalNotifications()[0].fireDate, 180);

    // The clock goes from 120 to 240, where the reminder would have fired twice more; the count
    // stays at 3.
    LocalNotifications::cancelLocalNotification(reminder);
    advanceAndPump(120);
    EXPECT_EQ(heard.size(), 3u);
    // The one due at 500 is still waiting here, so the long advance below shows that it was
    // cancelled too.
    LocalNotifications::cancelAllLocalNotifications();
    EXPECT_TRUE(LocalNotifications::scheduledLocalNotifications().empty());
    advanceAndPump(1000);
    EXPECT_EQ(heard.size(), 3u);
}

}  // namespace
}  // namespace tovik::kit::notify
