#pragma once

// The application's welcome stack in the harness's window, with testnet's network in the
// process and no stored account: the road a new user takes from the welcome screen.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/TovikAppDelegate.h"
#include "foundation/StringHelper.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHud.h"
#include "kit/ui/Window.h"
#include "support/Eventually.h"
#include "testnet/TestNetwork.h"
#include "ui/account/AccountsViewController.h"
#include "ui/common/CommonNibs.h"

namespace tovik::test {

class AccountScreensFixture : public ::testing::Test {
protected:
    void start(kit::Size screen = {320, 568}) {
        UiHarness::Setup setup;
        setup.network = true;
        setup.screen = screen;
        ui = std::make_unique<UiHarness>(setup);
        registerCommonNibs();
        // The application's own window, as the shell shows it at the first run.
        app().showWelcomeScreen();
        app().window()->makeKeyAndVisible();
        ui->window()->hidden = true;
        ui->pump();
    }

    static TovikAppDelegate& app() { return TovikAppDelegate::sharedInstance(); }
    static const std::shared_ptr<TovikClient>& hub() { return Tovik::getClient(); }
    // An account the login servers know.
    void serverAccount(const std::string& name, const std::string& password, const std::string& email = {}) {
        testnet::LoginAccount entry;
        entry.passwordHash = StringHelper::md5hex(password);
        entry.email = email;
        entry.buddyList = R"({"clts":1,"contact_list":[]})";
        ui->network()->loginServers().accounts()->add(name, entry);
    }

    template <class T>
    std::shared_ptr<T> top() const {
        return std::dynamic_pointer_cast<T>(app().navController()->topViewController());
    }
    // Pumps, moving the clock on a little, until done; false after the bound.
    bool waitFor(const std::function<bool()>& done) {
        return eventually([&] {
            ui->advance(0.1);
            return done();
        }, 30.0);
    }
    // Types into the form's text row as a person would: a tap into its field, then the keys.
    void typeInto(AccountsViewController& form, size_t row, const std::string& text) {
        auto field = form.arrayCachedCells.at(row)->textFieldInput;
        ASSERT_TRUE(ui->tap(field)) << ui->tree();
        ui->pump();
        while (!field->text.empty()) ASSERT_TRUE(ui->deleteBackward());
        ASSERT_TRUE(ui->type(text));
        ui->pump();
    }
    std::string errorOf(AccountsViewController& form, int type) {
        const auto* row = form.accountEntryForType(type);
        return row ? row->error : std::string("no row");
    }
    // The application's busy indicator shows, once a hiding has had its time.
    bool busy() {
        ui->advance(0.5);
        return app().hud() && app().hud()->isShowing();
    }
    std::string alertMessage() const {
        const auto alert = ui->visibleAlertController();
        return alert ? alert->message : std::string();
    }

    std::unique_ptr<UiHarness> ui;
};

}  // namespace tovik::test
