// The account forms' checks in the client's window, as a person meets them with the
// mouse and the keys: what a row says of itself (its mark, its error) follows what was
// typed in it and what the network answered about it.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/TovikAppDelegate.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableView.h"
#include "signin/AccountManager.h"
#include "testnet/CompanyNetworks.h"
#include "ui/account/CreateAccountViewController.h"
#include "ui/account/SignInTableViewCell.h"
#include "ui/account/SignInViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

class WindowAccountFormChecksTest : public WindowProgramFixture {
protected:
    // From the welcome screen's button, the form of the kind on top once it shows its rows.
    template <class Form>
    std::shared_ptr<Form> formFromWelcome(const char* button) {
        launchAtWelcome();
        if (HasFatalFailure()) return nullptr;
        ui_->window()->hidden = true;
        waitForPointer();
        if (HasFatalFailure()) return nullptr;
        if (!clickView(ui_->findByIdentifier(button))) {
            ADD_FAILURE() << ui_->tree();
            return nullptr;
        }
        std::shared_ptr<Form> form;
        const bool shown = pumpUntil([&] {
            kit::Clock::advance(0.1);
            form = std::dynamic_pointer_cast<Form>(TovikAppDelegate::sharedInstance().navController()->topViewController());
            return form && form->isVisible() && !form->arrayCachedCells.empty();
        });
        EXPECT_TRUE(shown) << ui_->tree();
        settle();
        return shown ? form : nullptr;
    }
};

// A sign-in form reached from the welcome screen, and what is typed into its rows.
struct RefusalCase {
    const char* name;
    const char* welcomeButton;
    std::vector<std::pair<int, std::string>> typed;  // row type, text
};
void PrintTo(const RefusalCase& form, std::ostream* out) { *out << form.name; }

class WindowRefusedPasswordTest : public WindowAccountFormChecksTest, public testing::WithParamInterface<RefusalCase> {
protected:
    // bob on the network, and erin of the company network "acme", each with the password "secret12".
    void SetUp() override {
        WindowAccountFormChecksTest::SetUp();
        if (HasFatalFailure()) return;
        testnet::LoginAccount bob;
        bob.passwordHash = StringHelper::md5hex("secret12");
        bob.buddyList = R"({"clts":1,"contact_list":[]})";
        ui_->network()->loginServers().accounts()->add("bob", bob);
        testnet::CompanyNetworks::Member erin;
        erin.network = "acme";
        erin.username = "erin";
        erin.passwordHash = StringHelper::md5hex("secret12");
        ui_->network()->companies().addMember(erin);
    }
    // The form's row of the type: its index in the rows.
    static size_t rowOf(const SignInViewController& form, int type) {
        for (size_t i = 0; i < form.arrayRows.size(); ++i)
            if (form.arrayRows[i].type == type) return i;
        ADD_FAILURE() << "no row of type " << type;
        return 0;
    }
};

// The network refuses the password: its row no longer says it is good, until the
// person types in it again.
TEST_P(WindowRefusedPasswordTest, AWrongPasswordTakesAwayItsRowsCheckUntilTypedAgain) {
    const auto form = formFromWelcome<SignInViewController>(GetParam().welcomeButton);
    ASSERT_NE(form, nullptr);
    std::vector<std::pair<size_t, std::string>> rows;
    for (const auto& [type, text] : GetParam().typed) rows.emplace_back(rowOf(*form, type), text);
    typeIntoRows(*form, rows);
    if (HasFatalFailure()) return;
    const auto& password = form->arrayCachedCells.at(rowOf(*form, AccountRowPassword));
    ASSERT_TRUE(password->validateImageShown()) << "a password of the right length looks good before it is sent";
    const auto stack = TovikAppDelegate::sharedInstance().navController();
    ASSERT_TRUE(clickContinue()) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] { return stack->presentedViewController() != nullptr; })) << ui_->tree();
    settle();
    const std::string screen = std::string("window-wrong-password-") + GetParam().name;
    ui_->saveScreen(screen);
    EXPECT_FALSE(form->layout()->labelErrorDetail->text.empty()) << ui_->tree();
    EXPECT_FALSE(password->validateImageShown()) << "a refused password's check beside its error\n" << ui_->tree();
    EXPECT_TRUE(form->arrayCachedCells.at(rowOf(*form, AccountRowUsername))->validateImageShown()) << ui_->tree();

    ASSERT_TRUE(clickUntil([&] { return centreOfText(SystemHelper::localize("button_dismiss")); },
                           [&] { return stack->presentedViewController() == nullptr; }))
        << ui_->tree();
    settle();
    ui_->saveScreen(screen + "-dismissed");
    EXPECT_FALSE(password->validateImageShown()) << ui_->tree();
    ASSERT_TRUE(clickView(password->textFieldInput)) << ui_->tree();
    typeKeys("3");
    settle();
    ui_->saveScreen(screen + "-typed-again");
    EXPECT_TRUE(password->validateImageShown()) << "typed again, the row is checked again\n" << ui_->tree();
}

