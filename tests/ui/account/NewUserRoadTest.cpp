// The road a new user takes: the welcome screen, the sign-up form with the server's name
// check, the account stored and signed in, and the stored hash signing in again.
#include <gtest/gtest.h>

#include "AccountScreensFixture.h"
#include "config/TovikConfig.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "hub/events/ErrorEvent.h"
#include "signin/AccountManager.h"
#include "ui/account/CreateAccountViewController.h"
#include "ui/account/SignInViewController.h"
#include "ui/account/WelcomeViewController.h"
#include "ui/common/Slydeck.h"

namespace tovik {
namespace {

// Walks from the welcome screen into the sign-in and sign-up forms and on to a stored, signed-in
// account. The full walk types and taps as a user would and waits for the test network's answers,
// while the refusal and retry tests hand error events to the open form. SetUp() keeps the welcome
// controller from the bottom of the stack, and openSignUp() starts from its button, so it needs
// the welcome screen on top.
class NewUserRoadTest : public test::AccountScreensFixture {
protected:
    void SetUp() override {
        start();
        welcome = std::dynamic_pointer_cast<WelcomeViewController>(app().navController()->viewControllers().front());
        ASSERT_NE(welcome, nullptr);
    }
    // Uses an expectation because an assertion cannot stand in a function that returns a value. If
    // the tap fails, top() finds no sign-up form and the result is null, which the callers check.
    std::shared_ptr<CreateAccountViewController> openSignUp() {
        EXPECT_TRUE(ui->tapIdentifier("button_new_account")) << ui->tree();
        ui->advance(1);
        return top<CreateAccountViewController>();
    }

