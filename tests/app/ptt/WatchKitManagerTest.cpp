/*
 * Drives the watch manager from the watch's side: a fake paired watch sends JSON requests, and the
 * tests check the reply, the commands that reach the hub and the pushes queued for the watch. The
 * fixture signs a stored account in place, lists a user and a channel, and records hub commands as
 * text. Larger replies come archived under one key and are unpacked before they are compared. Time
 * is manual throughout, so delays, ages and limits are tested by advancing the clock. Work on
 * other threads is waited for before its result is read.
 */
#include <gtest/gtest.h>

#include "hub/Recents.h"
#include "app/TovikAppDelegate.h"
#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/Group.h"
#include "contacts/ProfileList.h"
#include "contacts/User.h"
#include "contacts/UserProfile.h"
#include "foundation/Version.h"
#include "history/History.h"
#include "history/HistoryEvents.h"
#include "history/HistoryItem.h"
#include "history/HistoryItemMedia.h"
#include "hub/Tovik.h"
#include "kit/clock/Clock.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/watch/FakeWatch.h"
#include "foundation/SystemHelper.h"
#include "contacts/ChannelUser.h"
#include "media/ImageMessage.h"
#include "media/Pixstash.h"
#include "ptt/PTTController.h"
#include "ptt/WatchKitHelper.h"
#include "ptt/WatchKitManager.h"
#include "signin/AccountManager.h"
#include "support/Eventually.h"
#include "support/OutgoingContext.h"
#include "support/ProcessIdle.h"
#include "support/Recorder.h"
#include "support/RecordingPttHub.h"
#include "support/ServerClockAhead.h"
#include "support/LocalHttpServer.h"
#include "support/NoiseImage.h"
#include "support/StoredAccount.h"
#include "voice/MessageManager.h"
#include "voice/MessageOutContext.h"

#include <algorithm>

namespace tovik {
namespace {

using nlohmann::json;
using Outcome = kit::FakeWatch::Request::Outcome;

// The manual clock from before the hub and the watch service are made.
struct ManualClockFirst {
    // The 5000 seconds past the reference date are what the push test reads back: a push sent at
    // once carries ts 5000.0, and one sent a second later 5001.0.
    ManualClockFirst() { kit::Clock::useManualTime(kit::Clock::kReferenceDateSince1970 + 5000); }
};

// Base classes are built before data members, so the clock is already manual when the member
// initialisers below fetch the hub and pair the watch. Setting it in SetUp would come after both.
class WatchKitManagerTest : public ::testing::Test, private ManualClockFirst {
protected:
    void SetUp() override {
        // The entry the helper returns replaces the one built by the initialiser, and the online
        // status test later sets and reads that entry.
        account_ = test::activateStoredAccount(account_);
        manager_ = TovikAppDelegate::sharedInstance().getWatchKitManager();
        for (int id : {InternalCommandId::SIGN_OUT, InternalCommandId::CONNECT_CHANNEL,
                       InternalCommandId::DISCONNECT_CHANNEL, InternalCommandId::MESSAGE_REPEAT_LAST,
                       InternalCommandId::SLEEP, InternalCommandId::WAKE}) {
            // Each command is noted as its number, a colon and the contact name. Connecting to
            // news gives "22:news", and a command without a name ends at the colon, as in "27:".
            // The recorder is captured by value so that the handler keeps it alive by itself.
            hub_->commandDispatchTable().add(id, [commands = commands_, id](TovikClient&, const CommandValue& data) {
                // A disconnection carries the bare name, a connection a dictionary.
                const auto name = data.isText() ? data.asText() : data["name"].asText();
                commands->add(std::to_string(id) + ":" + name.value_or(""));
            });
        }
        // These two count in the tests on list sizes: thirty added users make 31 contacts with
        // bob, and sixty added channels make 61 with news. Bob's online status also puts him in
        // the first group when contacts are sorted.
        hub_->getContactList()->add(bob_);
        hub_->getContactList()->add(news_);
        bob_->setStatus(ContactStatusOnline);
        pttHub_->list(bob_);
    }
    // The next test's fixture pairs a watch of its own in a member initialiser, so this one is let
    // go first.
    void TearDown() override { watch_->unpair(); }

    std::shared_ptr<kit::FakeWatch::Request> send(const json& request) { return watch_->send(request); }
    // The dictionary a request got back; fails the test on any other outcome.
    json ask(const json& request) {
        // A fatal assertion cannot be used in a function that returns a value, so after a wrong
        // outcome the test is marked as failed and carries on with whatever dictionary the request
        // holds.
        const auto answer = send(request);
        EXPECT_EQ(answer->outcome(), Outcome::Dictionary) << request.dump();
        return answer->dictionary();
    }
    // The reply must be an object, since value() throws on other types. A missing key or a value
    // that cannot be unpacked gives a null json, which counts as empty and has size 0.
    static json unarchived(const json& dictionary, const char* key) {
        return kit::WatchSession::unarchive(dictionary.value(key, json())).value_or(json());
    }
    // Fetching takes the pushes off the queue: a further readLastDarwinNotify gets an empty reply.
    // A test can therefore call this first to clear what its own setup has pushed.
    std::vector<json> fetchPushes() { return watch_->fetchAll({{"action", "readLastDarwinNotify"}}); }
    // Returns the commands recorded since the test began, not just the new ones. If the count is
    // not reached in time the shorter list is returned, and the caller's comparison then shows
    // what is absent.
    std::vector<std::string> commandsWhenThere(std::size_t count) {
        test::eventually([&] { return commands_->values().size() >= count; });
        return commands_->values();
    }

