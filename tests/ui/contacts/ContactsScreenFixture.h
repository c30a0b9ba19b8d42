#pragma once

// The contact screens as the application shows them: zed signed in on the network
// in the process with a scripted contact list, the statuses and contact requests
// pushed by the supernode, and the screen inside a navigation stack in the window.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/NotificationEvents.h"
#include "kit/ui/NavigationController.h"
#include "support/Eventually.h"
#include "testnet/StatusPushes.h"
#include "testnet/TestNetwork.h"
#include "ui/common/CommonNibs.h"
#include "ui/common/SafeNavigationController.h"

namespace tovik::test {

class ContactsScreenFixture : public ::testing::Test {
protected:
    static constexpr const char* kAccount = "zed";

    void start(const nlohmann::json& contacts, bool enterprise = false) {
        UiHarness::Setup setup;
        setup.network = true;
        setup.enterprise = enterprise;
        ui = std::make_unique<UiHarness>(setup);
        registerCommonNibs();
        const nlohmann::json list = {{"clts", 5}, {"contact_list", contacts}};
        ASSERT_TRUE(ui->signIn(kAccount, "secret", list.dump()));
    }
    static std::shared_ptr<TovikClient> hub() { return Tovik::getClient(); }
    static std::shared_ptr<User> user(const std::string& name) { return hub()->getContactList()->getUser(name); }

    template <class Screen>
    std::shared_ptr<Screen> show(std::shared_ptr<Screen> screen) {
        stack = SafeNavigationController::initWithRootViewController(screen);
        ui->setRootViewController(stack);
        ui->pump();
        return screen;
    }
    std::shared_ptr<kit::ui::ViewController> top() const { return stack ? stack->topViewController() : nullptr; }

    // The supernode's signed push down zed's pipe.
    void push(const nlohmann::json& body) {
        auto* network = ui->network();
        ASSERT_TRUE(network->supernode().sendToPipeOf(
            kAccount, network->subscriptions().signedPacket(body, "cid-push-" + std::to_string(++pushes_))));
    }
    // The listed user's status as the supernode reports it, once the model has it.
    void status(const std::string& name, const std::string& text, int value) {
        push(testnet::StatusPushes::userStatus(name, text));
        ASSERT_TRUE(waitFor([&] { return user(name) && user(name)->status() == value; })) << name << " " << text;
    }
    // An unlisted user's status: a contact request, once the hub has it.
    void request(const std::string& name) {
        const auto before = Tovik::getContactRequestCount();
        push(testnet::StatusPushes::userStatus(name, "online"));
        ASSERT_TRUE(waitFor([&] { return Tovik::getContactRequestCount() > before; })) << name;
    }
    // Pumps, moving the clock on a little, until done; false after the bound.
    bool waitFor(const std::function<bool()>& done) {
        return eventually([&] {
            ui->advance(0.1);
            return done();
        }, 30.0);
    }

    std::unique_ptr<UiHarness> ui;
    std::shared_ptr<SafeNavigationController> stack;

private:
    int pushes_ = 0;
};

}  // namespace tovik::test
