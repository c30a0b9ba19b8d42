// Text alerts and locations sent to a user of the test network, and channel alert
// levels kept by the supernode: the delegate's result, the entry's status and
// what waits for a retry.
#include <gtest/gtest.h>

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "history/History.h"
#include "history/HistoryEvents.h"
#include "history/HistoryItemAlert.h"
#include "history/HistoryItemLocation.h"
#include "config/TovikConfig.h"
#include "foundation/SystemHelper.h"
#include "hub/requests/PeerNetwork.h"
#include "support/Recorder.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/NoticeEvents.h"
#include "kit/runloop/RunLoop.h"
#include "testnet/AlertCommands.h"
#include "testnet/Supernode.h"

namespace tovik {
namespace {

using nlohmann::json;

// What the screen heard: +1 success, -1 failure, per report.
class Heard : public HistoryCallAlertEventsDelegate, public HistoryLocationEventsDelegate {
public:
    // A report is reduced to its sign and the other arguments are dropped. Tests compare the whole
    // vector, so expecting {1} also fails when a second report has come in.
    void onSendAlertSucceeded(const std::shared_ptr<HistoryCallAlertEvents>&, int32_t, bool) override { add(1); }
    void onSendAlertFailed(const std::shared_ptr<HistoryCallAlertEvents>&, bool, bool) override { add(-1); }
    void onSendLocationSucceeded(const std::shared_ptr<HistoryLocationEvents>&) override { add(1); }
    void onSendLocationFailed(const std::shared_ptr<HistoryLocationEvents>&) override { add(-1); }
    std::vector<int> reports() const {
        std::lock_guard lock(mutex);
        return values;
    }

private:
    // Both add() and reports() take the lock, because a test polls reports() while callbacks may
    // still be pushing from another thread.
    void add(int v) {
        std::lock_guard lock(mutex);
        values.push_back(v);
    }
    mutable std::mutex mutex;
    std::vector<int> values;
};

// Keeps each event in order of arrival; toasts() picks out one kind by its dynamic type. The log
// grows across the cases of a test, so a test that loops notes the count beforehand and looks only
// at what came after it.
class Events : public EventListener {
public:
    void onEvent(const std::shared_ptr<const Event>& event) override { events.add(event); }
    std::vector<std::shared_ptr<const ToastEvent>> toasts() const {
        std::vector<std::shared_ptr<const ToastEvent>> found;
        for (const auto& event : events.values())
            if (auto toast = std::dynamic_pointer_cast<const ToastEvent>(event)) found.push_back(toast);
        return found;
    }
    test::Recorder<std::shared_ptr<const Event>> events;
};

// Both event objects report to the same Heard, so a test sees one stream of results whether it
// sent an alert or a location. The store is opened here but reaches the client only through
// setHistory(), which is how a test chooses to run with or without a history.
class OutgoingAlertsTest : public testing::PeerNetworkTest {
protected:
    void SetUp() override {
        PeerNetworkTest::SetUp();
        client_->makeClientQueue();
        alertEvents->setDelegate(heard);
        locationEvents->setDelegate(heard);
    }
    // The client lets go of the history before the base class takes its own part down. The store
    // itself is a member and lives on until the fixture is destroyed.
    void TearDown() override {
        client_->setHistory(nullptr);
        PeerNetworkTest::TearDown();
    }
    // The user bob at a peer answering the body, with or without a history, online or not.
    std::shared_ptr<User> bobAnswering(const json& reply, bool history, bool online, int features = 0x8) {
        auto at = add<testnet::ContactPeer>("bob");
        at->setReplyBody(reply);
        peer_ = at;
        auto bob = userAt({at});
        // The flags decide the outcome of a send. With the default 0x8 an accepted alert ends as
        // Delivered and a location is sent; with 0x1 the alert ends as Sent; with 0 a location
        // fails without a request.
        bob->setFeatureFlags(features);
        client_->getContactList()->add(bob);
        // A false value leaves the client's present history in place and does not remove it. A
        // test that goes through several cases has to clear it first, as EachOutcomeOfAUserAlert
        // does.
        if (history) client_->setHistory(store);
        client_->setSignedIn(online);
        return bob;
    }
    // The one entry once the store's pump has listed it.
    std::shared_ptr<HistoryItem> onlyEntry() {
        // Null stands for "none" as well as for "more than one", so a caller's null check covers
        // both. The entry is assigned anew on each poll, and the result of the wait can be ignored
        // because the pointer already tells it. Polling ends at the first moment exactly one entry
        // is listed.
        std::shared_ptr<HistoryItem> entry;
        test::eventually([&] {
            const auto items = store->getMessages(nullptr, 10)->items()->queue();
            entry = items.size() == 1 ? items.front() : nullptr;
            return entry != nullptr;
        }, 2.0);
        return entry;
    }
    // A store of its own for each account name.
    std::shared_ptr<History> openStore(const std::string& account = "alice") {
        // Tests with several cases pass the case's label as the account, so that onlyEntry()
        // counts the entry of that case alone and not those left by the cases before it.
        auto history = std::make_shared<History>(SystemHelper::getHistoryPath(), account, std::string(),
                                                 false, true);
        history->load(0, 1000, 1000, 1000, 1000, nullptr);
        return history;
    }
    bool heardOnce() {
        // True as soon as there is at least one report. Where the exact number matters, the caller
        // compares reports() afterwards.
        return test::eventually([&] { return !heard->reports().empty(); });
    }
    // Until the entry leaves its live state (the completion ran).
    bool settled(const std::shared_ptr<HistoryItem>& entry) {
        // Waits for the live mark alone. The status and the retry list may follow a little later,
        // so callers poll for those separately.
        return test::eventually([&] { return !entry->isLive(); });
    }