INSTANTIATE_TEST_SUITE_P(
    EachSignIn, WindowRefusedPasswordTest,
    testing::Values(RefusalCase{"sign-in", "button_existing_account",
                                {{AccountRowUsername, "bob"}, {AccountRowPassword, "wrong12"}}},
                    RefusalCase{"at-work", "button_at_work",
                                {{AccountRowUsername, "erin"}, {AccountRowPassword, "wrong12"}, {AccountRowNetwork, "acme"}}}),
    [](const testing::TestParamInfo<RefusalCase>& info) {
        std::string name;
        for (const char* c = info.param.name; *c; ++c)
            if (*c != '-') name += *c;
        return name;
    });

// A stored account whose password the network no longer takes, switched to through
// the grid: the form the menu presents shows the stored password without a check.
TEST_F(WindowAccountFormChecksTest, TheFormOfAStoredAccountsRefusedPasswordShowsItWithoutACheck) {
    testnet::LoginAccount olive;
    olive.passwordHash = StringHelper::md5hex("changed12");
    olive.buddyList = R"({"clts":1,"contact_list":[]})";
    ui_->network()->loginServers().accounts()->add("olive", olive);
    signInByTheControl("ann", R"({"clts":1,"contact_list":[]})");
    if (HasFatalFailure()) return;
    AccountManager::storeWithPasswordHash("olive", StringHelper::md5hex("olive12"));
    auto& app = TovikAppDelegate::sharedInstance();
    const auto deck = app.menuController();
    ASSERT_TRUE(pumpUntil([&] { return app.window()->rootViewController() == deck; })) << ui_->tree();
    waitForPointer();
    if (HasFatalFailure()) return;
    clickTileOfTheGrid(deck, "olive");
    if (HasFatalFailure()) return;
    std::shared_ptr<SignInViewController> form;
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        const auto stack = std::dynamic_pointer_cast<kit::ui::NavigationController>(deck->presentedViewController());
        form = stack ? std::dynamic_pointer_cast<SignInViewController>(stack->topViewController()) : nullptr;
        return form && form->isVisible() && form->arrayCachedCells.size() > 1;
    })) << ui_->tree();
    settle();
    ui_->saveScreen("window-stored-account-refused-password");
    const auto& password = *form->arrayCachedCells.at(1);
    EXPECT_EQ(password.textFieldInput->text, SignInViewController::kHashMask);
    EXPECT_FALSE(password.validateImageShown()) << "a refused password's check beside its error\n" << ui_->tree();
}

// Sign-up: a field the person only passed through says nothing when left; Return after
// too short a password says so, and once typed on the error goes without leaving its space.
TEST_F(WindowAccountFormChecksTest, SignUpScoldsNoFieldLeftEmptyAndAClearedErrorLeavesNoGap) {
    const auto form = formFromWelcome<CreateAccountViewController>("button_new_account");
    ASSERT_NE(form, nullptr);
    const auto& name = form->arrayCachedCells.at(AccountRowUsername);
    const auto& password = form->arrayCachedCells.at(AccountRowPassword);
    const auto& email = form->arrayCachedCells.at(AccountRowEmail);
    ASSERT_TRUE(clickView(name->textFieldInput)) << ui_->tree();
    typeKeys("gina1");
    // Into the password and out again, nothing typed there; then Return in the name
    // brings the focus back to it.
    ASSERT_TRUE(clickUntil([&] { return centreOfShown(password->textFieldInput); },
                           [&] { return password->textFieldInput->isFirstResponder(); }))
        << ui_->tree();
    ASSERT_TRUE(clickUntil([&] { return centreOfShown(name->textFieldInput); },
                           [&] { return name->textFieldInput->isFirstResponder(); }))
        << ui_->tree();
    settle();
    ui_->saveScreen("window-sign-up-password-left-empty");
    EXPECT_FALSE(password->hasError()) << "scolded for a field left empty\n" << ui_->tree();
    typeKeys("\n");
    settle();
    ui_->saveScreen("window-sign-up-password-entered");
    EXPECT_TRUE(password->textFieldInput->isFirstResponder()) << ui_->tree();
    EXPECT_FALSE(password->hasError()) << "scolded on coming into an empty field\n" << ui_->tree();

    // Return after too short a password says so under the field, which keeps the focus;
    // the password typed on ends the error, and the next row comes up under the field again.
    typeKeys("ab\n");
    settle();
    ui_->saveScreen("window-sign-up-password-too-short");
    ASSERT_TRUE(password->hasError()) << ui_->tree();
    EXPECT_TRUE(password->textFieldInput->isFirstResponder()) << ui_->tree();
    EXPECT_GT(inWindow(*password).height(), SignInTableViewCell::kRowHeight) << ui_->tree();
    typeKeys("cd12");
    settle();
    ui_->saveScreen("window-sign-up-password-error-cleared");
    EXPECT_FALSE(password->hasError()) << ui_->tree();
    EXPECT_EQ(inWindow(*password).height(), SignInTableViewCell::kRowHeight) << "a gap where the error was\n"
                                                                              << ui_->tree();
    EXPECT_EQ(inWindow(*email).y(), inWindow(*password).y() + SignInTableViewCell::kRowHeight) << ui_->tree();
}

}  // namespace
}  // namespace tovik
