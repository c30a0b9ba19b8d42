// What the hub makes of the login-server connector's events.
#include "hub/TovikClient.h"

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/Constants.h"
#include "foundation/PersistentStorageImpl.h"
#include "foundation/Version.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/SessionEvents.h"
#include "kit/clock/Clock.h"
#include "kit/runloop/RunLoop.h"
#include "signin/AccountManager.h"
#include "signin/Supernodes.h"
#include "foundation/NetworkAddress.h"

#include "support/Eventually.h"
#include "support/TestDeployment.h"
#include "testnet/WebServer.h"
#include "support/ClientQueue.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tovik {
namespace {

using nlohmann::json;

// Gives the hub login-server events by hand and checks what comes out at a listener, in the
// contact model and in storage. receive runs the handler on the hub's client run loop and waits
// for it, but listeners are served from the main run loop, so that loop has to run before the
// recorded events are read. The listener keeps its events until a case clears them. Time is
// manual, so timed notices move only when a case advances the clock. The edition and the alternate
// addresses are process-wide, and TearDown resets them.
class Recording : public EventListener {
public:
    void onEvent(const std::shared_ptr<const Event>& event) override { events.push_back(event); }
    std::vector<std::shared_ptr<const Event>> events;
};

// Builds the contact part of a logon result. Without a value for manager the member is left out,
// which is not the same as false: the logon case below expects direct talk to be allowed without
// it and refused with false.
json document(const std::vector<std::string>& users, std::optional<bool> manager = std::nullopt) {
    json list = json::array();
    for (const auto& name : users) list.push_back({{"name", name}});
    json contacts = {{"contact_list", list}, {"settings", {{"geotracking", false}}}};
    if (manager) contacts["manager"] = *manager;
    return contacts;
}

// The hub with the test network's web side publishing the consumer edition's
// backup server addresses.
class HubLoginResults : public ::testing::Test {
protected:
    // The web server starts before the deployment, which has to name its address, and the account
    // is active before the hub is made. The listener joins last, once supernodes() is there for
    // the cases to use.
    void SetUp() override {
        kit::Clock::useManualTime(1'700'000'000);
        ASSERT_TRUE(web.start());
        ASSERT_TRUE(test::useDeployment([&](json& deployment) {
            deployment["backupAddressPages"]["consumer"] = {web.url("/alternate/consumer.html")};
            deployment["backupAddressPages"]["enterprise"] = json::array();
        }));
        AccountManager::setActiveAccount(std::make_shared<AccountEntry>("ann", "", false));
        hub = std::make_shared<TovikClient>("device-1");
        hub->start();
        ASSERT_TRUE(test::eventually([&] { return hub->supernodes() != nullptr; }));
        hub->addListener(listener);
    }
    void TearDown() override {
        Constants::clearAlternateAddresses();
        Version::setMesh(false);
    }

    // The types the listener received so far.
    std::vector<int> delivered() {
        kit::RunLoop::main()->runUntilIdle();
        std::vector<int> types;
        for (const auto& event : listener->events) types.push_back(event->type());
        return types;
    }
    void receive(std::shared_ptr<const Event> event) {
        ASSERT_TRUE(hub->getClientRunloop()->performAndWait([&] { hub->onLoginServerEvent(event); }));
    }

    testnet::WebServer web;
    std::shared_ptr<TovikClient> hub;
    std::shared_ptr<Recording> listener = std::make_shared<Recording>();
};

TEST_F(HubLoginResults, EventsOtherThanAContactListReachTheListenersUnchanged) {
    const auto error = ErrorEvent::initWithErrorAndErrorMessage(CLIENT_ERROR_BANNED, "banned");
    const auto info = std::make_shared<Event>(EVENT_SIGN_IN_COMPLETED);
    receive(error);
    receive(info);
    kit::RunLoop::main()->runUntilIdle();
    ASSERT_EQ(listener->events.size(), 2u);
    // The very same object and not just an equal one: shared pointers compare by address.
    EXPECT_EQ(listener->events[0], error);
    EXPECT_EQ(listener->events[1], info);
}

TEST_F(HubLoginResults, ALoginServerWithoutAnswerInTheConsumerEditionBringsInPublishedBackupServers) {
    struct Case {
        const char* what;
        bool mesh;
        int delivered;
        bool installed;
    };
    // The order carries state: the second case installs the addresses that the third then finds in
    // use. In the third the original error comes through and hasAlternateAddresses is false again,
    // so the set that brought no answer is given up.
    const std::vector<Case> cases = {
        {"enterprise: the error as it came, nothing fetched", true, CLIENT_ERROR_ACCOUNT_CREATION_NO_ANSWER, false},
        {"consumer, addresses published", false, CLIENT_ERROR_BACKUP_LOGIN_SERVERS, true},
        {"consumer, the published ones already in use", false, CLIENT_ERROR_ACCOUNT_CREATION_NO_ANSWER, false},
    };
    for (const auto& c : cases) {
        Version::setMesh(c.mesh);
        listener->events.clear();
        receive(ErrorEvent::initWithErrorAndErrorMessage(CLIENT_ERROR_ACCOUNT_CREATION_NO_ANSWER, "no answer"));
        EXPECT_EQ(delivered(), std::vector<int>{EVENT_ERROR}) << c.what;
        const auto error = std::dynamic_pointer_cast<const ErrorEvent>(listener->events.at(0));
        ASSERT_NE(error, nullptr) << c.what;
        EXPECT_EQ(error->errorCode(), c.delivered) << c.what;
        EXPECT_EQ(Constants::hasAlternateAddresses(), c.installed) << c.what;
    }
    // One page request for all three errors, and the second case needs it: neither the enterprise
    // edition nor published addresses already in use lead to a fetch.
    EXPECT_EQ(web.requests(), 1);
}

TEST_F(HubLoginResults, TheConversationsAreReadAndStoredUnderTheAccountsEntry) {
    const json stored = {{"conversations", json::array({{{"id", "c1"}, {"name", "old"}}})}};
    auto* storage = PersistentStorageImpl::getInstance();
    const std::string key = AccountManager::getActiveAccount()->getConversationsFilename();
    // An earlier value under the same key, so that the last check can tell a fresh write from one
    // that never happened.
    storage->put(key, stored.dump());
    const json received = json::array({{{"id", "c2"}, {"name", "new"}}});
    receive(ContactListEvent::initWithConversations(received, 42));
    // With exceptions off, text that is not JSON parses to a discarded value. is_object then fails
    // the test and prints what was stored.
    const auto written = json::parse(storage->getString(key), nullptr, false);
    ASSERT_TRUE(written.is_object()) << storage->getString(key);
    EXPECT_EQ(written, hub->getContactList()->conversationsToJSON());
    EXPECT_NE(written, stored);
}

TEST_F(HubLoginResults, ANoticeThatIsNotUrgentGoesOutOnceForABurstThreeSecondsAfterItsFirstRequest) {
    const auto notices = [&] {
        std::vector<int> types = delivered();
        return std::count(types.begin(), types.end(), EVENT_CONTACT_LIST_CHANGED);
    };
    // The notices' timers run on the client queue: wait for what they queued.
    const auto advance = [&](double seconds) {
        kit::Clock::advance(seconds);
        ASSERT_TRUE(test::clientQueueDrained(*hub));
    };
    // Well past the hub's making, from which the last notice counts.
    advance(10);
    // The first burst in numbers: requests at 0 and 1 s, nothing at 2.9 s, one notice at 3.1 s, a
    // second at once from the urgent request. The request at 1 s neither restarts the wait nor
    // earns a notice of its own. The second burst takes the running count from 2 to 4 in the same
    // way.
    for (int burst = 1; burst <= 2; ++burst) {
        hub->onContactListChangedNotify(false);
        advance(1);
        hub->onContactListChangedNotify(false);
        advance(1.9);
        EXPECT_EQ(notices(), 2 * (burst - 1)) << burst;
        advance(0.2);
        EXPECT_EQ(notices(), 2 * burst - 1) << burst;
        hub->onContactListChangedNotify(true);
        EXPECT_EQ(notices(), 2 * burst) << "an urgent one at once, " << burst;
        advance(10);
        EXPECT_EQ(notices(), 2 * burst) << "nothing left pending, " << burst;
    }
}

TEST_F(HubLoginResults, TheLogonResultFillsTheModelAndTheNearestSupernodesInOrder) {
    struct Case {
        const char* what;
        json contacts;
        json supernodes;
        std::vector<std::string> nearest;
        bool synchronized;
        bool direct;
    };
    // The cases share one hub. The third brings no supernodes and still expects the two from the
    // second, so a null list leaves the known ones alone, while the missing manager allows direct
    // talk again after false had refused it.
    const std::vector<Case> cases = {
        {"no contacts: only the notice", nullptr, nullptr, {}, false, true},
        {"two supernodes, manager false", document({"bob"}, false), json{"192.0.2.1:443", "192.0.2.2"},
         {"TCP 192.0.2.1:443 0", "TCP 192.0.2.2 0"}, true, false},
        {"no manager allows direct talk", document({"bob", "kim"}), nullptr, {"TCP 192.0.2.1:443 0", "TCP 192.0.2.2 0"},
         true, true},
    };
    for (const auto& c : cases) {
        listener->events.clear();
        receive(ContactListEvent::initWithContacts(c.contacts, nullptr, nullptr, c.supernodes, nullptr, 0, false));
        std::vector<std::string> nearest;
        // The queue may be null; nearest then stays empty, as the first case expects.
        if (const auto queue = hub->supernodes()->getNearestSupernodes())
            for (const auto& address : queue->queue()) nearest.push_back(address->toString(false));
        EXPECT_EQ(nearest, c.nearest) << c.what;
        EXPECT_EQ(hub->contactsSynchronized(), c.synchronized) << c.what;
        EXPECT_EQ(hub->directCommunicationPermission(), c.direct) << c.what;
        for (const auto& address : hub->supernodes()->getNearestSupernodes() ? hub->supernodes()->getNearestSupernodes()->queue()
                                                                             : std::vector<std::shared_ptr<NetworkAddress>>{})
            EXPECT_TRUE(address->tcp()) << c.what;
        // A list with settings announces them first.
        const auto expected = c.contacts.is_object() && c.contacts.contains("settings")
                                  ? std::vector<int>{EVENT_SAVE_SETTINGS, EVENT_CONTACT_LIST_CHANGED}
                                  : std::vector<int>{EVENT_CONTACT_LIST_CHANGED};
        EXPECT_EQ(delivered(), expected) << c.what;
    }
    EXPECT_NE(hub->getContactList()->getUser("kim"), nullptr);
    // The fallback is true, so false can only come from stored settings that hold the member.
    EXPECT_EQ(TovikConfig::get()->getServerSettings()->value("geotracking", true), false);
}

TEST_F(HubLoginResults, EnterpriseStatusesAreCarriedOverOnlyWhileSignedIn) {
    Version::setMesh(true);
    receive(ContactListEvent::initWithContacts(document({"bob"}), nullptr, nullptr, nullptr, nullptr, 0, false));
    const auto setOnline = [&] {
        const auto bob = std::dynamic_pointer_cast<User>(hub->getContactList()->getUser("bob"));
        ASSERT_NE(bob, nullptr);
        bob->setStatus(2);
        bob->setCustomStatusText("at lunch");
    };
    struct Case {
        bool signedIn;
        int status;
        std::optional<std::string> text;
    };
    // Each round sets status 2 and a text, then takes in the same list again. Signed out, bob ends
    // with status 0 and no text; signed in, he keeps both. setOnline runs in each round because
    // the first one leaves nothing to carry over.
    for (const Case& c : {Case{false, 0, std::nullopt}, Case{true, 2, "at lunch"}}) {
        setOnline();
        hub->setSignedIn(c.signedIn);
        // (A logon result: a re-fetch would also leave a subscribe running past the test.)
        receive(ContactListEvent::initWithContacts(document({"bob"}), nullptr, nullptr, nullptr, nullptr, 0, false));
        const auto bob = std::dynamic_pointer_cast<User>(hub->getContactList()->getUser("bob"));
        ASSERT_NE(bob, nullptr);
        EXPECT_EQ(bob->status(), c.status) << c.signedIn;
        EXPECT_EQ(bob->customStatusText(), c.text) << c.signedIn;
    }
}

}  // namespace
}  // namespace tovik