    // Opened by the member initializer, hence while the fixture is constructed and before SetUp()
    // runs.
    std::shared_ptr<History> store = openStore();
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
    std::shared_ptr<HistoryCallAlertEvents> alertEvents = std::make_shared<HistoryCallAlertEvents>();
    std::shared_ptr<HistoryLocationEvents> locationEvents = std::make_shared<HistoryLocationEvents>();
    // The peer of the latest bobAnswering() call, null before the first one. Each call replaces
    // it, so its request list starts empty for every case.
    std::shared_ptr<testnet::ContactPeer> peer_;
};

TEST_F(OutgoingAlertsTest, AUserAlertReachesThePeerWithItsFields) {
    const auto bob = bobAnswering(json::object(), true, true, 0x1);
    // The line break is there on purpose: the peer must receive the text without it, while the
    // entry and the report are handled as for any other alert.
    client_->sendUserAlert(bob, "two\nlines", alertEvents, false);
    ASSERT_TRUE(peer_->waitForRequests(1, 10));
    const auto body = peer_->requests().front().body;
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)["command"], "alert");
    EXPECT_EQ((*body)["to"], "bob");
    EXPECT_EQ((*body)["message"].get<std::string>().find('\n'), std::string::npos) << "single line";
    EXPECT_TRUE(body->contains("sts"));
    EXPECT_TRUE(body->contains("uid"));
    const auto entry = onlyEntry();
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(settled(entry));
    // The status is polled even though the entry has settled, since it may be written after the
    // live mark has been cleared.
    EXPECT_TRUE(test::eventually([&] { return entry->getStatus() == DeliveryStatus::Sent; }))
        << "the user takes offline alerts: sent, not yet delivered";
    EXPECT_EQ(heard->reports(), std::vector<int>{1});
}

