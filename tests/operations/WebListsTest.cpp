/*
 * Gives the testnet web server an answer, runs one of the hub's list workers against it, and
 * checks the event delivered, the state kept or the request the server saw. A test sets its answer
 * before the call, because the worker blocks until its request has ended. Events arrive only when
 * the main run loop turns, so the tests read them through last() or delivered(), which run it
 * first. The time-out test alone puts the worker on a thread of its own, and the theme name check
 * needs no hub at all.
 */
#include "WebListFixture.h"

#include "config/ServerThemeEntry.h"
#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ChannelStatistics.h"
#include "contacts/ContactList.h"
#include "contacts/Profile.h"
#include "contacts/ProfileList.h"
#include "contacts/UserProfile.h"
#include "foundation/Constants.h"
#include "hub/Tovik.h"
#include "hub/events/ContactEvents.h"
#include "hub/events/NoticeEvents.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "operations/WebListParsers.h"
#include "support/Eventually.h"

#include <thread>

namespace tovik::test {
namespace {

using nlohmann::json;
using ListAnswer = testnet::ServicePages::ListAnswer;

// --- Channel search ---

TEST_F(WebListTest, ASearchReadsTheParallelArraysAsFarAsNamesSubscribersAndOwnersReach) {
    // Three names and three subscriber counts but only two owners give two channels, so "runners"
    // is dropped. The other arrays may be shorter or hold a wrong type without costing a channel:
    // "divers" has no option, which is only logged, and the thumbnail 7 is read as empty. A count
    // sent as the text "30" is still read as 30.
    pages().setList("/find_channels", {{"channel_list", {"hikers", "divers", "runners"}},
                                       {"subscribers", {12, "30", 5}},
                                       {"owner", {"ann", "bob"}},
                                       {"channel_options", {1}},
                                       {"channel_description", {"up hills", "down seas"}},
                                       {"channel_thumbs", {"thumb-1", 7}},
                                       {"channel_online", {3, 4}}});
    kit::log::Capture capture;
    hub_->doSearchChannelEx("hik&languages=xx");
    const auto channels = channelsOf(last<SearchResultEvent>(EVENT_CHANNEL_SEARCH_COMPLETED));
    ASSERT_EQ(channels.size(), 2u) << "only as many as owners";
    EXPECT_EQ(channels[0]->name(), "hikers");
    EXPECT_EQ(channels[0]->owner(), "ann");
    EXPECT_EQ(channels[0]->totalCount(), 12);
    EXPECT_TRUE(channels[0]->isPasswordProtected());
    EXPECT_EQ(channels[0]->channelDescription(), "up hills");
    EXPECT_EQ(channels[0]->searchThumbnail(), "thumb-1");
    EXPECT_EQ(channels[0]->onlineCount(), 3);
    EXPECT_EQ(channels[1]->totalCount(), 30);
    EXPECT_EQ(channels[1]->searchThumbnail(), "") << "a thumbnail that is no text";
    EXPECT_TRUE(capture.contains("[QC] doSearchChannelEx: Missing channel options divers"));

    const auto hits = pages().hits("/find_channels");
    ASSERT_EQ(hits.size(), 1u);
    // The hub sends a languages field of its own. Were the "&" in the search text not escaped, the
    // server would see a second one and a name cut to "hik".
    EXPECT_EQ(hits[0].params.count("languages"), 1u) << "the search text adds no field";
    EXPECT_EQ(hits[0].params.find("name")->second, "hik&languages=xx");
    EXPECT_EQ(hits[0].params.find("get_thumbs")->second, "true");
    EXPECT_EQ(hits[0].params.find("get_online")->second, "true");
}

TEST_F(WebListTest, ASearchForASingleSpaceSendsAnEmptyName) {
    hub_->doSearchChannelEx(" ");
    const auto hits = pages().hits("/find_channels");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].params.find("name")->second, "");
    // No answer was set here, so the two channels are the server's standard ones.
    EXPECT_EQ(channelsOf(last<SearchResultEvent>(EVENT_CHANNEL_SEARCH_COMPLETED)).size(), 2u);
}

// --- Trending channels ---

class Trending : public WebListTest {
protected:
    // The profile must carry the account's full name, and it must be added before the worker runs,
    // since the path is built from its languages.
    void useProfileLanguages(std::vector<std::string> languages) {
        auto profile = UserProfile::initWithContactName(account_->getFullName());
        profile->setLanguages(std::move(languages));
        Tovik::getProfileList()->addProfile(profile, false);
    }
    std::string requestedPath() {
        const auto hits = pages().hits("/channels-suggest/");
        return hits.empty() ? "" : hits.back().target;
    }
};