    const std::shared_ptr<TovikClient>& hub_ = Tovik::getClient();
    std::shared_ptr<AccountEntry> account_ = std::make_shared<AccountEntry>("me", "", false);
    std::shared_ptr<WatchKitManager> manager_;
    std::shared_ptr<kit::FakeWatch> watch_ = kit::FakeWatch::pair();
    std::shared_ptr<User> bob_ = User::initWithName("bob");
    const std::shared_ptr<test::RecordingPttHub> pttHub_ = test::RecordingPttHub::install();
    std::shared_ptr<Channel> news_ = Channel::initWithName("news");
    // Shared with the hub's command thread, which may still run a command the
    // last request queued after the test has ended.
    std::shared_ptr<test::Recorder<std::string>> commands_ = std::make_shared<test::Recorder<std::string>>();
};

// Empty means the watch got a reply with nothing in it, Waiting that it got no reply at all. An
// action that is unknown, wrongly cased or absent ends as Waiting, and so does a channel request
// without a name.
TEST_F(WatchKitManagerTest, EveryActionAnswersWithADictionaryAnEmptyReplyOrNone) {
    hub_->setActiveContact(bob_);
    struct Case {
        json request;
        Outcome outcome;
        std::vector<const char*> keys;  // of a dictionary reply
    };
    // The rows share one hub and run in order, so they depend on each other. The channel named in
    // the second row is still the one getActiveContact reports, which is why that reply has an
    // onlineCount. readLastDarwinNotify needs a push queued by an earlier step. A second
    // serverSleep is answered like the first, but a second serverWake in a row is left waiting.
    // Put new rows where they do not disturb this.
    const Case cases[] = {
        {{{"action", "getRecents"}}, Outcome::Dictionary, {"activeAccountMesh", "recentsList"}},
        {{{"action", "setActiveContact"}, {"contactname", "news"}, {"type", 1}}, Outcome::Empty, {}},
        {{{"action", "setActiveContact"}, {"contactname", ""}, {"type", 1}}, Outcome::Empty, {}},
        {{{"action", "setButtonState"}, {"state", 1}},
         Outcome::Dictionary,
         {"contactname", "contactDisplayName", "status", "type", "activeAccountMesh"}},
        {{{"action", "getActiveContact"}},
         Outcome::Dictionary,
         {"contactname", "contactDisplayName", "status", "type", "activeAccountMesh", "repeatLastMessage",
          "passwordProtected", "onlineCount"}},
        {{{"action", "getActiveAcount"}}, Outcome::Dictionary, {"contactname", "onlineStatus", "networkName", "timeString"}},
        {{{"action", "getContactDetails"}, {"contactname", "bob"}, {"type", 0}}, Outcome::Dictionary, {"getContactDetails"}},
        {{{"action", "getContactDetails"}, {"contactname", "bob"}}, Outcome::Empty, {}},
        {{{"action", "onlineStatus"}}, Outcome::Dictionary, {"onlineStatus", "signInState"}},
        {{{"action", "setOnlineStatus"}, {"status", 2}}, Outcome::Empty, {}},
        {{{"action", "setOnlineStatus"}}, Outcome::Empty, {}},
        {{{"action", "setOnlineStatus"}, {"status", 1e300}}, Outcome::Empty, {}},
        {{{"action", "readLastDarwinNotify"}},
         Outcome::Dictionary,
         {"action", "contactname", "status", "type", "ts", "DarwinCount"}},
        {{{"action", "wakeUp"}}, Outcome::Dictionary, {"signInState"}},
        {{{"action", "channelConnect"}, {"contactname", "news"}}, Outcome::Empty, {}},
        {{{"action", "channelConnect"}}, Outcome::Waiting, {}},
        {{{"action", "channelDisconnect"}, {"contactname", "news"}}, Outcome::Empty, {}},
        {{{"action", "channelDisconnect"}, {"contactname", ""}}, Outcome::Waiting, {}},
        {{{"action", "serverSleep"}}, Outcome::Empty, {}},
        {{{"action", "serverSleep"}}, Outcome::Empty, {}},
        {{{"action", "serverWake"}}, Outcome::Empty, {}},
        {{{"action", "serverWake"}}, Outcome::Waiting, {}},
        {{{"action", "sendAlert"}, {"contactname", "bob"}, {"message", "hi"}}, Outcome::Empty, {}},
        {{{"action", "sendAlert"}}, Outcome::Waiting, {}},
        {{{"action", "replayLastMessage"}}, Outcome::Empty, {}},
        {{{"action", "needProfilePicture"}, {"contactname", "me"}}, Outcome::Dictionary, {"needProfilePicture"}},
        {{{"action", "getContacts"}}, Outcome::Dictionary, {"activeAccountMesh", "contactsList"}},
        {{{"action", "getChannels"}}, Outcome::Dictionary, {"activeAccountMesh", "channelsList"}},
        {{{"action", "getHistory"}, {"contactname", "bob"}}, Outcome::Dictionary, {"activeAccountMesh", "historyList"}},
        {{{"action", "getImageMessage"}, {"guid", "G1"}}, Outcome::Dictionary, {"getImageMessage"}},
        {{{"action", "getActiveAccount"}}, Outcome::Waiting, {}},
        {{{"action", "GetRecents"}}, Outcome::Waiting, {}},
        {{{"contactname", "bob"}}, Outcome::Waiting, {}},
    };
    for (const auto& c : cases) {
        const auto answer = send(c.request);
        EXPECT_EQ(answer->outcome(), c.outcome) << c.request.dump();
        for (const char* key : c.keys) EXPECT_TRUE(answer->dictionary().contains(key)) << c.request.dump() << " " << key;
        // With each listed key present, an equal size proves that the reply holds no further keys,
        // so a new field in a reply has to be added to the table as well.
        if (c.outcome == Outcome::Dictionary) {
            EXPECT_EQ(answer->dictionary().size(), c.keys.size()) << c.request.dump();
        }
    }
    // Moves past the reply timeout while several requests above are still unanswered, then checks
    // that an unknown action is again left waiting.
    kit::Clock::advance(kit::FakeWatch::kReplyTimeoutSeconds + 1);
    EXPECT_EQ(send({{"action", "nothing"}})->outcome(), Outcome::Waiting);
}

TEST_F(WatchKitManagerTest, RequestsReachTheHubAsCommands) {
    send({{"action", "channelConnect"}, {"contactname", "news"}});
    send({{"action", "channelDisconnect"}, {"contactname", "news"}});
    send({{"action", "replayLastMessage"}});
    // Waiting for the three commands also shows that the command thread is running, which the
    // sign-in below relies on.
    EXPECT_EQ(commandsWhenThere(3), (std::vector<std::string>{"22:news", "23:news", "27:"}));
    // Once the command thread has set itself up, which starts signed out.
    hub_->setBackground(true);
    hub_->setSignedIn(true);
    send({{"action", "serverSleep"}});
    send({{"action", "serverWake"}});
    send({{"action", "setOnlineStatus"}, {"status", 0}});
    // The list goes on from the first three commands. 25 comes from the wake and 1 from setting
    // status 0. The sleep's own 26, which the next test waits for, is absent because the wake
    // arrived before it was due.
    const std::vector<std::string> expected = {"22:news", "23:news", "27:", "25:", "1:"};
    EXPECT_EQ(commandsWhenThere(expected.size()), expected);
    EXPECT_FALSE(hub_->watchKitSleepPending()) << "the wake dropped the sleep";
    EXPECT_EQ(manager_->sleepWakeState(), 2);
}

// Being in the background and signed in is set up first, as in the test before. The sleep is then
// held as pending on the hub rather than sent at once.
TEST_F(WatchKitManagerTest, AServerSleepIsSentTenSecondsLaterUnlessAWakeComesFirst) {
    hub_->setBackground(true);
    hub_->setSignedIn(true);
    send({{"action", "serverSleep"}});
    EXPECT_TRUE(hub_->watchKitSleepPending());
    kit::Clock::advance(9);
    ASSERT_TRUE(test::untilOtherThreadsIdle());  // a sleep sent too early has come by then
    EXPECT_TRUE(commands_->values().empty());
    // 9 and 1.5 make 10.5 seconds, just past the ten second delay, so the held sleep now goes out
    // as command 26 and the state turns to 1, where a wake leaves 2.
    kit::Clock::advance(1.5);
    EXPECT_EQ(commandsWhenThere(1), std::vector<std::string>{"26:"});
    EXPECT_EQ(manager_->sleepWakeState(), 1);
}

// A press with nothing selected gets no reply, leaves the input up and sounds one error on the
// push-to-talk hub. The settling between request and check lets the controller finish its work
// before its state is read.
TEST_F(WatchKitManagerTest, TheButtonMovesTheInputWithOrWithoutASelectedContact) {
    EXPECT_EQ(send({{"action", "setButtonState"}, {"state", 1}})->outcome(), Outcome::Waiting) << "no contact selected";
    test::settlePtt();
    EXPECT_FALSE(PTTController::instance().inputPttDown()) << "a press without a selection is refused";
    EXPECT_EQ(pttHub_->calls(), std::vector<std::string>{"error"});

    hub_->setActiveContact(bob_);
    // State 7 presses the button just as 1 does, and 0 releases it. The reply describes the
    // selected contact: bob is online, hence status 1, and a user, hence type 0.
    const auto pressed = ask({{"action", "setButtonState"}, {"state", 7}});
    EXPECT_EQ(pressed, (json{{"contactname", "bob"}, {"contactDisplayName", bob_->displayName()}, {"status", 1},
                             {"type", 0}, {"activeAccountMesh", 0}}));
    test::settlePtt();
    EXPECT_TRUE(PTTController::instance().inputPttDown());
    ask({{"action", "setButtonState"}, {"state", 0}});
    test::settlePtt();
    EXPECT_FALSE(PTTController::instance().inputPttDown());
}

// While signed out the answer comes from the account's stored last contact, so bob is reported
// although nothing is selected on the hub. After signing in, the hub's own selection takes over.
TEST_F(WatchKitManagerTest, TheActiveContactIsTheSelectionWhenSignedInElseTheAccountsLast) {
    EXPECT_EQ(send({{"action", "getActiveContact"}})->outcome(), Outcome::Waiting) << "nothing selected yet";
    AccountManager::setLastContact("bob", ContactTypeUser);
    hub_->getMessageManager()->setHasLastMessage(true);
    const auto last = ask({{"action", "getActiveContact"}});
    EXPECT_EQ(last["contactname"], "bob");
    EXPECT_EQ(last["repeatLastMessage"], true);
    EXPECT_FALSE(last.contains("onlineCount")) << "a user";

    hub_->setSignedIn(true);
    news_->setOnlineCount(4);
    news_->setPasswordProtected(true);
    hub_->setActiveContact(news_);
    const auto selected = ask({{"action", "getActiveContact"}});
    EXPECT_EQ(selected["contactname"], "news");
    EXPECT_EQ(selected["onlineCount"], 4);
    // The flag travels as the number 1. In nlohmann json true and 1 are not equal, so a change to
    // a boolean would fail here, while repeatLastMessage above is a real boolean.
    EXPECT_EQ(selected["passwordProtected"], 1);
}

// Three lists, two limits: recents stop at 20, channels and contacts at 50. Cutting a list is
// logged, and a list within its limit logs nothing.
TEST_F(WatchKitManagerTest, RecentsChannelsAndContactsAreCutToTheirLimits) {
    // The oldest activity first, a minute apart: recent0 is the newest.
    for (int i = 29; i >= 0; --i) {
        const auto user = User::initWithName("recent" + std::to_string(i));
        hub_->getContactList()->add(user);
        Recents::addEntry(user, "", true, "", "", "", false);
        kit::Clock::advance(60);
    }
    for (int i = 0; i < 60; ++i) hub_->getContactList()->add(Channel::initWithName("channel" + std::to_string(i)));
    kit::log::Capture capture;
    const auto recents = unarchived(ask({{"action", "getRecents"}}), "recentsList");
    // Of the thirty entries the newest twenty stay, recent0 to recent19. recent20 to recent29 were
    // added first and are the ones cut.
    ASSERT_EQ(recents.size(), 20u);
    EXPECT_EQ(recents[0]["contactname"], "recent0") << "newest first";
    EXPECT_EQ(recents[19]["contactname"], "recent19");
    EXPECT_TRUE(recents[0].contains("detail"));
    EXPECT_TRUE(capture.contains("[WKM]: getRecents, limiting to 20 entries"));

    const auto channels = unarchived(ask({{"action", "getChannels"}}), "channelsList");
    // Sixty channels and news make 61, of which 50 are sent.
    ASSERT_EQ(channels.size(), 50u);
    EXPECT_TRUE(capture.contains("[WKM]: getChannels, limiting to 50 entries"));
    for (const auto& record : channels) EXPECT_EQ(record["type"], 1);

    const auto contacts = unarchived(ask({{"action", "getContacts"}}), "contactsList");
    // Thirty recents and bob make 31. The channels are not counted among the contacts, so the list
    // stays under 50 and no cut is logged.
    ASSERT_EQ(contacts.size(), 31u);
    EXPECT_FALSE(capture.contains("getContacts, limiting"));
}

TEST_F(WatchKitManagerTest, ARecentsDetailCountsTheRowsAgeOnTheDeviceClock) {
    // Dated by a server clock a minute and a half ahead, the row is a minute old on the device's.
    const test::ServerClockAhead ahead(90);
    Recents::addEntry(bob_, "", true, "", "", "", false);
    kit::Clock::advance(60);
    const auto recents = unarchived(ask({{"action", "getRecents"}}), "recentsList");
    ASSERT_FALSE(recents.empty());
    EXPECT_EQ(recents[0]["contactname"], "bob");
    // The row's date is 90 seconds ahead of the device clock when it is added, and 60 seconds then
    // pass. Taking that date straight from the device's time would give an age of minus 30
    // seconds, so the offset has to be removed first to arrive at 60.
    EXPECT_EQ(recents[0]["detail"], SystemHelper::timeDifference(kit::Clock::now() - 60));
}

// Busy and away people are sorted among the online ones. Contacts not yet authorized come after
// the offline ones, although their status is offline too.
TEST_F(WatchKitManagerTest, ContactsComeOnlineThenStandbyThenOfflineThenAwaitingEachByName) {
    struct Person {
        const char* name;
        int status;
        bool authorized;
    };
    const Person people[] = {{"zed", ContactStatusBusy, true},      {"amy", ContactStatusStandby, true},
                             {"cat", ContactStatusOffline, false},  {"ann", ContactStatusOffline, true},
                             {"dan", ContactStatusAway, true},      {"abe", ContactStatusOffline, false}};
    for (const auto& person : people) {
        const auto user = User::initWithName(person.name);
        user->setStatus(person.status);
        user->setAuthorized(person.authorized);
        hub_->getContactList()->add(user);
    }
    // The numbers start at 100 so that the names have equal length and sort by letter in the same
    // order as by number.
    for (int i = 0; i < 60; ++i) {
        const auto user = User::initWithName("x" + std::to_string(100 + i));
        user->setStatus(ContactStatusOffline);
        hub_->getContactList()->add(user);
    }
    kit::log::Capture capture;
    const auto contacts = unarchived(ask({{"action", "getContacts"}}), "contactsList");
    ASSERT_EQ(contacts.size(), 50u);
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) names.push_back(contacts[i]["contactname"]);
    // bob, dan and zed are online in some form, amy is on standby, and ann opens the offline
    // group, followed by the x names. cat and abe await authorization and would come after x159,
    // so the cut removes them.
    EXPECT_EQ(names, (std::vector<std::string>{"bob", "dan", "zed", "amy", "ann", "x100"}));
    // x100 sits at index 5, so index 49 holds the name 44 further on, x144. The full list would
    // have 67 entries: bob, the six people and the sixty x names.
    EXPECT_EQ(contacts[49]["contactname"], "x144");
    EXPECT_TRUE(capture.contains("[WKM]: getContacts, limiting to 50 entries"));
    for (const auto& record : contacts) EXPECT_EQ(record.size(), 4u);
}

// The description loses its surrounding blanks and line break on the way to the watch. A group
// channel is listed with the channels, which makes two. The order is not part of this test, so
// news is searched for by name.
TEST_F(WatchKitManagerTest, ChannelRecordsTellTheirDetailAndPassword) {
    news_->setChannelDescription("  Daily news\n");
    news_->setPasswordProtected(true);
    hub_->getContactList()->add(GroupChannel::initWithName("team"));
    const auto channels = unarchived(ask({{"action", "getChannels"}}), "channelsList");
    ASSERT_EQ(channels.size(), 2u);
    const auto news = std::find_if(channels.begin(), channels.end(), [](const json& r) { return r["contactname"] == "news"; });
    ASSERT_NE(news, channels.end());
    EXPECT_EQ((*news)["detail"], "Daily news");
    EXPECT_EQ((*news)["passwordProtected"], 1);
}

// A history whose contents and loading state the tests set by hand, and which notes each read. The
// entries list here is separate from the item table inherited from History, which the picture
// message test fills instead.
class FakeHistory : public History {
public:
    bool setMessageHistoryItemRead(const std::shared_ptr<HistoryItem>&, bool) override { return false; }
    bool isLoading() const override { return loading; }
    // Hands out the entries in reverse, newest first. The count asked for is noted but not
    // applied, so the result is as long as entries. With audio, alert, media and picture stored,
    // the snapshot starts with the picture, and the manager has to turn it round again to send the
    // audio first.
    std::shared_ptr<HistorySnapshot> getMessages(const std::shared_ptr<Contact>& contact, int count) override {
        asked.push_back({contact->name().value_or(""), count});
        auto newestFirst = std::make_shared<Queue<std::shared_ptr<HistoryItem>>>();
        newestFirst->setQueue({entries.rbegin(), entries.rend()});
        return std::make_shared<HistorySnapshot>(static_cast<int32_t>(entries.size()), std::move(newestFirst));
    }
    bool loading = false;
    std::vector<std::shared_ptr<HistoryItem>> entries;  // oldest first
    std::vector<std::pair<std::string, int>> asked;
};

// History reaches the watch only when it is switched on in the configuration, a store is set, the
// store has finished loading and the contact is known. Each of these is missing once here, and
// each time the list comes back empty.
TEST_F(WatchKitManagerTest, HistoryRecordsGoOldestToNewestFromTheNewestTwenty) {
    const auto history = std::make_shared<FakeHistory>();
    for (int32_t kind : {HistoryItemKindAudioIn, HistoryItemKindAlert}) {
        auto item = std::make_shared<HistoryItem>();
        item->setType(kind);
        history->entries.push_back(item);
    }
    history->entries.push_back(HistoryItemMedia::initWithMediaId("", "bob"));
    const auto picture = std::make_shared<HistoryItemMedia>();
    picture->setImageMessage(std::make_shared<ImageMessage>("G7"));
    history->entries.push_back(picture);
    const json request = {{"action", "getHistory"}, {"contactname", "bob"}};
    const auto switchHistory = [](bool on) { (*TovikConfig::get()->getConfig())["history"] = on; };
    {
        kit::log::Capture capture;
        // The same empty reply has two causes, told apart by the log: with history off the absent
        // store is expected and stays unmentioned, with history on it is reported.
        EXPECT_TRUE(unarchived(ask(request), "historyList").empty()) << "no history store";
        EXPECT_FALSE(capture.contains("[WKM] shouldn't happen")) << "history is off";
        switchHistory(true);
        EXPECT_TRUE(unarchived(ask(request), "historyList").empty());
        EXPECT_TRUE(capture.contains("[WKM] shouldn't happen")) << "on, signed out, and no store";
    }
    hub_->setHistory(history);
    switchHistory(false);
    EXPECT_TRUE(unarchived(ask(request), "historyList").empty()) << "the store stays unread while history is off";
    EXPECT_TRUE(history->asked.empty());
    switchHistory(true);
    const auto records = unarchived(ask(request), "historyList");
    ASSERT_EQ(records.size(), 4u);
    // The records follow the order of entries, oldest first, so the audio item leads and the
    // picture comes last.
    EXPECT_EQ(records[0]["type"], HistoryItemKindAudioIn);
    EXPECT_EQ(records[1]["type"], HistoryItemKindAlert);
    EXPECT_EQ(records[3]["type"], HistoryItemKindImage);
    EXPECT_EQ(records[3]["guid"], "G7") << "a picture names its message";
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(records[i].contains("guid")) << i;
    EXPECT_EQ(records[0]["contactname"], "bob");
    EXPECT_EQ(records[0]["direction"], 0);
    for (const char* key : {"contactDisplayName", "title", "description", "timeString"}) {
        EXPECT_TRUE(records[0].contains(key)) << key;
    }
    // One read, for bob and twenty messages. The request made while history was off left no trace
    // in this list.
    EXPECT_EQ(history->asked, (std::vector<std::pair<std::string, int>>{{"bob", 20}}));

    // Loading stays on for the rest of the test. The unknown contact is still reported in the log
    // under that condition.
    history->loading = true;
    EXPECT_TRUE(unarchived(ask(request), "historyList").empty());
    kit::log::Capture capture;
    EXPECT_TRUE(unarchived(ask({{"action", "getHistory"}, {"contactname", "nobody"}}), "historyList").empty());
    EXPECT_TRUE(capture.contains("[WKM] getHistory - Missing contact!!"));
}

// Follows bob's picture through three stages: nothing cached, the thumbnail alone, and the full
// picture once it has been downloaded. After that come the settings that leave the picture out and
// the sizes a request may ask for.
TEST_F(WatchKitManagerTest, PicturesFollowTheCacheTheThumbnailAndTheEdition) {
    // The full picture's server answers once the test lets it.
    test::LocalHttpServer server;
    const auto png = kit::Image::filled({200, 100}, kit::Color::whiteColor())->pngData();
    server.server().Get("/bob.png", [&](const httplib::Request&, httplib::Response& response) {
        // Holding the answer back keeps the full picture out of the cache until the release below.
        // Otherwise the thumbnail stage could be over before it is checked.
        server.held().hold();
        response.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    const auto profile = UserProfile::initWithContactName("bob");
    profile->setPictureUrl(server.url("/bob.png?ts=1234"));
    profile->setPictureThumbnailUrl(server.url("/bob_tn.png"));
    Tovik::getProfileList()->addProfile(profile, false);
    const json request = {{"action", "getContactDetails"}, {"contactname", "bob"}, {"type", 0}};
    const auto details = [&] { return unarchived(ask(request), "getContactDetails"); };

    hub_->start();  // the download starts from the client queue, which the command thread makes
    EXPECT_FALSE(details().contains("image")) << "nothing cached";
    const auto& cache = Pixstash::sharedImageCache();
    // Stored under the thumbnail's address, which is the key the manager falls back on while the
    // full picture is not there. Its 40 pixel side differs from the expected one, so the size
    // check below shows a real resize.
    cache->storeImage(kit::Image::filled({40, 40}, kit::Color::blackColor()), profile->pictureThumbnailUrl());
    auto record = details();
    ASSERT_TRUE(record.contains("image"));
    EXPECT_EQ(record["saveInCache"], false) << "the thumbnail stands in while the picture downloads";
    const auto thumbnail = kit::Image::decode(record["image"].get_binary());
    ASSERT_NE(thumbnail, nullptr);
    // Contact pictures are sent 34 points high and wide, and the pixel count follows the screen
    // scale: 68 pixels at a scale of 2.
    EXPECT_EQ(thumbnail->pixelWidth(), 34 * kit::Screen::scale());

    server.held().release();
    ASSERT_TRUE(test::eventually([&] { return cache->imageFromKey(profile->pictureUrl()) != nullptr; }))
        << "the download lands in the cache";
    record = details();
    // The flag turns true with the full picture. For the thumbnail it was false, as that is soon
    // to be replaced.
    EXPECT_EQ(record["saveInCache"], true);
    EXPECT_EQ(kit::Image::decode(record["image"].get_binary())->pixelHeight(), 34 * kit::Screen::scale());
    EXPECT_FALSE(unarchived(ask({{"action", "getContactDetails"}, {"contactname", "bob"}, {"type", 0},
                                 {"needProfilePicture", false}}),
                            "getContactDetails")
                     .contains("image"));

    // The edition is a static setting shared by the whole process, so it is put back at once. The
    // requests that follow expect pictures again.
    Version::setMesh(true);
    EXPECT_FALSE(details().contains("image")) << "the enterprise edition sends no pictures";
    Version::setMesh(false);

    const auto account = unarchived(
        ask({{"action", "needProfilePicture"}, {"contactname", "bob"}, {"size", 60}}), "needProfilePicture");
    EXPECT_EQ(account["contactname"], "bob");
    EXPECT_EQ(account["timeString"], Profile::stringTimeIntervalUrl(profile->pictureUrl()));
    EXPECT_EQ(kit::Image::decode(account["image"].get_binary())->pixelWidth(), 60 * kit::Screen::scale());
    // A size that is too large, negative, below one or not a number is not refused. The picture
    // then comes at the default of 86 points.
    for (const json& size : {json(1e9), json(-5), json(0.5), json("big")}) {
        const auto defaulted = unarchived(
            ask({{"action", "needProfilePicture"}, {"contactname", "bob"}, {"size", size}}), "needProfilePicture");
        EXPECT_EQ(kit::Image::decode(defaulted["image"].get_binary())->pixelWidth(), 86 * kit::Screen::scale())
            << size.dump();
    }

    kit::log::Capture capture;
    // Without a contact name the record still comes, with the word username in place of the name
    // and no picture, and the missing profile is logged. Contact details for an unknown name give
    // an empty object instead.
    EXPECT_EQ(unarchived(ask({{"action", "needProfilePicture"}}), "needProfilePicture"),
              (json{{"contactname", "username"}, {"networkName", ""}}));
    EXPECT_TRUE(capture.contains("[WKM] Missing profile for"));
    EXPECT_EQ(unarchived(ask({{"action", "getContactDetails"}, {"contactname", "nobody"}, {"type", 0}}),
                         "getContactDetails"),
              json::object());
}

// The same five messages are asked for by the watch and then pushed to it, and both ways must name
// the same sender and channel. The second half checks the size of the picture itself.
TEST_F(WatchKitManagerTest, PictureMessagesNameTheirSenderAndChannelAndComeCroppedUnderTenThousandBytes) {
    const auto history = std::make_shared<FakeHistory>();
    hub_->setHistory(history);
    bob_->setFullName("Bob B.");
    struct Case {
        const char* guid;
        int32_t direction;
        const char* contact;
        const char* author;  // in a channel
        std::string sender, channel;
    };
    const std::string you = SystemHelper::localize("label_you");
    // An incoming message shows the full name if its sender is in the contact list. carl is not
    // listed, so his plain name is used, while BOB finds bob despite the capitals. Outgoing
    // messages show the localized word for you. The channel stays empty for messages between
    // users.
    const Case cases[] = {
        {"in-user", ImageMessage::Incoming, "bob", "", "Bob B.", ""},
        {"in-channel", ImageMessage::Incoming, "news", "carl", "carl", "news"},
        {"in-channel-listed", ImageMessage::Incoming, "news", "BOB", "Bob B.", "news"},
        {"out-user", ImageMessage::Outgoing, "bob", "", you, ""},
        {"out-channel", ImageMessage::Outgoing, "news", "me", you, "news"},
    };
    std::vector<std::shared_ptr<ImageMessage>> messages;
    for (const auto& c : cases) {
        auto message = std::make_shared<ImageMessage>(c.guid);
        message->setDirection(c.direction);
        message->setContactName(c.contact);
        if (*c.author) message->setAuthor(ChannelUser::initWithName(c.author));
        auto entry = std::make_shared<HistoryItemMedia>();
        entry->setImageMessage(message);
        // Put into the inherited item table, where the manager finds a message by its guid. The
        // fake's own entries list is not used in this test.
        history->History::items().add(entry);
        messages.push_back(message);
    }
    for (const auto& c : cases) {
        const json request = {{"action", "getImageMessage"}, {"guid", c.guid}, {"detailsOnly", true}};
        // detailsOnly leaves the picture out, and comparing whole objects also proves that nothing
        // beyond these three fields is sent.
        EXPECT_EQ(unarchived(ask(request), "getImageMessage"),
                  (json{{"guid", c.guid}, {"contactname", c.sender}, {"channelName", c.channel}}))
            << c.guid;
    }
    for (const auto& message : messages) manager_->notifyWatchImage(message);
    const auto pushes = fetchPushes();
    // One push for each message, in the order they were notified. The loop below pairs pushes and
    // cases by index, so a different count has to end the test here.
    ASSERT_EQ(pushes.size(), std::size(cases));
    for (std::size_t i = 0; i < pushes.size(); ++i) {
        EXPECT_EQ(pushes[i]["action"], "getImageMessage");
        EXPECT_EQ(pushes[i]["guid"], cases[i].guid);
        EXPECT_EQ(pushes[i]["contactname"], cases[i].sender) << cases[i].guid;
        EXPECT_EQ(pushes[i]["channelName"], cases[i].channel) << cases[i].guid;
    }

    // A noisy picture, whose JPEG at any quality is far longer than the watch takes.
    Pixstash::sharedImageCache()->storeImage(test::noise(600), *messages[0]->getImagePath());
    // No size and an oversized one both mean 272 pixels, and 100 is taken as asked. The side is
    // checked as an upper bound, because a picture this noisy may have to shrink further to fit
    // into 10000 bytes.
    for (const auto& [size, side] : {std::pair<json, int>{json(), 272}, {json(100), 100}, {json(1e6), 272}}) {
        json request = {{"action", "getImageMessage"}, {"guid", "in-user"}};
        if (!size.is_null()) request["size"] = size;
        const auto record = unarchived(ask(request), "getImageMessage");
        ASSERT_TRUE(record.contains("image")) << size.dump();
        const auto& jpeg = record["image"].get_binary();
        EXPECT_LE(jpeg.size(), 10000u) << size.dump();
        const auto decoded = kit::Image::decode(jpeg);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->pixelWidth(), decoded->pixelHeight()) << "a square";
        EXPECT_LE(decoded->pixelWidth(), side) << size.dump();
    }
    kit::log::Capture capture;
    EXPECT_FALSE(unarchived(ask({{"action", "getImageMessage"}, {"guid", "out-user"}}), "getImageMessage")
                     .contains("image"))
        << "no picture file";
    EXPECT_TRUE(capture.contains("[WKM] getImageMessage - failed to create image"));
    // An unknown guid is answered with the guid alone, so the watch can still match the reply to
    // its request.
    EXPECT_EQ(unarchived(ask({{"action", "getImageMessage"}, {"guid", "unknown"}}), "getImageMessage"),
              (json{{"guid", "unknown"}}));
    hub_->setHistory(nullptr);
}

TEST_F(WatchKitManagerTest, PushesCarryTheirSequenceFromZeroAndComeOutOldestFirst) {
    manager_->notifyWatchToast("one");
    kit::Clock::advance(1);
    manager_->notifyWatchCallAlert("ring", "bob");
    // An array is dropped whole: it raises no notification, is not queued and uses up no number,
    // so the next push after "bob" is numbered 2.
    manager_->notifyWatch(json::array({1}));  // not a dictionary
    EXPECT_EQ(watch_->notifications(), (std::vector<std::string>{"Tovik-Darwin", "Tovik-Darwin"}));

    const auto pushes = fetchPushes();
    ASSERT_EQ(pushes.size(), 2u);
    EXPECT_EQ(pushes[0], (json{{"action", "toastMessage"}, {"message", "one"}, {"ts", 5000.0}, {"DarwinCount", 0}}));
    EXPECT_EQ(pushes[1], (json{{"action", "callAlertMessage"}, {"message", "ring"}, {"title", "bob"},
                               {"ts", 5001.0}, {"DarwinCount", 1}}));
    kit::log::Capture capture;
    // The queue was emptied by the fetch above, so the reply is empty and the log says there is no
    // data.
    EXPECT_EQ(send({{"action", "readLastDarwinNotify"}})->outcome(), Outcome::Empty);
    EXPECT_TRUE(capture.contains("[WKM] handleWatchKitExtensionRequest wkReadLastDarwinNotify NO DATA"));

    hub_->setActiveContact(bob_);
    manager_->notifyWatchActiveContactChange();
    const auto selected = fetchPushes();
    // Selecting bob already pushes once and the direct call pushes again, numbered 2 and 3.
    // Fetching therefore empties the queue without starting the count again.
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[1]["contactDisplayName"], bob_->displayName());
    EXPECT_EQ(selected[1]["activeAccountMesh"], 0);
    EXPECT_EQ(selected[1]["DarwinCount"], 3);
}

// Pruning is tied to sending: a push first checks whether more than fifteen seconds have gone by
// since the last pruning, and only then drops what is too old.
TEST_F(WatchKitManagerTest, OldPushesArePrunedOnlyByAPushMoreThanFifteenSecondsAfterThePreviousPruning) {
    manager_->notifyWatchToast("a");  // prunes (nothing), the last pruning is now
    kit::Clock::advance(10);
    manager_->notifyWatchToast("b");
    kit::Clock::advance(10);
    EXPECT_EQ(manager_->queuedPushes().size(), 2u) << "nothing prunes without a push";
    manager_->notifyWatchToast("c");  // 20 s after the pruning: "a" is 20 s old, "b" 10 s
    auto left = manager_->queuedPushes();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0]["message"], "b");
    kit::Clock::advance(14);
    manager_->notifyWatchToast("d");  // 14 s after the pruning: none
    // At this point "b" is 24 seconds old and still stays, since the last pruning was 14 seconds
    // ago. Its age alone does not remove it.
    EXPECT_EQ(manager_->queuedPushes().size(), 3u);
}