// Runs one alert through each mix of peer answer, history and connection. With a history the
// screen hears success even when the peer refuses, and the entry carries the real outcome; without
// a history there is nowhere to keep the alert, so the screen hears failure.
TEST_F(OutgoingAlertsTest, EachOutcomeOfAUserAlert) {
    struct Case {
        const char* what;
        json reply;
        bool history;
        bool online;
        int report;          // what the screen hears
        // Trace of two refusals: "authorise" ends as Failed and is not tried again, while "busy"
        // leaves the status at None and puts the entry on bob's retry list.
        int status;          // the entry's status afterwards, -1 without entry
        // An alert written while signed out is kept with status None too, but it is not on this
        // list: the list holds entries whose request was refused for a reason that may pass.
        bool onRetryList;
        bool inboxFull;
    } cases[] = {
        {"delivered", json::object(), true, true, 1, DeliveryStatus::Delivered, false, false},
        {"offline with a history", json::object(), true, false, 1, DeliveryStatus::None, false, false},
        {"offline without a history", json::object(), false, false, -1, -1, false, false},
        {"authorise", {{"error", "authorise"}}, true, true, 1, DeliveryStatus::Failed, false, false},
        {"inbox full", {{"error", "inbox full"}}, true, true, 1, DeliveryStatus::None, true, true},
        {"another error", {{"error", "busy"}}, true, true, 1, DeliveryStatus::None, true, false},
        {"no history, an error", {{"error", "busy"}}, false, true, -1, -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The history is detached before its store is stopped, so that the client is not left
        // using a stopped store while the next one is being opened.
        client_->setHistory(nullptr);
        // The bob of the previous pass is dropped, since bobAnswering() lists a new one under the
        // same name with a fresh retry list and inbox flag.
        client_->getContactList()->remove(User::initWithName("bob"));
        store->stop(true);
        store = openStore(c.what);
        // With a new Heard for every case, a report from the previous one cannot satisfy
        // heardOnce() or be read as this case's first report.
        heard = std::make_shared<Heard>();
        alertEvents->setDelegate(heard);
        const auto bob = bobAnswering(c.reply, c.history, c.online);
        client_->sendUserAlert(bob, "hi", alertEvents, false);
        ASSERT_TRUE(heardOnce());
        EXPECT_EQ(heard->reports().front(), c.report);
        // Without a history there is no entry to look at, so the report was the whole outcome and
        // the remaining checks do not apply.
        if (c.status < 0) continue;
        const auto entry = onlyEntry();
        ASSERT_NE(entry, nullptr);
        // While signed out no request goes to the peer, so waiting for one would only run into the
        // time limit.
        if (c.online) {
            ASSERT_TRUE(peer_->waitForRequests(1, 10));
            ASSERT_TRUE(settled(entry));
        }
        EXPECT_TRUE(test::eventually([&] { return entry->getStatus() == c.status; })) << entry->getStatus();
        // The completion clears the live mark first: its other steps follow.
        const auto onRetryList = [&] {
            // The retry list may not exist yet. A missing list counts as "not on the list", which
            // is what most cases expect.
            const auto retries = bob->historyItemsRetry();
            return retries && retries->contains(entry);
        };
        // Only an expected change can be waited for. That something did not happen is checked
        // further down, once the steps that follow the live mark have had their chance.
        if (c.onRetryList) {
            EXPECT_TRUE(test::eventually(onRetryList));
        }
        if (c.inboxFull) {
            EXPECT_TRUE(test::eventually([&] { return !bob->isAlertInboxEnabled(); }));
        }
        // After this last step both values are compared exactly, so a case that expects no retry
        // or an open inbox fails if either one changed late.
        advance(1);
        EXPECT_EQ(onRetryList(), c.onRetryList);
        EXPECT_EQ(!bob->isAlertInboxEnabled(), c.inboxFull);
    }
}

// Each kind sent to a user without locations waits pending on the user's retry list, so that
// the retry sends it once the user has a location again.
class WithoutLocations : public OutgoingAlertsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WithoutLocations, AUserWithoutLocationsWaitsOnItsRetryList) {
    const bool location = GetParam();
    const auto bob = bobAnswering(json::object(), true, true);
    // An empty address list replaces the one that led to the peer. Bob stays listed and the client
    // signed in, so the missing address is the one thing that holds the message back.
    bob->setLocations(std::make_shared<Contact::AddressQueue>());
    if (location) client_->sendLocation(bob, 1, 2, "", 5, locationEvents);
    else client_->sendUserAlert(bob, "hi", alertEvents, false);
    ASSERT_TRUE(heardOnce());
    // Success here means that the message was accepted and kept. Nothing has gone out, which is
    // why the status below is still None.
    EXPECT_EQ(heard->reports(), std::vector<int>{1});
    const auto entry = onlyEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->isLive());
    // The null check comes first because the list may not have been created; without it a failing
    // test would crash instead of reporting.
    EXPECT_TRUE(bob->historyItemsRetry() && bob->historyItemsRetry()->contains(entry));
    EXPECT_EQ(entry->getStatus(), DeliveryStatus::None);
    EXPECT_TRUE(entry->willRetry());
}

