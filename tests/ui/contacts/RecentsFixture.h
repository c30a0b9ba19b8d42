#pragma once

// alice signed in on the network in the process with bob, carol and dave listed and
// online; the recents rows are added as the hub adds them, a few seconds apart on
// the manual clock; the hub's events from then on are recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/Version.h"
#include "harness/UiHarness.h"
#include "hub/Recents.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/Event.h"
#include "support/EventTypes.h"
#include "support/Eventually.h"
#include "voice/MessageManager.h"

namespace tovik::test {

class RecentsFixture : public ::testing::Test {
protected:
    static constexpr const char* kContacts =
        R"({"clts":5,"contact_list":[{"name":"bob"},{"name":"carol"},{"name":"dave"}]})";

    explicit RecentsFixture(bool enterprise = false) : enterprise_(enterprise) {
        UiHarness::Setup setup;
        setup.network = true;
        setup.enterprise = enterprise;
        ui = std::make_unique<UiHarness>(setup);
    }

    void signIn(const char* contacts = kContacts) {
        ASSERT_TRUE(ui->signIn("alice", "secret", contacts));
        hub()->addListener(events);
        // The stored account is a consumer one; the edition follows the fixture's.
        Version::setMesh(enterprise_);
        for (const char* name : {"bob", "carol", "dave"}) {
            auto user = list()->getUser(name);
            ASSERT_NE(user, nullptr) << name;
            user->setStatus(ContactStatusOnline);
        }
    }
    const bool enterprise_;

    static const std::shared_ptr<TovikClient>& hub() { return Tovik::getClient(); }
    static std::shared_ptr<ContactList> list() { return hub()->getContactList(); }
    static std::shared_ptr<User> user(const std::string& name) { return list()->getUser(name); }

    // A row for the contact, as the hub adds one, after the clock moved on a little.
    void addRow(const std::shared_ptr<Contact>& contact, const std::string& alert = {}, bool incoming = true,
                const std::string& mediaGuid = {}, bool location = false) {
        ui->advance(5);
        Recents::addEntry(contact, alert, incoming, mediaGuid, {}, {}, false, 0, 0, 0, location);
    }

    // An event through the hub's bus, delivered to the listeners on the main loop.
    void send(int type) {
        hub()->sendEvent(Event::initWithType(type));
        ui->pump();
    }

    // The contact's message is now being heard.
    void hearing(const std::shared_ptr<Contact>& contact) {
        hub()->getMessageManager()->setIncoming(contact);
        send(EVENT_MESSAGE_STATE_CHANGED);
    }

    // Pumps until an event of the type, sent since the sign-in, has reached the
    // listeners on the main loop: what the hub did before sending it is done.
    bool delivered(int type) {
        return eventually([&] {
            ui->pump();
            const auto types = events->types.values();
            return std::find(types.begin(), types.end(), type) != types.end();
        });
    }

    template <class Rows>
    static std::vector<std::string> names(const Rows& rows) {
        std::vector<std::string> found;
        std::lock_guard lock(rows->lock);
        for (const auto& row : rows->rows) found.push_back(row.contact ? row.contact->name().value_or("?") : "nil");
        return found;
    }

    std::unique_ptr<UiHarness> ui;
    std::shared_ptr<EventTypes> events = std::make_shared<EventTypes>();
};

}  // namespace tovik::test