    std::shared_ptr<WelcomeViewController> welcome;
};

TEST_F(NewUserRoadTest, TheWelcomeChoicesOpenTheirFormsAndEachPressReportsAgain) {
    ui->saveScreen("welcome");
    EXPECT_EQ(ui->visibleScreen(), WelcomeViewController::kVisibleScreenCode);
    const struct {
        const char* button;
        int type;
        bool signIn, mesh;
    } rows[] = {{"button_existing_account", 1, true, false},
                {"button_new_account", 0, false, false},
                {"button_at_work", 2, true, true}};
    for (const auto& row : rows) {
        // The second press shows that a choice works again after the user has come back from its
        // form.
        for (int press = 0; press < 2; ++press) {
            app().navController()->popToRootViewControllerAnimated(false);
            ui->advance(1);
            ASSERT_TRUE(ui->tapIdentifier(row.button)) << row.button << ui->tree();
            ui->advance(1);
            EXPECT_EQ(welcome->accountType(), row.type);
            // top() gives null when the screen on top has another type, so the two lookups tell
            // which form was opened.
            const auto signIn = top<SignInViewController>();
            EXPECT_EQ(signIn != nullptr, row.signIn) << row.button;
            if (signIn) {
                EXPECT_EQ(signIn->isMesh(), row.mesh) << row.button;
            }
            EXPECT_EQ(top<CreateAccountViewController>() != nullptr, !row.signIn) << row.button;
        }
    }
}

TEST_F(NewUserRoadTest, WithoutAccountManagementOnlyTheSignInChoicesShow) {
    app().navController()->popToRootViewControllerAnimated(false);
    (*TovikConfig::get()->getConfig())["allowAccounts"] = false;
    // Made after the setting changed, and shown as the root of the harness's window, so the check
    // does not depend on the welcome screen that was loaded before.
    auto fresh = std::make_shared<WelcomeViewController>();
    ui->setRootViewController(fresh);
    ui->pump();
    EXPECT_TRUE(fresh->layout()->buttonDontHaveTovikAccount->hidden);
    EXPECT_FALSE(fresh->layout()->buttonHaveTovikAccount->hidden);
    EXPECT_FALSE(fresh->layout()->buttonAtWork->hidden);
}

TEST_F(NewUserRoadTest, ATakenNameThenAFreeOneSignsUpStoresTheTrimmedHashAndSignsIn) {
    // Known to the server but not stored on the device, so the local check passes and only the
    // server can refuse it.
    serverAccount("takenname", "other1");
    auto form = openSignUp();
    ASSERT_NE(form, nullptr) << ui->tree();
    EXPECT_EQ(ui->visibleScreen(), CreateAccountViewController::kVisibleScreenCode);

    typeInto(*form, 0, "takenname");
    EXPECT_TRUE(form->arrayCachedCells[0]->validateImageShown()) << "locally valid while typing";
    // The trailing blank matters: the stored hash is compared further down with that of "secret1"
    // without it.
    typeInto(*form, 1, "secret1 ");
    // The refusal comes from the server after a while and appears as the row's error.
    ASSERT_TRUE(waitFor([&] { return !errorOf(*form, AccountRowUsername).empty(); }));
    EXPECT_FALSE(form->usernameValidatedByServer());

    // typeInto() deletes the old name first. The new one needs its own confirmation, which is
    // awaited below before the form counts as complete.
    typeInto(*form, 0, "newuser");
    typeInto(*form, 2, "new@example.com ");
    EXPECT_EQ(form->valueForRow(AccountRowEmail), "new@example.com") << "the blank goes at once";
    ASSERT_TRUE(waitFor([&] { return form->usernameValidatedByServer(); }));
    EXPECT_TRUE(form->validInputComplete());
    EXPECT_TRUE(form->rightButtonEnabled());
    ui->saveScreen("sign_up_filled");

    ASSERT_TRUE(ui->tapBarButton(app().navController(), SystemHelper::localize("button_continue")));
    // Storing the account and being signed in are awaited separately, as each may come some time
    // after the press. An alert's text is added to a failure, since it may tell why.
    ASSERT_TRUE(waitFor([&] { return AccountManager::accountExists("newuser", ""); })) << alertMessage();
    const auto stored = AccountManager::getAccount("newuser", "");
    EXPECT_EQ(stored->password(), StringHelper::md5hex("secret1")) << "the hash of the trimmed password";
    ASSERT_TRUE(waitFor([&] { return hub()->signedIn(); }));
    // The cast to the base class gives both sides the same pointer type; the menu has now replaced
    // the welcome stack as the window's root.
    EXPECT_EQ(app().window()->rootViewController(),
              std::static_pointer_cast<kit::ui::ViewController>(app().menuController()));

    // The next start signs in with the stored hash alone.
    hub()->signOut();
    // Waits for the end of signing out as well, so that the new sign-in does not start in the
    // middle of it.
    ASSERT_TRUE(waitFor([&] { return !hub()->signedIn() && !hub()->signingOut(); }));
    hub()->signIn(AccountManager::getAccount("newuser", ""), true, false);
    EXPECT_TRUE(waitFor([&] { return hub()->signedIn(); }));
}

TEST_F(NewUserRoadTest, ServerRefusalsOfTheSignUpShowUnderTheirRowsOrAsAlerts) {
    auto form = openSignUp();
    ASSERT_NE(form, nullptr);
    // A row of 0 or more names where the text must appear; -1 means an alert, with the same text
    // in the form's detail label.
    const struct {
        int code;
        int row;  // -1: an alert
        const char* key;
    } cases[] = {
        {CLIENT_ERROR_DUPLICATE_USERNAME, AccountRowUsername, "signup_username_not_available"},
        {CLIENT_ERROR_INVALID_CHARACTER, AccountRowUsername, "invalid_username_character"},
        {CLIENT_ERROR_INVALID_EMAIL, AccountRowEmail, "text_enter_valid_email"},
        {CLIENT_ERROR_NO_INTERNET, -1, "error_network_connectivity"},
        {CLIENT_ERROR_LOGIN_SERVER_INVALID_RESPONSE, -1, "error_unknown_contact_support"},
        {CLIENT_ERROR_DAILY_RATE_EXCEEDED, -1, "daily_account_creation_exceeded"},
        {CLIENT_ERROR_MONTHLY_RATE_EXCEEDED, -1, "account_creation_exceeded"},
        {CLIENT_ERROR_ACCOUNT_CREATION_NO_ANSWER, -1, "error_sign_in_unavailable"},
    };
    for (const auto& c : cases) {
        // Set anew for each case, so that every refusal has to end the busy state itself.
        form->setBusy("busy");
        form->onEvent(ErrorEvent::initWithError(c.code));
        ui->advance(0.5);
        const std::string text = SystemHelper::localize(c.key);
        if (c.row >= 0) {
            EXPECT_EQ(errorOf(*form, c.row), text) << c.code;
            // Cleared so that the next case cannot meet an error left by this one.
            form->accountEntryForType(c.row)->error.clear();
        } else {
            EXPECT_EQ(alertMessage(), text) << c.code;
            EXPECT_EQ(form->layout()->labelErrorDetail->text, text) << c.code;
            // The alert has to go before the next case, which would otherwise read this one's
            // text.
            ASSERT_TRUE(ui->tapAlertButton(SystemHelper::localize("button_dismiss")));
        }
        EXPECT_FALSE(busy()) << c.code;
    }
    // The server's own text wins over the key.
    form->onEvent(ErrorEvent::initWithErrorAndErrorMessage(CLIENT_ERROR_DUPLICATE_USERNAME, "x", "Taken, sorry"));
    EXPECT_EQ(errorOf(*form, AccountRowUsername), "Taken, sorry");
    // In the background a lost connection shows nothing and only ends the busy state.
    hub()->setBackground(true);
    form->setBusy("busy");
    form->onEvent(ErrorEvent::initWithError(CLIENT_ERROR_LOGIN_SERVER_IO));
    ui->advance(0.5);
    EXPECT_EQ(ui->visibleAlertController(), nullptr);
    EXPECT_FALSE(busy());
    hub()->setBackground(false);
}

// The button is never pressed here. The rows are filled and the busy state set as if a request
// were under way, so the account can reach the server only through the request the form sends on
// this event.
TEST_F(NewUserRoadTest, BackupLoginServersGiveTheRetryNoteAndTheSameRequestAgain) {
    auto form = openSignUp();
    ASSERT_NE(form, nullptr);
    form->setValueForRow("retryuser", AccountRowUsername);
    form->setValueForRow("secret1", AccountRowPassword);
    form->setValueForRow("retry@example.com", AccountRowEmail);
    form->setBusy(SystemHelper::localize("hud_creating_account"));
    form->onEvent(ErrorEvent::initWithError(CLIENT_ERROR_BACKUP_LOGIN_SERVERS));
    ui->pump();
    EXPECT_TRUE(busy()) << "the busy state stays";
    ASSERT_NE(app().hud(), nullptr);
    // The note is the localized retry text in round brackets, shown as the indicator's detail
    // line.
    EXPECT_EQ(app().hud()->detailsLabelText(), "(" + SystemHelper::localize("button_retry") + ")");
    const auto& accounts = *ui->network()->loginServers().accounts();
    // The reference follows the server's own table, so each poll sees its current state. Exactly
    // one match is wanted.
    EXPECT_TRUE(waitFor([&] { return accounts.namesMatching("retryuser", "").size() == 1; }));
}

}  // namespace
}  // namespace tovik
