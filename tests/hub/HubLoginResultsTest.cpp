// What the hub makes of the login-server connector's events.
#include "hub/TovikClient.h"

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/Version.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/SessionEvents.h"
#include "kit/clock/Clock.h"
#include "kit/runloop/RunLoop.h"
#include "signin/AccountManager.h"
#include "signin/Supernodes.h"
#include "transport/NetworkAddress.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

using nlohmann::json;

class Recording : public EventListener {
public:
    void onEvent(const std::shared_ptr<const Event>& event) override { events.push_back(event); }
    std::vector<std::shared_ptr<const Event>> events;
};

json document(const std::vector<std::string>& users, std::optional<bool> manager = std::nullopt) {
    json list = json::array();
    for (const auto& name : users) list.push_back({{"name", name}});
    json contacts = {{"contact_list", list}, {"settings", {{"geotracking", false}}}};
    if (manager) contacts["manager"] = *manager;
    return contacts;
}

class HubLoginResults : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Clock::useManualTime(1'700'000'000);
        AccountManager::setActiveAccount(std::make_shared<AccountEntry>("ann", "", false));
        hub->start();
        ASSERT_TRUE(test::eventually([&] { return hub->supernodes() != nullptr; }));
        hub->addListener(listener);
    }
    void TearDown() override { Version::setMesh(false); }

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

    std::shared_ptr<TovikClient> hub = std::make_shared<TovikClient>("device-1");
    std::shared_ptr<Recording> listener = std::make_shared<Recording>();
};

TEST_F(HubLoginResults, EventsOtherThanAContactListReachTheListenersUnchanged) {
    const auto error = ErrorEvent::initWithErrorAndErrorMessage(CLIENT_ERROR_NONE + 46, "busy");
    const auto info = std::make_shared<Event>(EVENT_SIGN_IN_COMPLETED);
    receive(error);
    receive(info);
    kit::RunLoop::main()->runUntilIdle();
    ASSERT_EQ(listener->events.size(), 2u);
    EXPECT_EQ(listener->events[0], error);
    EXPECT_EQ(listener->events[1], info);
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
        if (const auto queue = hub->supernodes()->getNearestSupernodes())
            for (const auto& address : queue->queue()) nearest.push_back(address->toString(false));
        EXPECT_EQ(nearest, c.nearest) << c.what;
        EXPECT_EQ(hub->contactsSynchronized(), c.synchronized) << c.what;
        EXPECT_EQ(hub->directCommunicationPermission(), c.direct) << c.what;
        for (const auto& address : hub->supernodes()->getNearestSupernodes() ? hub->supernodes()->getNearestSupernodes()->queue()
                                                                             : std::vector<std::shared_ptr<NetworkAddress>>{})
            EXPECT_TRUE(address->tcp()) << c.what;
        EXPECT_EQ(delivered(), std::vector<int>{EVENT_CONTACT_LIST_CHANGED}) << c.what;
    }
    EXPECT_NE(hub->getContactList()->getUser("kim"), nullptr);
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