// 59 seconds after the request the watch still counts as active, at 61 no longer. Before the first
// request it is inactive.
TEST_F(WatchKitManagerTest, TheWatchCountsAsActiveForSixtySecondsAfterARequest) {
    EXPECT_FALSE(manager_->isActive());
    send({{"action", "wakeUp"}});
    kit::Clock::advance(59);
    EXPECT_TRUE(manager_->isActive());
    kit::Clock::advance(2);
    EXPECT_FALSE(manager_->isActive());
}

TEST_F(WatchKitManagerTest, OnlineStatusChangesFromTheWatch) {
    struct Case {
        int status;
        int hubStatus;
        int accountStatus;
        bool solo;
        int signIns;
    };
    // Status 7 asks for solo mode: it is stored as 1 with the solo flag set. Status 5 is invalid,
    // so the old status stays, yet solo mode ends and a sign-in is still started. Status 0 sets
    // the account to 0 and the hub to 1, and starts no sign-in.
    const Case cases[] = {{7, 1, 1, true, 1}, {2, 2, 2, false, 1}, {1, 1, 1, false, 1}, {5, 1, 3, false, 1}, {0, 1, 0, false, 0}};
    AccountManager::setLastContact("bob", ContactTypeUser);
    for (const auto& c : cases) {
        // The starting status differs from the wanted one, so a change can be seen. For the
        // invalid 5 it is 3, which must still be there afterwards. Solo mode starts on so that
        // switching it off shows too.
        hub_->setOnlineStatus(c.status == 5 ? 3 : 4);
        account_->setOnlineStatus(c.status == 5 ? 3 : 4);
        account_->setSoloMode(true);
        int signIns = 0;
        TovikAppDelegate::sharedInstance().setAutoSignIn([&] { ++signIns; });
        kit::log::Capture capture;
        EXPECT_EQ(send({{"action", "setOnlineStatus"}, {"status", c.status}})->outcome(), Outcome::Empty);
        EXPECT_EQ(hub_->getOnlineStatus(), c.status == 5 ? 3 : c.hubStatus) << c.status;
        EXPECT_EQ(account_->onlineStatus(), c.accountStatus) << c.status;
        EXPECT_EQ(account_->soloMode(), c.solo) << c.status;
        EXPECT_EQ(signIns, c.signIns) << c.status;
        EXPECT_EQ(capture.contains("[LNC] invalid status"), c.status == 5);
        if (c.status != 0) {
            EXPECT_EQ(hub_->solo(), c.solo) << c.status;
        }
        // The watch is told 7 while solo mode is on, though the account itself stores 1.
        EXPECT_EQ(ask({{"action", "onlineStatus"}})["onlineStatus"], c.solo ? 7 : c.accountStatus) << c.status;
    }
    EXPECT_EQ(hub_->activeContact(), bob_) << "solo mode selects the last contact";
}

