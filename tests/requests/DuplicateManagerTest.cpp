#include "requests/DuplicateManager.h"

#include "kit/clock/Clock.h"
#include "kit/log/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace tovik {
namespace {

class DuplicateManagerTest : public ::testing::Test {
protected:
    void SetUp() override { kit::Clock::useManualTime(1'700'000'000); }
    DuplicateManager manager;
};

// One kind of event: its window, how to make an entry for a key, how to test it,
// and the array that holds it.
struct Kind {
    const char* name;
    int windowSeconds;
    std::function<bool(DuplicateManager&, const std::string& key)> test;
    const DuplicateArray& (DuplicateManager::*array)() const;
};

const Kind kKinds[] = {
    {"channel invite", 10,
     [](DuplicateManager& m, const std::string& key) {
         return m.isDuplicateChannelInvite(std::make_shared<DuplicateChannelInviteEntry>(key, "bob"));
     },
     &DuplicateManager::arrayChannelInvitations},
    {"resend contact request", 3600,
     [](DuplicateManager& m, const std::string& key) {
         return m.isDuplicateResendContactRequest(std::make_shared<DuplicateResendContactRequest>(key));
     },
     &DuplicateManager::arrayResendContactRequests},
    {"alert", 10,
     [](DuplicateManager& m, const std::string& key) {
         return m.isDuplicateAlert(std::make_shared<DuplicateAlertEntry>(key, 7));
     },
     &DuplicateManager::arrayCallAlerts},
    {"alert failure", 15,
     [](DuplicateManager& m, const std::string& key) {
         return m.isDuplicateAlertFailure(std::make_shared<DuplicateAlertFailureEntry>(key));
     },
     &DuplicateManager::arrayCallAlertFailures},
    {"send location", 10,
     [](DuplicateManager& m, const std::string& key) {
         return m.isDuplicateSendLocation(std::make_shared<DuplicateSendLocation>(key));
     },
     &DuplicateManager::arraySendLocations},
    {"send location failure", 15,
     [](DuplicateManager& m, const std::string& key) {
         return m.isDuplicateSendLocationFailure(std::make_shared<DuplicateSendLocationFailureEntry>(key));
     },
     &DuplicateManager::arraySendLocationFailures},
    {"contact invitation response", 10,
     [](DuplicateManager& m, const std::string& key) {
         return m.isDuplicateContactInvitationResponse(std::make_shared<DuplicateContactInvitationResponse>(key));
     },
     &DuplicateManager::arrayContactInvitationResponses},
};

TEST_F(DuplicateManagerTest, EachKindSlidesItsWindowAndPrunesWhatHasPassed) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const DuplicateArray& array = (manager.*kind.array)();
        const double w = kind.windowSeconds;

        EXPECT_FALSE(kind.test(manager, "Sales"));
        kit::Clock::advance(w - 1);
        EXPECT_TRUE(kind.test(manager, "SALES"));  // keys ignore case
        kit::Clock::advance(w - 1);
        EXPECT_TRUE(kind.test(manager, "sales"));  // the window slid with the last sighting
        EXPECT_FALSE(kind.test(manager, "Other"));
        EXPECT_EQ(array.size(), 2u);

        kit::Clock::advance(w);  // a quiet gap of the whole window: new again
        EXPECT_FALSE(kind.test(manager, "Sales"));
        // "Other" had passed its window too and went when the array was next used.
        EXPECT_EQ(array.size(), 1u);

        kit::Clock::advance(w);
        EXPECT_FALSE(kind.test(manager, "Third"));
        EXPECT_EQ(array.size(), 1u);
    }
}

TEST_F(DuplicateManagerTest, KindsKeepSeparateArrays) {
    EXPECT_FALSE(manager.isDuplicateSendLocation(std::make_shared<DuplicateSendLocation>("ann")));
    EXPECT_FALSE(manager.isDuplicateSendLocationFailure(std::make_shared<DuplicateSendLocationFailureEntry>("ann")));
    EXPECT_EQ(manager.arraySendLocations().size(), 1u);
    EXPECT_EQ(manager.arraySendLocationFailures().size(), 1u);
}

TEST_F(DuplicateManagerTest, ChannelInvitesCompareChannelAndInviterIgnoringCase) {
    EXPECT_FALSE(manager.isDuplicateChannelInvite(std::make_shared<DuplicateChannelInviteEntry>("Sales", "bob")));
    kit::Clock::advance(3);
    EXPECT_TRUE(manager.isDuplicateChannelInvite(std::make_shared<DuplicateChannelInviteEntry>("sales", "BOB")));
    EXPECT_FALSE(manager.isDuplicateChannelInvite(std::make_shared<DuplicateChannelInviteEntry>("Sales", "carol")));
    // A key and inviter split differently are another pair.
    EXPECT_FALSE(manager.isDuplicateChannelInvite(std::make_shared<DuplicateChannelInviteEntry>("Salesb", "ob")));
    kit::Clock::advance(9);
    EXPECT_TRUE(manager.isDuplicateChannelInvite(std::make_shared<DuplicateChannelInviteEntry>("Sales", "bob")));
    kit::Clock::advance(11);
    EXPECT_FALSE(manager.isDuplicateChannelInvite(std::make_shared<DuplicateChannelInviteEntry>("Sales", "bob")));
}

TEST_F(DuplicateManagerTest, AlertsOfOneContactWithOtherIdsAreNew) {
    EXPECT_FALSE(manager.isDuplicateAlert(std::make_shared<DuplicateAlertEntry>("ann", 1)));
    EXPECT_FALSE(manager.isDuplicateAlert(std::make_shared<DuplicateAlertEntry>("ann", 2)));
    EXPECT_TRUE(manager.isDuplicateAlert(std::make_shared<DuplicateAlertEntry>("Ann", 1)));
}

TEST_F(DuplicateManagerTest, ResendContactRequestHoldsForAnHour) {
    EXPECT_TRUE(manager.showResendContactRequest("ann"));
    EXPECT_EQ(manager.arrayResendContactRequests().size(), 0u);  // asking adds nothing

    EXPECT_FALSE(manager.isDuplicateResendContactRequest(std::make_shared<DuplicateResendContactRequest>("ann")));
    kit::Clock::advance(10);
    EXPECT_FALSE(manager.showResendContactRequest("ANN"));
    kit::Clock::advance(1790);
    EXPECT_TRUE(manager.isDuplicateResendContactRequest(std::make_shared<DuplicateResendContactRequest>("ann")));
    kit::Clock::advance(3600);
    EXPECT_TRUE(manager.showResendContactRequest("ann"));
    EXPECT_FALSE(manager.isDuplicateResendContactRequest(std::make_shared<DuplicateResendContactRequest>("ann")));
    EXPECT_FALSE(manager.showResendContactRequest("ann"));  // the hour restarted
}

TEST_F(DuplicateManagerTest, ClockSetBackCountsAsDuplicate) {
    EXPECT_FALSE(manager.isDuplicateSendLocation(std::make_shared<DuplicateSendLocation>("ann")));
    kit::Clock::shiftWallTime(-100);
    EXPECT_TRUE(manager.isDuplicateSendLocation(std::make_shared<DuplicateSendLocation>("ann")));
    kit::Clock::advance(10);
    EXPECT_FALSE(manager.isDuplicateSendLocation(std::make_shared<DuplicateSendLocation>("ann")));
}

TEST_F(DuplicateManagerTest, NilEntryIsNoDuplicateAndNotHeld) {
    EXPECT_FALSE(manager.isDuplicateAlert(nullptr));
    EXPECT_EQ(manager.arrayCallAlerts().size(), 0u);
}

TEST_F(DuplicateManagerTest, ShowDuplicateArrayLogsNewestFirst) {
    manager.isDuplicateSendLocation(std::make_shared<DuplicateSendLocation>("old"));
    kit::Clock::advance(2);
    manager.isDuplicateSendLocation(std::make_shared<DuplicateSendLocation>("new"));
    kit::log::Capture capture;
    manager.showDuplicateArray(manager.arraySendLocations());
    auto lines = capture.texts();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("[new] ", 0), 0u);
    EXPECT_EQ(lines[1].rfind("[old] ", 0), 0u);
}

}  // namespace
}  // namespace tovik