// Bool() runs the test with false and then true, and the name generator turns these into the
// suffixes Alert and Location, so a failure names the kind that broke.
INSTANTIATE_TEST_SUITE_P(Kinds, WithoutLocations, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Location" : "Alert"; });

TEST_F(OutgoingAlertsTest, ALocationGoesEncryptedWithItsFields) {
    const auto bob = bobAnswering(json::object(), true, true);
    client_->sendLocation(bob, 48.5, 16.25, "Ring 1", 12, locationEvents);
    ASSERT_TRUE(peer_->waitForRequests(1, 10));
    const auto request = peer_->requests().front();
    // Checked along with the body, since a readable body alone does not show whether the request
    // travelled enciphered.
    EXPECT_TRUE(request.enciphered);
    ASSERT_TRUE(request.body);
    EXPECT_EQ((*request.body)["command"], "send_location");
    // 48.5 has an exact binary form, so the number survives the trip through JSON and can be
    // compared with == instead of a tolerance.
    EXPECT_EQ((*request.body)["latitude"], 48.5);
    EXPECT_EQ((*request.body)["rgl"], "Ring 1");
    EXPECT_EQ((*request.body)["acc"], 12);
    EXPECT_TRUE((*request.body)["sts"].is_number());
    const auto entry = onlyEntry();
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(settled(entry));
    // A location ends as Sent where an alert to the same kind of peer, with the same flags and the
    // same empty reply, ends as Delivered.
    EXPECT_TRUE(test::eventually([&] { return entry->getStatus() == DeliveryStatus::Sent; }));
}

// The refusal is decided from bob's feature flags before any request is made. An entry is written
// all the same, and it has to end as Failed so that the history shows what became of the location.
TEST_F(OutgoingAlertsTest, AUserWhoTakesNoLocationsHearsFailureAndTheEntryIsNotLive) {
    const auto bob = bobAnswering(json::object(), true, true, 0);
    client_->sendLocation(bob, 1, 2, "", 5, locationEvents);
    ASSERT_TRUE(heardOnce());
    EXPECT_EQ(heard->reports(), std::vector<int>{-1});
    const auto entry = onlyEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->isLive());
    EXPECT_TRUE(test::eventually([&] { return entry->getStatus() == DeliveryStatus::Failed; }))
        << "not left \"Sent\" for ever";
    // Checked last, after the status has reached Failed, so that a request made on the way there
    // would already have been recorded.
    EXPECT_TRUE(peer_->requests().empty());
}

TEST_F(OutgoingAlertsTest, LocationsSwitchedOffFailAtOnce) {
    const auto bob = bobAnswering(json::object(), true, true);
    // The setting has to be changed before the call, which consults it straight away.
    TovikConfig::get()->setAllowSendLocationMessages(false);
    client_->sendLocation(bob, 1, 2, "", 5, locationEvents);
    // There is deliberately no wait here: the report must already be present when sendLocation()
    // returns. A version that reported from the queue would fail this line.
    EXPECT_EQ(heard->reports(), std::vector<int>{-1}) << "at once, before the client queue";
    // Unlike a user who takes no locations, the switched-off setting leaves no entry behind, not
    // even a failed one.
    EXPECT_TRUE(store->getMessages(nullptr, 10)->items()->queue().empty());
}

TEST_F(OutgoingAlertsTest, TheOfflineLimitCountsPendingLocations) {
    const auto bob = bobAnswering(json::object(), true, false);
    // Read from the configuration, so the test follows the setting. With a limit of N, N - 1
    // pending locations must pass and N must not.
    const int limit = TovikConfig::get()->maxOfflineUserLocations();
    for (int i = 0; i < limit; ++i) client_->sendLocation(bob, 1, 2, "", 5, locationEvents);
    EXPECT_TRUE(test::eventually([&] { return static_cast<int>(heard->reports().size()) == limit; }));
    // The parentheses matter: this is a vector of limit elements that are all 1, whereas braces
    // would make a vector of the two numbers.
    EXPECT_EQ(heard->reports(), std::vector<int>(limit, 1)) << "kept for later";
    std::vector<std::shared_ptr<HistoryItem>> waiting;
    test::eventually([&] {
        waiting = store->getMessages(nullptr, 100)->items()->queue();
        return static_cast<int>(waiting.size()) == limit;
    });
    // The pending list is filled by hand from the stored entries, which lets the test stop exactly
    // one short of the limit.
    auto pending = std::make_shared<Contact::HistoryItemQueue>();
    // Written as i + 1 < size() because size() - 1 would wrap around to a huge value for an empty
    // vector. The last entry is held back for the second half of the check.
    for (size_t i = 0; i + 1 < waiting.size(); ++i) pending->add(waiting[i]);
    bob->setHistoryItemsPending(pending);
    EXPECT_FALSE(client_->maxOfflineLocationsFor(bob)) << "one below the limit";
    pending->add(waiting.back());
    // The queue is handed over again after the addition, so the check does not depend on whether
    // bob shares the queue or keeps a copy.
    bob->setHistoryItemsPending(pending);
    EXPECT_TRUE(client_->maxOfflineLocationsFor(bob));
    // The pending list is unchanged at this point, so only the connection can explain why the
    // limit no longer applies.
    client_->setSignedIn(true);
    EXPECT_FALSE(client_->maxOfflineLocationsFor(bob)) << "signed in, no limit";
}