// An outgoing message that is still connecting, or one that records; none for neither.
TEST_F(WatchKitManagerTest, MessageStatesFollowTheInputTheEngineAndTheSelection) {
    hub_->setActiveContact(bob_);
    // Selecting bob has queued a push, which would be counted in the first round if it were not
    // taken out here.
    fetchPushes();
    const auto& engine = hub_->getMessageManager();
    struct Case {
        bool down, connecting, sending;
        std::shared_ptr<Contact> incoming;
        int state;
    };
    // While the button is down, a connecting message gives 4 and a recording one 3. With the
    // button up the same outgoing message counts for nothing and gives 1. An incoming message
    // gives 2 if it comes from the selected contact, but one from news while bob is selected
    // leaves the state at 1.
    const Case cases[] = {
        {true, true, false, nullptr, 4}, {true, false, true, nullptr, 3}, {false, true, true, nullptr, 1},
        {false, false, false, bob_, 2},  {true, false, false, news_, 1},  {false, false, false, nullptr, 1},
    };
    for (const auto& c : cases) {
        if (c.down) {
            PTTController::instance().pttDown("test", nullptr);
        } else {
            PTTController::instance().pttUp("test", nullptr);
        }
        // The press or release has to be through before the state is reported, since the push
        // carries the button as well as the state.
        test::settlePtt();
        engine->setOutContext(test::outgoingContext(c.connecting, c.sending));
        engine->setIncoming(c.incoming);
        manager_->onMessageStateChanged();
        const auto pushes = fetchPushes();
        ASSERT_EQ(pushes.size(), 1u);
        EXPECT_EQ(pushes[0]["action"], "messageStateChange");
        EXPECT_EQ(pushes[0]["state"], c.state);
        EXPECT_EQ(pushes[0]["TalkButtonPressed"], c.down);
        EXPECT_EQ(pushes[0]["contactname"], "bob");
        EXPECT_EQ(pushes[0]["repeatLastMessage"], false);
    }
}

// These words are shared with the watch, so they must match letter for letter. getActiveAcount is
// spelled with a single c on purpose of matching: the spelling with two is left waiting in the
// table of actions above.
TEST(WatchKitHelper, TheVocabularyKeepsItsWords) {
    EXPECT_STREQ(WatchKitHelper::wkGetActiveAccount(), "getActiveAcount");
    EXPECT_STREQ(WatchKitHelper::wkDarwinNotificationName(), "Tovik-Darwin");
    EXPECT_STREQ(WatchKitHelper::wkContactName(), "contactname");
    EXPECT_STREQ(WatchKitHelper::wkTalkButtonPressed(), "TalkButtonPressed");
}

}  // namespace
}  // namespace tovik