TEST_F(Trending, TheProfileLanguagesAreEscapedOneByOneAndJoinedByCommas) {
    useProfileLanguages({"en", "d&e"});
    TovikConfig::get()->setTrendingType(1);
    hub_->doGetTrendingChannels();
    // Each language is escaped before joining, so the "&" in "d&e" becomes %26 while the comma
    // between the two stays a plain separator.
    EXPECT_EQ(requestedPath(), "/channels-suggest/en,d%26e?filtered=false");
    const auto hits = pages().hits("/channels-suggest/");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].params.find("filtered")->second, "false");
    EXPECT_EQ(hits[0].params.size(), 1u) << "a language adds no field";
}

TEST_F(Trending, EntriesFillTheTrendingListSkippingBlockedChannelsAndReusingKnownOnes) {
    TovikConfig::get()->setTrendingType(0);
    const auto list = hub_->getContactList();
    auto known = Channel::initWithName("known");
    list->add(known);
    list->addBlockedChannel("blocked");
    // Four entries leave two: the blocked channel and the one without a name are skipped. "known"
    // is in the contact list already, so its own object receives the statistics, while "fresh"
    // gets a new one.
    pages().setList("/channels-suggest/",
                    json::array({{{"name", "blocked"}},
                                 {{"name", ""}},
                                 {{"name", "known"}, {"senders", 9}},
                                 {{"name", "fresh"},
                                  {"channel_description", "two\nwords"},
                                  {"users_online", 4},
                                  {"password", true},
                                  {"channel_readonly", true},
                                  {"lang_details", {{{"name", "en"}, {"messages", 3}, {"part", 60}}}}}}));
    hub_->doGetTrendingChannels();
    EXPECT_EQ(requestedPath().find('?'), std::string::npos) << "only type 1 asks for the unfiltered list";
    EXPECT_EQ(delivered(EVENT_TRENDING_CHANNEL_LIST).size(), 1u);
    const auto trending = list->getTrendingChannels();
    ASSERT_EQ(trending->size(), 2u);
    EXPECT_EQ(list->getTrendingChannel("known"), known) << "the contact list's own object";
    ASSERT_NE(known->statistics(), nullptr);
    EXPECT_EQ(known->statistics()->senderCount, 9);
    const auto fresh = list->getTrendingChannel("fresh");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->channelDescription(), "two words");
    EXPECT_TRUE(fresh->isPasswordProtected());
    EXPECT_TRUE(fresh->isBroadcast());
    EXPECT_EQ(fresh->statistics()->onlineCountOrg, 4);
    ASSERT_EQ(fresh->statistics()->languageDetails.size(), 1u);
    EXPECT_EQ(fresh->statistics()->languageDetails[0].part, 60);
    EXPECT_EQ(list->getTrendingChannel("blocked"), nullptr);
}

// --- Service alerts ---

TEST_F(WebListTest, AServiceAlertIsAnnouncedOnceAndItsIdRemembered) {
    hub_->doGetServiceAlerts();
    const auto alert = last<ServiceAlertEvent>(EVENT_SERVICE_ALERT);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alertId(), "alert-1");
    EXPECT_EQ(alert->message(), "Service is back");
    EXPECT_EQ(alert->positiveResponse(), "Read");
    ASSERT_EQ(hub_->serviceAlerts().size(), 1u);

    const auto hits = pages().hits("/get");
    ASSERT_EQ(hits.size(), 1u);
    for (const char* field : {"lang", "country", "daysInstalled", "appVersion", "friends", "channels", "newUser"})
        EXPECT_EQ(hits[0].params.count(field), 1u) << field;
    EXPECT_EQ(hits[0].params.find("platform")->second, "ios");
    EXPECT_EQ(hits[0].params.find("appId")->second, "tovik");
    EXPECT_EQ(hits[0].params.count("network"), 0u) << "consumer edition";

    // The id differs from the first only in case and still counts as the same alert. delivered()
    // returns all events since the start of the test, so a count that stays at 1 means nothing new
    // was announced.
    pages().setList("/get", {{"id", "ALERT-1"}, {"message", "again"}});
    kit::log::Capture capture;
    hub_->doGetServiceAlerts();
    EXPECT_EQ(delivered(EVENT_SERVICE_ALERT).size(), 1u);
    EXPECT_TRUE(capture.contains("[QC] doGetServiceAlerts: ServiceAlert already exists: ALERT-1"));

    pages().setList("/get", {{"id", "alert-2"}});
    hub_->doGetServiceAlerts();
    EXPECT_EQ(delivered(EVENT_SERVICE_ALERT).size(), 1u) << "no message, no alert";
    EXPECT_EQ(hub_->serviceAlerts().size(), 1u);
}

// --- Bluetooth LE devices, alert sounds, themes, categories ---

