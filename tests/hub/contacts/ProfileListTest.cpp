/*
 * Checks the profile cache: how entries are matched, aged, saved and loaded, how repeated requests
 * are held back, and what happens to cached pictures. Each test owns a ProfileList, but that list
 * consults the shared client for contacts and the own username, and uses the shared image cache
 * and persistent storage. A test therefore has to add its contacts before adding, saving or
 * loading profiles that depend on them. The clock is set by hand, so ages and request windows are
 * exact.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "contacts/ContactList.h"
#include "contacts/ProfileList.h"
#include "contacts/User.h"
#include "foundation/PersistentStorageImpl.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "kit/clock/Clock.h"
#include "kit/graphics/Color.h"
#include "kit/log/Log.h"
#include "media/Pixstash.h"
#include "signin/AccountManager.h"

namespace tovik {
namespace {

using nlohmann::json;

constexpr double kNow = 1800000000;
constexpr double kDay = 86400;

class ProfileListTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Clock::useManualTime(kNow);
        Tovik::getClient()->setUsername("me");
    }
    // By default the profile is one day old, which passes the age rule. The current time would not
    // do, because a timestamp has to lie before now to be accepted.
    static std::shared_ptr<UserProfile> user(const std::string& name, double ts = kNow - kDay) {
        auto profile = UserProfile::initWithContactName(name);
        profile->setTimeStamp(ts);
        profile->setPictureUrl("http://p.example/" + name + ".jpg");
        profile->setPictureThumbnailUrl("http://p.example/" + name + "-th.jpg");
        return profile;
    }
    // Puts both pictures in the image cache and waits for the disk writes. Without the flush, a
    // check of the disk could run before the files exist.
    static void cachePictures(const Profile& profile) {
        for (const std::string& url : {profile.pictureUrl(), profile.pictureThumbnailUrl()})
            Pixstash::sharedImageCache()->storeImage(kit::Image::filled({2, 2}, kit::Color::white(1)), url);
        Pixstash::sharedImageCache()->flushDiskWrites();
    }
    static bool onDisk(const std::string& url) {
        // A timestamp of 0 means that the disk cache has no entry for the key.
        return Pixstash::sharedImageCache()->getImageTimeStampForKey(url) != 0;
    }
    static bool inMemory(const std::string& url) { return Pixstash::sharedImageCache()->isInMemory(url); }
    static std::string stored() {
        return PersistentStorageImpl::getInstance()->getString("tovik_profiles.profiles");
    }
    ProfileList list;
};

// The return value tells whether an entry was new. Adding "PAL" after "pal" updates the existing
// entry and returns false, because names match without regard to case. A channel of the same name
// is a second entry, since the type is part of the identity.
TEST_F(ProfileListTest, OneEntryPerNameAndTypeAndTheContactGetsIt) {
    auto pal = User::initWithName(std::string("pal"));
    Tovik::getClient()->getContactList()->add(pal);
    EXPECT_TRUE(list.addProfile(user("pal"), true));
    EXPECT_EQ(pal->profile(), list.getUserProfile("pal"));

    auto newer = user("PAL");
    newer->setAbout("updated");
    EXPECT_FALSE(list.addProfile(newer, false));
    EXPECT_EQ(list.getProfileCount(), 1);
    EXPECT_EQ(list.getUserProfile("Pal")->about(), "updated");
    EXPECT_EQ(pal->profile(), newer);  // the contact is handed the profile passed in

    EXPECT_TRUE(list.addProfile(ChannelProfile::initWithContactName("pal"), false));
    auto all = list.getProfiles()->getArray();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->contactType(), 1);  // the channel first
    EXPECT_NE(list.getChannelProfile("PAL"), nullptr);
    EXPECT_EQ(list.getProfile("pal", 2), nullptr);
}

TEST_F(ProfileListTest, WrongKindIsTreatedAsAbsent) {
    kit::log::Capture log;
    // This is a plain Profile carrying the user type, so the lookup by name and type finds it but
    // it isn't a UserProfile. The caller gets null and the mismatch is logged.
    list.addProfile(Profile::initWithContactName("odd", 0), false);
    EXPECT_EQ(list.getUserProfile("odd"), nullptr);
    EXPECT_TRUE(log.contains("[PL]Wrong profile returned Type: User"));
}

// The true flag puts the profiles under the age rule. 29 days is accepted and 31 is not, and a
// timestamp equal to or later than now is refused as well. Refusal also deletes both pictures from
// the disk.
TEST_F(ProfileListTest, AgeRuleForProfilesWithoutAContact) {
    struct Case {
        double ts;
        bool kept;
    } cases[] = {{kNow - 29 * kDay, true}, {kNow - 31 * kDay, false}, {kNow + 60, false}, {kNow, false}};
    int i = 0;
    for (const auto& c : cases) {
        // Every case needs a name of its own, otherwise an entry kept earlier would be updated and
        // the result would no longer depend on the age alone.
        auto profile = user("stranger" + std::to_string(i++), c.ts);
        cachePictures(*profile);
        EXPECT_EQ(list.addProfile(profile, true), c.kept) << c.ts;
        EXPECT_EQ(list.hasProfile(profile), c.kept);
        EXPECT_EQ(onDisk(profile->pictureUrl()), c.kept);
        EXPECT_EQ(onDisk(profile->pictureThumbnailUrl()), c.kept);
    }
}

// Contacts and the own user are saved however old their profiles are, here 400 days. The stranger
// and the channel stay in memory only, so two of the four entries are written.
TEST_F(ProfileListTest, SavesContactsAndTheOwnProfileAndLoadsThemBack) {
    Tovik::getClient()->getContactList()->add(User::initWithName(std::string("pal")));
    auto pal = user("pal", kNow - 400 * kDay);
    pal->setUserFullName("Pal P");
    pal->setLanguages(std::vector<std::string>{"en"});
    list.addProfile(pal, false);
    list.addProfile(user("me", kNow - 400 * kDay), false);
    list.addProfile(user("stranger"), false);  // fetched: kept, but not saved
    auto channel = ChannelProfile::initWithContactName("news");
    list.addProfile(channel, false);
    list.saveProfiles();

    auto text = stored();
    auto root = json::parse(text);
    ASSERT_EQ(root["profile_list"].size(), 2u);
    // The saved order isn't the order of adding: "pal" was added first but comes after "me".
    const json& entry = root["profile_list"][1];
    EXPECT_EQ(entry["contactname"], "pal");
    EXPECT_EQ(entry["user"], "pal");
    EXPECT_EQ(entry["name"], "Pal P");
    EXPECT_EQ(entry["ts"], static_cast<int64_t>(kNow - 400 * kDay));
    EXPECT_EQ(entry["languages"], json::array({"en"}));
    // An unset text is written as an empty string, while a list that was never set is left out.
    EXPECT_EQ(entry["about"], "");
    EXPECT_FALSE(entry.contains("categories"));

    ProfileList reloaded;
    reloaded.loadSavedProfiles();
    ASSERT_EQ(reloaded.getProfileCount(), 2);
    EXPECT_EQ(reloaded.getUserProfile("pal")->getId(), pal->getId());
    EXPECT_NE(reloaded.getUserProfile("me"), nullptr);
}

// Three entries are 31 days old, but "other" is a stored account and "me" is the own user, so just
// "old" is dropped. "recent" is set to 29 days and stays. The entry without a name is counted as
// read but not kept, which gives 5 cached and 3 clean.
TEST_F(ProfileListTest, LoadAppliesTheAgeRuleExceptToStoredAccounts) {
    AccountManager::addAccount(std::make_shared<AccountEntry>("other", "", false));
    json entries = json::array();
    for (const char* name : {"other", "me", "old", "recent"})
        entries.push_back(ProfileList::profileToJSON(*user(name, kNow - 31 * kDay)));
    entries[3]["ts"] = kNow - 29 * kDay;
    entries.push_back({{"about", "no name"}});
    PersistentStorageImpl::getInstance()->put("tovik_profiles.profiles", json{{"profile_list", entries}}.dump());
    kit::log::Capture log;
    list.loadSavedProfiles();
    EXPECT_NE(list.getUserProfile("other"), nullptr);
    EXPECT_NE(list.getUserProfile("me"), nullptr);
    EXPECT_EQ(list.getUserProfile("old"), nullptr);
    EXPECT_NE(list.getUserProfile("recent"), nullptr);
    EXPECT_TRUE(log.contains("[PL] getCachedAndNewProfiles: cachedCount: 5 cleanCount:3"));

    // Only an empty cache is filled.
    PersistentStorageImpl::getInstance()->put("tovik_profiles.profiles", "{}");
    list.loadSavedProfiles();
    EXPECT_EQ(list.getProfileCount(), 3);
}

// An empty list is stored as an empty object. Text that is blank, isn't JSON or has the wrong
// shape loads as no profiles. The list stays empty throughout, so each text is really read:
// loading is skipped when profiles are present.
TEST_F(ProfileListTest, EmptyAndBadStores) {
    list.saveProfiles();
    EXPECT_EQ(stored(), "{}");
    for (const char* text : {"", "{}", "[1]", "not json", "{\"profile_list\": 5}"}) {
        PersistentStorageImpl::getInstance()->put("tovik_profiles.profiles", std::string(text));
        list.loadSavedProfiles();
        EXPECT_EQ(list.getProfileCount(), 0) << text;
    }
}

TEST_F(ProfileListTest, ASaveThatCannotBeWrittenKeepsThePreviousStore) {
    list.addProfile(user("me"), false);
    list.saveProfiles();
    std::string previous = stored();
    ASSERT_NE(previous, "{}");
    // The JSON library throws when it has to write a string that isn't valid UTF-8. The save has
    // to get through that step before it touches the store, or the earlier data would be lost. The
    // returned pointer is the list's own entry, so the edit reaches the save.
    list.getUserProfile("me")->setAbout("\xff\xfe not UTF-8");
    list.saveProfiles();
    EXPECT_EQ(stored(), previous);
}

TEST_F(ProfileListTest, TheEnterpriseEditionNeitherLoadsNorSaves) {
    list.addProfile(user("me"), false);
    PersistentStorageImpl::getInstance()->put("tovik_profiles.profiles", std::string("{\"profile_list\":[]}"));
    Version::setMesh(true);
    list.saveProfiles();
    EXPECT_EQ(stored(), "{\"profile_list\":[]}");
    // Loading fills just an empty list. Without the reset, the profile added above would block the
    // load by itself and the edition would not be tested.
    list.resetProfileList();
    PersistentStorageImpl::getInstance()->put("tovik_profiles.profiles",
                                              json{{"profile_list", {ProfileList::profileToJSON(*user("me"))}}}.dump());
    list.loadSavedProfiles();
    EXPECT_EQ(list.getProfileCount(), 0);
    Version::setMesh(false);
}

// A request blocks repeats for less than 900 seconds. Made at 0, it still counts at 899 and has
// expired at 900. The repeat at 899 doesn't renew the time, or the check one second later would
// still find it. The type is part of the key, so the same name with type 1 is not blocked.
TEST_F(ProfileListTest, RequestWindowOf900Seconds) {
    list.addRequestedProfile("ann", 0);
    kit::Clock::advance(899);
    EXPECT_TRUE(list.profileWasRequested("ANN", 0));
    EXPECT_FALSE(list.profileWasRequested("ann", 1));
    list.addRequestedProfile("ann", 0);  // within the window: nothing added
    kit::Clock::advance(1);
    EXPECT_FALSE(list.profileWasRequested("ann", 0));
    list.addRequestedProfile("ann", 0);  // a newer record, found first
    EXPECT_TRUE(list.profileWasRequested("ann", 0));
    list.removeRequestedProfile("ann", 0);  // removes the newest; the stale one remains
    EXPECT_FALSE(list.profileWasRequested("ann", 0));
    list.addRequestedProfile("ann", 0);
    EXPECT_TRUE(list.profileWasRequested("ann", 0));
}

// The own user's pictures stay in memory while the other user's are dropped from it. The disk copy
// remains, so the picture need not be fetched again.
TEST_F(ProfileListTest, ClearingRequestsDropsPicturesFromMemoryOnly) {
    auto own = user("me");
    auto other = user("pal");
    for (const auto& profile : {own, other}) {
        list.addProfile(profile, false);
        cachePictures(*profile);
        list.addRequestedProfile(profile->contactName(), 0);
    }
    list.clearRequestedProfiles();
    EXPECT_FALSE(list.profileWasRequested("pal", 0));
    EXPECT_TRUE(inMemory(own->pictureUrl()));
    EXPECT_FALSE(inMemory(other->pictureUrl()));
    EXPECT_TRUE(onDisk(other->pictureUrl()));
}

TEST_F(ProfileListTest, ResetAndRemoveFlushPicturesAndRecords) {
    std::vector<std::shared_ptr<UserProfile>> profiles{user("a"), user("b"), user("c")};
    for (const auto& profile : profiles) {
        list.addProfile(profile, false);
        cachePictures(*profile);
    }
    list.addRequestedProfile("a", 0);
    // The profile passed in carries only a name, and in another case. The final loop still finds
    // a's pictures gone, so their addresses came from the list's own entry. The request record
    // goes too, which lets the profile be requested again at once.
    EXPECT_TRUE(list.removeProfile(UserProfile::initWithContactName("A")));
    EXPECT_FALSE(list.profileWasRequested("a", 0));
    EXPECT_EQ(list.getProfileCount(), 2);
    // Removing a profile that isn't in the list also returns true, so the result doesn't tell
    // whether there was an entry.
    EXPECT_TRUE(list.removeProfile(user("absent")));
    list.resetProfileList();
    EXPECT_EQ(list.getProfileCount(), 0);
    for (const auto& profile : profiles) {
        EXPECT_FALSE(onDisk(profile->pictureUrl()));
        EXPECT_FALSE(onDisk(profile->pictureThumbnailUrl()));
    }
}

}  // namespace
}  // namespace tovik