TEST_F(OutgoingAlertsTest, HistoryRetriesPauseWhileALiveMessageGoesOut) {
    client_->setHistory(store);
    client_->onLiveMessageOutActive(true);
    // Polled, because the store need not have taken over the pause by the time the client's call
    // returns. The same goes for the end of the pause below.
    EXPECT_TRUE(test::eventually([&] { return store->isRetryingPaused(); }));
    client_->onLiveMessageOutActive(false);
    EXPECT_TRUE(test::eventually([&] { return !store->isRetryingPaused(); }));
}

TEST_F(OutgoingAlertsTest, ChannelAlertLevelsAreReadAndWrittenThroughTheSupernode) {
    testnet::AlertCommands levels(supernode_);
    levels.setLevel("alice", "news", 2);
    auto news = Channel::initWithName("news");
    client_->getContactList()->add(news);
    client_->setSignedIn(true);
    // Atomic because the callbacks may run on another thread than the polling test. The counts run
    // on: successes is 1 after the read, 2 after the write, and must stay at 2 through the bad
    // answers.
    std::atomic<int> successes{0}, failures{0};
    const auto success = [&] { ++successes; };
    const auto failure = [&] { ++failures; };
    client_->getChannelAlerts("news", success);
    EXPECT_TRUE(test::eventually([&] { return successes == 1; }));
    EXPECT_EQ(news->getAlerts(), 2);

    client_->setChannelAlerts("news", 0, success, failure);
    EXPECT_TRUE(test::eventually([&] { return successes == 2; }));
    EXPECT_EQ(levels.level("alice", "news"), 0);
    EXPECT_EQ(news->getAlerts(), 0) << "level 0 is a level";

    // Two answers that must not be stored: a level out of range, and an answer that leaves the
    // level out although the supernode holds a valid 2.
    struct Bad {
        const char* what;
        int level;
        bool withoutLevel;
    } bad[] = {{"a level above 3", 7, false}, {"no level", 2, true}};
    for (const Bad& b : bad) {
        levels.setLevel("alice", "news", b.level);
        levels.setAnswerWithoutLevel(b.withoutLevel);
        // The read is given no failure callback, so a rejected answer is silent and needs the next
        // call to show that it has been dealt with.
        client_->getChannelAlerts("news", success);
        client_->setChannelAlerts("elsewhere", 1, success, failure);  // queued behind the read
        EXPECT_TRUE(test::eventually([&] { return failures > 0; })) << b.what;
        // Reset so that the next pass waits for its own failure and not for the one already
        // counted.
        failures = 0;
        advance(6);
        // The 0 is what the write above stored. Had a bad answer got through, the first case would
        // show 7 here.
        EXPECT_EQ(news->getAlerts(), 0) << b.what << ": nothing stored";
        EXPECT_EQ(successes, 2) << b.what;
    }
}

TEST_F(OutgoingAlertsTest, AChannelAlertGoesOnceAndIsStoredOnlyWhenItReachedMembers) {
    struct Case {
        const char* what;
        int recipients;
    } cases[] = {{"three members", 3}, {"nobody", 0}};
    auto log = std::make_shared<Events>();
    client_->addListener(log);
    // One store serves both cases on purpose, so that the entry count after the second case shows
    // whether an alert that reached nobody was stored.
    client_->setHistory(store);
    client_->setSignedIn(true);
    for (const Case& c : cases) {
        auto at = add<testnet::ContactPeer>("news");
        at->setReplyBody({{"vid", "v-9"}, {"recipients", c.recipients}});
        auto news = Channel::initWithName("news");
        // The channel is built by hand, so it needs the peer's key and address before an alert can
        // be addressed to that peer.
        news->setPublicKey(at->publicKey());
        news->setLocations(locationsOf({at}, 10));
        client_->getContactList()->add(news);
        const size_t toastsBefore = log->toasts().size();
        client_->sendChannelAlert(news, "go", 2, alertEvents);
        ASSERT_TRUE(at->waitForRequests(1, 10)) << c.what;
        const auto body = at->requests().front().body;
        ASSERT_TRUE(body);
        EXPECT_EQ((*body)["command"], "channel_alert");
        EXPECT_EQ((*body)["level"], 2);
        ASSERT_TRUE(test::eventually([&] {
            // The main run loop does not turn by itself in a test, so each poll runs it to let
            // waiting events reach the listener. The exact count means that a second toast for the
            // same alert would fail the wait.
            kit::RunLoop::main()->runUntilIdle();
            return log->toasts().size() == toastsBefore + 1;
        })) << c.what;
        const auto toast = log->toasts().back();
        EXPECT_EQ(toast->toastType(), ToastEvent::TT_CHANNEL_ALERT_DELIVERED);
        EXPECT_EQ(toast->integerValue(), c.recipients);
        // After the case with three recipients there is one entry. After the case with none there
        // must still be one; a second entry would make onlyEntry() return null.
        EXPECT_NE(onlyEntry(), nullptr) << c.what << ": the first case's entry, and no other";
        EXPECT_TRUE(heard->reports().empty()) << "success is the toast's";
        client_->getContactList()->remove(news);
    }
}