TEST_F(WebListTest, OnlyValidAlertSoundsAreListed) {
    // Only "Chime" has both a URL and a duration above zero. The string among the objects is
    // passed over and does not spoil the list.
    pages().setList("/alerts/list", {{"alerts",
                                      {{{"name", "Chime"}, {"url", "http://s/c.mp3"}, {"duration", 2}, {"types", {"a", "b"}}},
                                       {{"name", "Silent"}, {"url", "http://s/s.mp3"}, {"duration", 0}},
                                       {{"name", "NoUrl"}, {"duration", 3}},
                                       "not an object"}}});
    hub_->doGetSoundAlertsList();
    // The type named here must be exactly the one the event holds, or std::any_cast throws.
    const auto sounds = objectOf<std::vector<AlertSoundEntry>>(last<ObjectEvent>(EVENT_ALERTS_LIST_RECEIVED));
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].name, "Chime");
    EXPECT_EQ(sounds[0].arrayTypes, (std::vector<std::string>{"a", "b"}));
    const auto hits = pages().hits("/alerts/list");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].params.find("lang")->second, hub_->language());
}

TEST_F(WebListTest, AGivenThemeServerGetsItsSlashBeforeTheListFile) {
    hub_->doGetThemeList(web_.url("/themes/list"));
    const auto themes = objectOf<std::vector<std::shared_ptr<ServerThemeEntry>>>(last<ObjectEvent>(EVENT_THEME_LIST_RECEIVED));
    ASSERT_EQ(themes.size(), 1u);
    EXPECT_EQ(themes[0]->name(), "night");
    EXPECT_FLOAT_EQ(themes[0]->version(), 2.5f);
    EXPECT_EQ(pages().hits("/themes/list/themeList.txt").size(), 1u);
}

// Only the last extension goes, so "b.tar.gz" gives "b.tar". The query is cut off before the
// extension is looked for, or the dot in "v=1.2" would count. A URL without a path gives an empty
// name, not the host.
TEST(ThemeNames, TheNameIsTheUrlsLastPathComponentWithoutExtension) {
    const struct {
        const char* url;
        const char* name;
    } cases[] = {{"http://t.example/themes/night.zip", "night"}, {"http://t.example/a/b.tar.gz", "b.tar"},
                 {"http://t.example", ""},                      {"http://t.example/", ""},
                 {"http://t.example/plain?v=1.2", "plain"},     {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(themeNameFromUrl(c.url), c.name) << c.url;
}

TEST_F(WebListTest, CategoriesReplaceTheConfigurationsOnlyWhenAnyIsUsable) {
    const auto before = TovikConfig::get()->getCategoryList();
    // One entry lacks its display name and the other its code, so neither is usable and the old
    // list stays. The complete entry further down replaces the whole list instead of joining it.
    pages().setList("/categories/list", {{"categories", {{{"code", "x"}}, {{"displayName", "Y"}}}}});
    hub_->doGetChannelCategoryList();
    EXPECT_EQ(TovikConfig::get()->getCategoryList(), before);
    pages().setList("/categories/list", {{"categories", {{{"code", "music"}, {"displayName", "Music"}}}}});
    hub_->doGetChannelCategoryList();
    EXPECT_EQ(TovikConfig::get()->getCategoryList(), (std::vector<CategoryEntry>{{"music", "Music"}}));
}

// --- What every list does with a bad answer ---

TEST_F(WebListTest, ASlowSearchEndsAtTheTimeOutOnTheClockWithAnEmptyResult) {
    // Switched before the worker starts, so that its time-out is set on the manual clock.
    kit::Clock::useManualTime();
    pages().setListAnswer(ListAnswer::Slow);
    kit::log::Capture capture;
    std::thread worker([&] { hub_->doSearchChannelEx("hik"); });
    // Waits until the request has reached the server and the time-out is among the pending timers.
    // Moving the clock any sooner would pass the time-out by before it was set, and the join below
    // would wait on a worker that nothing wakes.
    ASSERT_TRUE(eventually([&] {
        const auto delays = kit::Clock::pendingTimerDelays();
        return !pages().hits("/find_channels").empty() &&
               std::find(delays.begin(), delays.end(), static_cast<double>(Constants::httpRequestTimeout())) != delays.end();
    }));
    kit::Clock::advance(static_cast<double>(Constants::httpRequestTimeout()));
    worker.join();
    pages().releaseSlowGreetings();
    EXPECT_TRUE(capture.contains("[QC] doSearchChannelEx: urlError :"));
    // A search that fails still delivers its one event, with no channels in it, so that a listener
    // learns that the search is over.
    const auto searches = delivered(EVENT_CHANNEL_SEARCH_COMPLETED);
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_TRUE(channelsOf(std::dynamic_pointer_cast<const SearchResultEvent>(searches.back())).empty());
}

}  // namespace
}  // namespace tovik::test
