#pragma once

// The contact screens as the application shows them: zed signed in on the network
// in the process with a scripted contact list, the statuses and contact requests
// pushed by the supernode, and the screen inside a navigation stack in the window.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "testnet/LoginServer.h"
#include "testnet/StatusPushes.h"
#include "testnet/TestNetwork.h"
#include "ui/common/CommonNibs.h"
#include "ui/common/SafeNavigationController.h"

namespace tovik::test {

class ContactsScreenFixture : public ::testing::Test {
protected:
    using json = nlohmann::json;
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
    // The request from the user is still pending.
    static bool pending(const std::string& name) {
        for (const auto& notification : hub()->getNotifications()) {
            auto request = std::dynamic_pointer_cast<ContactRequestNotificationEvent>(notification);
            if (request && request->contactName() == name) return true;
        }
        return false;
    }
    // The list edits the network received that answer requests: each "subscribe"
    // body's "decline" and "ignore_list" (block) name lists, in arrival order.
    std::vector<json> answers() const {
        std::vector<std::string> bodies;
        for (const auto& request : ui->network()->supernode().requests()) bodies.push_back(request.body);
        for (const auto& request : ui->network()->loginServers().at(0).requests()) bodies.push_back(request.body);
        std::vector<json> found;
        for (const auto& text : bodies) {
            const auto body = json::parse(text, nullptr, false);
            if (!body.is_object() || body.value("command", "") != "subscribe") continue;
            json edit = json::object();
            for (const char* key : {"decline", "ignore_list"}) {
                if (!body.contains(key)) continue;
                // One name alone, or a list.
                const json names = body[key].is_string() ? json::array({body[key]}) : body[key];
                if (names.is_array() && !names.empty()) edit[key] = names;
            }
            if (!edit.empty()) found.push_back(edit);
        }
        return found;
    }
    // The keys of the answers that name the user, sorted.
    std::vector<std::string> answersNaming(const std::string& name) const {
        std::vector<std::string> keys;
        for (const auto& edit : answers())
            for (const auto& [key, names] : edit.items())
                if (std::find(names.begin(), names.end(), name) != names.end()) keys.push_back(key);
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    // The "subscribe" bodies the supernode received that name the user anywhere.
    std::vector<json> subscribesNaming(const std::string& name) const {
        std::vector<json> found;
        for (const auto& request : ui->network()->supernode().requests()) {
            const auto body = json::parse(request.body, nullptr, false);
            if (body.is_object() && body.value("command", "") == "subscribe" &&
                body.dump().find("\"" + name + "\"") != std::string::npos)
                found.push_back(body);
        }
        return found;
    }
    std::unique_ptr<UiHarness> ui;
    std::shared_ptr<SafeNavigationController> stack;

private:
    int pushes_ = 0;
};

}  // namespace tovik::test
