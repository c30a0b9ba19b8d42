#pragma once

// The own profile as a person meets it: amy signed in on the network in the
// process (bob in her list, her e-mail and phone kept by the login server), the
// profile editor in a navigation stack in the window, with an opener that counts
// how the editor finished.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TextField.h"
#include "support/Eventually.h"
#include "testnet/LoginServer.h"
#include "testnet/ProfileServer.h"
#include "testnet/SubscribeAnswerer.h"
#include "testnet/TestNetwork.h"
#include "ui/account/AccountScreens.h"
#include "ui/common/CommonNibs.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/common/UIScrollViewEx.h"
#include "ui/profile/UpdateUserInfoViewController.h"

namespace tovik::test {

// How the editor finished, each time.
class ProfileOpener : public AccountScreensDelegate {
public:
    void updateUserInfoViewController(UpdateUserInfoViewController&, bool accountDeleted) override {
        finishes.push_back(accountDeleted);
    }
    std::vector<bool> finishes;
};

class OwnProfileFixture : public ::testing::Test {
protected:
    using json = nlohmann::json;
    static constexpr const char* kUser = "amy";
    static constexpr const char* kPassword = "secret";

    void SetUp() override {
        UiHarness::Setup setup;
        setup.network = true;
        ui = std::make_unique<UiHarness>(setup);
        registerCommonNibs();
        ASSERT_TRUE(ui->signIn(kUser, kPassword, R"({"clts":5,"contact_list":[{"name":"bob"}]})"));
        network().loginServers().accounts()->update(kUser, [](testnet::LoginAccount& account) {
            account.email = "amy@x.org";
            account.phone = "555 0100";
        });
    }

    testnet::TestNetwork& network() { return *ui->network(); }
    static const std::shared_ptr<TovikClient>& hub() { return Tovik::getClient(); }

    // The profile server checks amy's uploads with another key and refuses them,
    // or with hers again.
    void refuseUploads() { network().profileServer().setUserKey(kUser, network().subscriptions().publicKeyText()); }
    void acceptUploads() {
        auto& servers = network().loginServers();
        for (size_t i = 0; i < servers.size(); ++i) {
            const auto key = servers.at(i).userKey(kUser);
            if (!key.empty()) network().profileServer().setUserKey(kUser, key);
        }
    }

    // The editor shown, once the login server's user info has reached it.
    std::shared_ptr<UpdateUserInfoViewController> open(bool deleteButton = true) {
        editor = UpdateUserInfoViewController::initWithShowDeleteButton(deleteButton);
        editor->delegate = opener;
        editor->setShowCancel(true);
        stack = SafeNavigationController::initWithRootViewController(editor);
        ui->setRootViewController(stack);
        ui->pump();
        EXPECT_TRUE(waitFor([this] { return editor->userInfoCalled(); }));
        return editor;
    }

    std::shared_ptr<kit::ui::TextField> field(int tag) const {
        if (tag == UpdateUserInfoViewController::kStatusTag) return editor->customStatusText();
        return std::dynamic_pointer_cast<kit::ui::TextField>(ui->findByIdentifier("field_" + std::to_string(tag)));
    }
    // Puts the focus in the field as a tap would and types the text (one edit,
    // like a paste): whether the field took it.
    bool typeInto(int tag, const std::string& text) {
        const auto input = field(tag);
        if (!input || !input->becomeFirstResponder()) return false;
        const std::string before = input->text;
        ui->type(text);
        return input->text != before;
    }
    // Scrolls the editor until the view shows, then taps it.
    bool tapInScroll(const std::shared_ptr<kit::ui::View>& view) {
        const auto& scroll = editor->scrollView();
        const auto rect = view->convertRectToView(view->bounds(), scroll.get());
        scroll->setContentOffset({0, std::max(0.0, rect.y() - 100)}, false);
        ui->pump();
        return ui->tap(view);
    }
    bool saveShown() const {
        const auto item = editor->navigationItem()->rightBarButtonItem();
        return item && item->accessibilityIdentifier == "button_save";
    }
    bool save() {
        return saveShown() && ui->tapBarButton(stack, SystemHelper::localize("button_save"));
    }

    // Pumps, moving the clock on a little, until done; false after the bound.
    bool waitFor(const std::function<bool()>& done) {
        return eventually([&] {
            ui->advance(0.1);
            return done();
        }, 30.0);
    }

    // The bodies of the login servers' requests of the command, in order.
    std::vector<json> loginRequests(const std::string& command) {
        std::vector<json> found;
        auto& servers = network().loginServers();
        for (size_t i = 0; i < servers.size(); ++i)
            for (const auto& request : servers.at(i).requests())
                if (request.command == command) found.push_back(json::parse(request.body, nullptr, false));
        return found;
    }
    // The profile server's requests of the command, in order.
    std::vector<testnet::ProfileServer::Request> profileRequests(const std::string& command) {
        std::vector<testnet::ProfileServer::Request> found;
        for (const auto& request : network().profileServer().requests())
            if (request.body.is_object() && request.body.value("command", "") == command) found.push_back(request);
        return found;
    }
    bool alertSays(const std::string& key) const {
        const auto alert = ui->visibleAlert();
        const auto* view = dynamic_cast<kit::ui::AlertView*>(alert.get());
        return view && view->message == SystemHelper::localize(key);
    }

    std::unique_ptr<UiHarness> ui;
    std::shared_ptr<ProfileOpener> opener = std::make_shared<ProfileOpener>();
    std::shared_ptr<UpdateUserInfoViewController> editor;
    std::shared_ptr<SafeNavigationController> stack;
};

}  // namespace tovik::test
