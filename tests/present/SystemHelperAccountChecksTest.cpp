/*
 * Both tests drive static helpers through shared state: the manual clock, the active account, the
 * profile list, the edition flag and the configuration. Each one walks a table of cases, writes
 * the state for a case and then asks the helper, so a case must set everything it depends on.
 */
#include <gtest/gtest.h>

#include "config/TovikConfig.h"
#include "contacts/ProfileList.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "kit/clock/Clock.h"
#include "signin/AccountManager.h"
#include "support/StoredAccount.h"

namespace tovik {
namespace {

TEST(SystemHelperAccountChecksTest, ProfileReminderAfterAWeekForAnIncompleteProfile) {
    // The clock is frozen so that the 7.0 day case falls exactly on the limit: the test and the
    // helper read the same now, and the gap is 604800 seconds.
    kit::Clock::useManualTime(kit::Clock::kReferenceDateSince1970 + 100 * 86400.0);
    auto account = std::make_shared<AccountEntry>("me", "", false);
    test::activateStoredAccount(account);
    auto profile = UserProfile::initWithContactName(AccountManager::getFullName());
    Tovik::getProfileList()->addProfile(profile, false);
    double now = kit::Clock::nowSinceReferenceDate();
    struct Case {
        double promptDaysAgo;
        const char* location;  // one completeness item, or none
        bool remind;
    };
    // A week is inclusive, and one filled-in item silences the reminder however old the prompt is.
    // A prompt dated now or in the future counts as due, while one from half a day ago does not.
    for (const Case& c : {Case{6.9, "", false}, Case{7.0, "", true}, Case{7.0, "Oslo", false}, Case{30, "Oslo", false},
                          Case{-1, "", true}, Case{0, "", true}, Case{0.5, "", false}}) {
        account->setLastProfilePrompt(now - c.promptDaysAgo * 86400);
        profile->setLocation(c.location);
        EXPECT_EQ(SystemHelper::shouldRemindToUpdateProfile(), c.remind) << c.promptDaysAgo << " " << c.location;
    }
    // With no profile in the list there is nothing complete to find, so the age of 8 days decides
    // alone.
    Tovik::getProfileList()->removeProfile(profile);
    account->setLastProfilePrompt(now - 8 * 86400);
    EXPECT_TRUE(SystemHelper::shouldRemindToUpdateProfile());
}

TEST(SystemHelperAccountChecksTest, TrendingByEditionAndSetting) {
    struct Case {
        bool mesh;
        int type;
        bool enabled;
    };
    // Types 0 and 1 enable trending in the normal edition, yet the mesh edition turns both off.
    for (const Case& c : {Case{false, 0, true}, Case{false, 1, true}, Case{false, 2, false}, Case{true, 0, false},
                          Case{true, 1, false}}) {
        Version::setMesh(c.mesh);
        TovikConfig::get()->setTrendingType(c.type);
        EXPECT_EQ(SystemHelper::trendingEnabled(), c.enabled) << c.mesh << " " << c.type;
    }
    Version::setMesh(false);
}

}  // namespace
}  // namespace tovik