// A channel alert is never sent again: one whose request fails stays in the sender's
// history as failed, without recipients, and the user is told why, with the channel's
// refusal or that no answer came.
TEST_F(OutgoingAlertsTest, AChannelAlertThatFailsIsKeptAsFailedAndTheUserIsTold) {
    struct Case {
        const char* what;
        std::optional<json> reply;  // none: the channel does not answer
        // The text the user is shown: the localized sentence when no answer came, or the channel's
        // own error word passed on unchanged.
        std::string reason;
    } cases[] = {{"no answer", std::nullopt, SystemHelper::localize("channel_alert_no_answer", "%channel%", "news")},
                 {"no recipient", json{{"error", "no recipient"}}, "no recipient"}};
    auto log = std::make_shared<Events>();
    client_->addListener(log);
    client_->setSignedIn(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        client_->setHistory(nullptr);
        store->stop(true);
        store = openStore(c.what);
        client_->setHistory(store);
        heard = std::make_shared<Heard>();
        alertEvents->setDelegate(heard);
        auto at = add<testnet::ContactPeer>("news");
        if (c.reply) at->setReplyBody(*c.reply);
        else at->setBehaviour(testnet::ContactPeer::Behaviour::Nothing);
        auto news = Channel::initWithName("news");
        news->setPublicKey(at->publicKey());
        news->setLocations(locationsOf({at}, 10));
        client_->getContactList()->add(news);
        // Counts all events, not just errors, because it serves as the starting index into the
        // whole log further down.
        const size_t before = log->events.values().size();
        client_->sendChannelAlert(news, "meet at noon", 1, alertEvents);
        ASSERT_TRUE(at->waitForRequests(1, 10));
        ASSERT_TRUE(test::eventually([&] {
            // Without an answer the request can only end by its time limit, so each poll moves the
            // clock on by another step until the failure is reported.
            advance(1);
            return !heard->reports().empty();
        }));
        EXPECT_EQ(heard->reports(), std::vector<int>{-1});
        // The delegate may have heard of the failure while the error event is still waiting in the
        // main loop, so the loop is run before the log is read.
        kit::RunLoop::main()->runUntilIdle();
        std::vector<std::shared_ptr<const ErrorEvent>> errors;
        const auto events = log->events.values();
        // Starts at the count taken before sending, so the error of the previous case is not
        // counted a second time.
        for (size_t i = before; i < events.size(); ++i)
            if (auto error = std::dynamic_pointer_cast<const ErrorEvent>(events[i])) errors.push_back(error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0]->errorCode(), CLIENT_ERROR_TEXT_ALERT_FAILED);
        EXPECT_EQ(errors[0]->errorMessage(), c.reason);
        // The cast gives null both for a missing entry and for one of another kind, so the next
        // check covers the two together.
        const auto entry = std::dynamic_pointer_cast<HistoryItemAlert>(onlyEntry());
        ASSERT_NE(entry, nullptr) << "the alert is in the history";
        EXPECT_TRUE(test::eventually([&] { return entry->getStatus() == DeliveryStatus::Failed; }))
            << entry->getStatus();
        EXPECT_EQ(entry->alertMessage(), "meet at noon");
        EXPECT_EQ(entry->recipients(), 0);
        // This is where a channel alert differs from a user alert: a refused user alert may go on
        // a retry list, a failed channel alert may not.
        EXPECT_FALSE(entry->willRetry());
        client_->getContactList()->remove(news);
    }
}

}  // namespace
}  // namespace tovik
