/*
 * Checks how contact profiles are read from JSON, compared, copied, merged and written back, and
 * when an update throws away cached pictures. Many cases start at ProfileList::profileFromJSON,
 * whose result two small helpers narrow to the user or channel kind. The picture fixture sets a
 * manual clock before it installs the cache, because file times are compared with times embedded
 * in picture addresses. Tests that look for a log message open the capture before the call that
 * writes it.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <limits>

#include "contacts/ChannelProfile.h"
#include "contacts/ProfileList.h"
#include "contacts/UserProfile.h"
#include "hub/HubContactModelHost.h"
#include "kit/clock/Clock.h"
#include "kit/graphics/Color.h"
#include "kit/log/Log.h"
#include "media/Pixstash.h"
#include "media/PixstashPictureCache.h"
#include "signin/AccountManager.h"
#include "support/StoredAccount.h"

namespace tovik {
namespace {

using nlohmann::json;

// Null comes back both when nothing could be parsed and when the profile is of the other kind,
// since dynamic_pointer_cast gives null for either. The result alone does not tell the two apart.
std::shared_ptr<ChannelProfile> channelFrom(const json& object) {
    return std::dynamic_pointer_cast<ChannelProfile>(ProfileList::profileFromJSON(object));
}
std::shared_ptr<UserProfile> userFrom(const json& object) {
    return std::dynamic_pointer_cast<UserProfile>(ProfileList::profileFromJSON(object));
}

TEST(ProfileJsonTest, UserWinsAndNamesMustBeNonEmpty) {
    // Both names are usable here, so the user name decides the kind and the channel name is
    // ignored.
    auto both = ProfileList::profileFromJSON({{"user", "ann"}, {"channel", "news"}});
    ASSERT_NE(std::dynamic_pointer_cast<UserProfile>(both), nullptr);
    EXPECT_EQ(both->contactName(), "ann");
    // Type 0 stands for a user and 1 for a channel, the same numbers that initWithContactName
    // takes further down.
    EXPECT_EQ(both->contactType(), 0);
    // An empty name and a null name both count as absent, so nothing is left to name a profile.
    EXPECT_EQ(ProfileList::profileFromJSON({{"user", ""}, {"channel", nullptr}}), nullptr);
    EXPECT_EQ(ProfileList::profileFromJSON(json::array()), nullptr);
    // An empty user name does not end the search; the channel name is tried next.
    auto channel = ProfileList::profileFromJSON({{"user", ""}, {"channel", "news"}});
    ASSERT_NE(std::dynamic_pointer_cast<ChannelProfile>(channel), nullptr);
    EXPECT_EQ(channel->contactType(), 1);
}

TEST(ProfileJsonTest, ChannelDefaultsAndSettings) {
    // The null interrupt time counts as missing, so its default of 20 applies. Categories come
    // back sorted and without duplicates: b, a, b becomes a, b.
    auto channel = channelFrom({{"channel", "news"}, {"admin_interrupt_time", nullptr}, {"categories", {"b", "a", "b"}}});
    ASSERT_NE(channel, nullptr);
    EXPECT_TRUE(channel->promote());
    EXPECT_FALSE(channel->isExplicit());
    EXPECT_EQ(channel->adminInterruptTime(), 20);
    EXPECT_EQ(channel->userInterruptTime(), 60);
    EXPECT_EQ(channel->requiresVerifiedPhone(), "never");
    EXPECT_EQ(channel->categories(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(channel->participationType(), "");
    EXPECT_EQ(channel->path(), "");
    // A missing language list stays nullopt, unlike the missing strings above, which read as
    // empty.
    EXPECT_EQ(channel->languages(), std::nullopt);

    // Loosely matching kinds are converted: "yes" and 1 read as true, "30" as 30 and the quoted
    // time as a number. The 12.9 is cut to 12, not rounded to 13, and the number 5 is dropped from
    // the languages while its neighbours stay.
    auto set = channelFrom({{"channel", "news"}, {"promote", false}, {"explicit", "yes"}, {"no_rep", 1},
                            {"user_interrupt_time", "30"}, {"require_verified_phone", "always"},
                            {"type", "broadcast"}, {"img", "PreMod"}, {"path", "news-path"},
                            {"languages", {"en", 5, "de"}}, {"ts", "1700000000"}, {"created", 12.9},
                            {"hide_picture", true}});
    ASSERT_NE(set, nullptr);
    EXPECT_FALSE(set->promote());
    EXPECT_TRUE(set->isExplicit());
    EXPECT_TRUE(set->noReputation());
    EXPECT_EQ(set->userInterruptTime(), 30);
    EXPECT_EQ(set->requiresVerifiedPhone(), "always");
    EXPECT_EQ(ChannelProfile::typeFromString(set->participationType()), 1);
    EXPECT_TRUE(set->supportsImages());
    EXPECT_EQ(set->path(), "news-path");
    EXPECT_EQ(set->languages(), (std::vector<std::string>{"en", "de"}));
    EXPECT_EQ(set->timeStamp(), 1700000000);
    EXPECT_EQ(set->creationDate(), 12);
    EXPECT_TRUE(set->hidePicture());
    EXPECT_FALSE(set->showPicture());
}

TEST(ProfileJsonTest, WrongKindsFallBack) {
    kit::log::Capture log;
    // A wrong kind gives the field's default, so promote stays true and the text "a" does not
    // become a list of one category. Numbers are not treated alike: about turns 7 into "7", while
    // img turns 5 into an empty string.
    auto channel = channelFrom({{"channel", "news"}, {"img", 5}, {"ts", json::array()}, {"promote", json::object()},
                                {"categories", "a"}, {"location", nullptr}, {"about", 7}});
    ASSERT_NE(channel, nullptr);
    EXPECT_TRUE(log.contains("wrong kind of class!!!"));
    EXPECT_EQ(channel->imageMessageType(), "");
    EXPECT_FALSE(channel->supportsImages());
    EXPECT_EQ(channel->timeStamp(), 0);
    EXPECT_TRUE(channel->promote());
    EXPECT_EQ(channel->categories(), std::nullopt);
    EXPECT_EQ(channel->location(), "");
    EXPECT_EQ(channel->about(), "7");
}

// The largest integer read as a time becomes a real just past the integer range;
// writing it back overflowed.
TEST(ProfileJsonTest, TimesAtTheEndsOfTheIntegerRangeAreWrittenBack) {
    // A double can't hold 2^63 - 1 and rounds it up to 2^63, which no int64_t can hold; a plain
    // cast back would be undefined behaviour. The smallest value, -2^63, is exact as a double.
    constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
    constexpr int64_t kSmallest = std::numeric_limits<int64_t>::min();
    for (int64_t seconds : {kLargest, kSmallest, int64_t(0), int64_t(1700000000)}) {
        auto profile = userFrom({{"user", "ann"}, {"ts", seconds}, {"created", seconds}});
        ASSERT_NE(profile, nullptr);
        // The entry is const, and operator[] on a const json must not be given an absent key. Both
        // keys therefore have to be written even when the time is 0.
        const json entry = ProfileList::profileToJSON(*profile);
        EXPECT_EQ(entry["ts"], seconds);
        EXPECT_EQ(entry["created"], seconds);
    }
}

// The result is the t value plus 10, and 0 means no usable time. "g?t=10000" has nine characters
// and gives 10010, while "g?t=1000" has eight and gives 0. "g?t=1e999" is long enough but too
// large for a double, so it gives 0 too. In the last row the number ends at the ampersand, and
// 12.5 becomes 22.5.
TEST(ProfileTest, UrlTimes) {
    struct Case {
        const char* url;
        double time;
    } cases[] = {
        {"http://p.example/u/p.jpg?t=10000", 10010}, {"http://p.example/u/p.png?t=1700000000", 1700000010},
        {"http://p.example/u/p.jpeg", 0},
        {"http://p.example/u/p.jpg?t=100", 0},  // "g?" starts 8 or fewer characters before the end
        {"http://p.example/u/p.jpg?t=1000", 0},
        {"http://p.example/p.jpg?t=abc", 0},     {"http://p.example/p.jpg?t=0", 0},
        {"http://p.example/p.jpg?t=1e999", 0},   {"", 0},
        {"http://p.example/p.JPG?t=100", 0},     {"http://p.example/p.jpg?t=12.5&x=1", 22.5},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Profile::timeInvervalFromUrl(c.url), c.time) << c.url;
}

TEST(ProfileTest, CompletenessAndTypes) {
    UserProfile user("ann");
    user.setLanguages(std::nullopt);
    user.setLocation("Oslo");
    user.setAbout("hi");
    user.setUserFullName("Ann A");
    // Three filled parts out of seven fit the expected value: 300 / 7 is 42.86, cut to 42.
    EXPECT_EQ(user.getUserCompleteness(), 42);
    user.setWebsite("w");
    user.setPictureUrl("p");
    user.setPictureThumbnailUrl("t");
    user.setVoiceUrl("v");
    user.setLanguages(std::vector<std::string>{"en"});
    // Eight fields are set by now, yet this count is 6, so it does not go up by one per field.
    EXPECT_EQ(user.getCompletenessValue(), 6);
    EXPECT_EQ(user.getUserCompleteness(), 100);
    EXPECT_EQ(UserProfile("x").getUserCompleteness(), 0);

    // Names must match in case: "broadcast" gives 1 in an earlier test, but "Broadcast" is unknown
    // and falls back to 0, as a missing name does. In the other direction the unknown number 7
    // falls back to "open".
    EXPECT_EQ(ChannelProfile::typeFromString(std::string("Broadcast")), 0);
    EXPECT_EQ(ChannelProfile::typeFromString(std::string("protected+")), 3);
    EXPECT_EQ(ChannelProfile::typeFromString(std::nullopt), 0);
    EXPECT_EQ(ChannelProfile::typeToString(7), "open");
    EXPECT_EQ(ChannelProfile::typeToString(2), "protected");
}

TEST(ProfileTest, CopiesAndChangeDetection) {
    auto source = channelFrom({{"channel", "news"}, {"categories", {"b", "a"}}, {"voice", "v.spx?t=5"},
                               {"key", "k1"}, {"type", "protected"}});
    ChannelProfile first, second;
    first.copyFrom(*source);
    second.copyFrom(*source);
    // The id depends on content, not on the object, so copies of one source agree until a setting
    // that counts is changed in one of them.
    EXPECT_EQ(first.getId(), second.getId());
    EXPECT_EQ(first.getId(), source->getId());
    EXPECT_EQ(first.key(), "k1");
    first.setRequiresVerifiedPhone(std::string("always"));
    EXPECT_NE(first.getId(), second.getId());
    // The voice address counts only up to its query.
    second.setVoiceUrl("v.spx?t=6");
    // Both "v.spx?t=5" and "v.spx?t=6" are cut to "v.spx", so the ids still agree.
    EXPECT_EQ(second.getId(), source->getId());

    UserProfile user("ann");
    user.setUserFullName("Ann");
    UserProfile copy;
    copy.copyFrom(user);
    EXPECT_EQ(copy.idHash(), user.idHash());
    EXPECT_EQ(copy.idHash().size(), 32u);
}

TEST(ProfileTest, UpdateKeepsAKnownKeyAndRefusesTheOtherKind) {
    auto cached = userFrom({{"user", "ann"}, {"key", "k1"}, {"name", "Ann"}});
    auto newer = userFrom({{"user", "ANN"}, {"key", ""}, {"name", "Ann B"}, {"about", "new"}});
    // The empty key must not erase k1, while the name and the about text are taken over. The
    // contact name changes its spelling to ANN as well, which the log text expected below depends
    // on.
    cached->update(*newer);
    EXPECT_EQ(cached->key(), "k1");
    EXPECT_EQ(cached->userFullName(), "Ann B");
    EXPECT_EQ(cached->about(), "new");

    kit::log::Capture log;
    auto channel = channelFrom({{"channel", "ann"}, {"about", "channel"}});
    // A profile of the other kind is refused as a whole, even under the same name: the about text
    // stays and the refusal is logged. The reverse direction behaves alike.
    cached->update(*channel);
    EXPECT_EQ(cached->about(), "new");
    EXPECT_TRUE(log.contains("UserProfile (ANN): Update not a UserProfile"));
    channel->update(*cached);
    EXPECT_TRUE(log.contains("ChannelProfile (ann): Update not a ChannelProfile"));
    EXPECT_EQ(channel->about(), "channel");
}

// Picture invalidation on update, with the cached file written at a known time.
class ProfilePictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Files stored by these tests carry the time 2000000, the fixed point that the address
        // times below are chosen around.
        kit::Clock::useManualTime(2000000);
        PictureCache::install(std::make_shared<PixstashPictureCache>());
    }
    void cache(const std::string& url) {
        Pixstash::sharedImageCache()->storeImage(kit::Image::filled({2, 2}, kit::Color::white(1)), url);
        // Storing may leave the write pending, so it is flushed to make sure the file and its time
        // exist before an update looks at them.
        Pixstash::sharedImageCache()->flushDiskWrites();
    }
    // A time of 0 means that nothing is stored under this key.
    bool cached(const std::string& url) { return Pixstash::sharedImageCache()->getImageTimeStampForKey(url) != 0; }
    // The thumbnail address is the picture address plus "&th", so both carry the same t value.
    std::shared_ptr<UserProfile> profile(double ts, const std::string& picture) {
        return userFrom({{"user", "ann"}, {"ts", ts}, {"picture", picture}, {"picture_thumb", picture + "&th"}});
    }
};

TEST_F(ProfilePictureTest, NewerStampRemovesTheOldPictures) {
    std::string url = "http://p.example/p.jpg?t=1000";
    cache(url);
    cache(url + "&th");
    // Only the newer stamp, 101 against 100, can cause the removal. The picture's t=1000 is too
    // short to be read as a time, and the thumbnail's 1000 + 10 lies far before the file time of
    // 2000000.
    auto held = profile(100, url);
    held->update(*profile(101, url));
    EXPECT_FALSE(cached(url));
    EXPECT_FALSE(cached(url + "&th"));
}

// With equal stamps, the file goes if the address time plus 10 is later than the file time.
// 1999995 gives 2000005 and removes it, 1999985 gives 1999995 and keeps it, and 1999990 gives
// exactly 2000000 and keeps it. A changed address removes the old file whatever the times say, as
// the last row shows with 1000010.
TEST_F(ProfilePictureTest, SameStampRemovesOnlyWhatTheAddressMadeStale) {
    struct Case {
        double uploaded;     // the time in the address
        const char* newUrl;  // "" for the same address
        bool removed;
    } cases[] = {
        {1999995, "", true},   // file written at 2000000, earlier than 1999995 + 10
        {1999985, "", false},  // file newer than the address time plus 10
        {1999990, "", false},  // equal is not later
        {1000000, "http://p.example/other.jpg?t=1000000", true},
    };
    for (const auto& c : cases) {
        // Without the cast, std::to_string would print a double with six decimals, as in
        // 1999995.000000.
        std::string url = "http://p.example/p.jpg?t=" + std::to_string(static_cast<int>(c.uploaded));
        cache(url);
        auto held = profile(100, url);
        std::string next = *c.newUrl ? std::string(c.newUrl) : url;
        held->update(*profile(100, next));
        // The old address is checked, since that is the one under which the picture was stored.
        EXPECT_EQ(!cached(url), c.removed) << c.uploaded << " " << next;
        // The image cache is shared, so pictures kept by the update would otherwise outlive their
        // row.
        Pixstash::sharedImageCache()->removeImageForKey(url);
    }
}

TEST(ProfileTest, OrderPutsTheChannelFirstAndIgnoresCase) {
    auto compare = Profile::getCompareBlock();
    auto user = Profile::initWithContactName("Bob", 0);
    auto channel = Profile::initWithContactName("bob", 1);
    // The names are equal apart from case, so the kind breaks the tie. A result of -1 puts the
    // first argument first.
    EXPECT_EQ(compare(channel, user), -1);
    EXPECT_EQ(compare(user, channel), 1);
    EXPECT_EQ(compare(user, Profile::initWithContactName("BOB", 0)), 0);
    EXPECT_EQ(compare(user, Profile::initWithContactName("carl", 0)), -1);
    // Null sorts behind a real profile.
    EXPECT_EQ(compare(nullptr, user), 1);
    EXPECT_TRUE(user->isEqual(*Profile::initWithContactName("BOB", 0)));
    // Equality needs the same kind as well as the same name.
    EXPECT_FALSE(user->isEqual(*channel));
}

TEST(ProfileTest, UserPictureVisibility) {
    ContactModelHost::install(std::make_shared<HubContactModelHost>());
    // The active account is "me", which makes the profile named ME the user's own; the match
    // ignores case.
    test::activateStoredAccount(std::make_shared<AccountEntry>("me", "", false));
    UserProfile own("ME");
    own.setHidePicture(true);
    // Hiding has no effect on the user's own picture, whereas it does hide the picture of ann
    // below.
    EXPECT_TRUE(own.showPicture());
    UserProfile other("ann");
    EXPECT_TRUE(other.showPicture());  // every picture is shown unless hidden (the default)
    other.setHidePicture(true);
    EXPECT_FALSE(other.showPicture());
    EXPECT_TRUE(Profile("ann", 0).showPicture());
}

}  // namespace
}  // namespace tovik
