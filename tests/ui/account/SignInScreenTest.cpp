// The sign-in form on the welcome stack and as the menu presents it for a stored account:
// signing in on the network, refusals with their texts, hints and alerts, the names a server
// offers, the reconnect countdown and the temporary account.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "AccountScreensFixture.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/SessionEvents.h"
#include "kit/ui/Keyboard.h"
#include "signin/AccountManager.h"
#include "ui/account/LogonUserSelectionViewController.h"
#include "ui/account/SignInViewController.h"
#include "ui/common/SafeNavigationController.h"

namespace tovik {
namespace {

// Drives the sign-in form by taps and by direct calls, then checks the form's rows, labels and bar
// buttons against the accounts AccountManager holds and the hub's sign-in state. SetUp runs before
// each test, so each begins with the app started and alice's server account in place. Tests of a
// real sign-in wait with waitFor until the hub has answered. The others pass an ErrorEvent or a
// CountDownEvent straight to the form's onEvent, so the test itself picks the answer and its
// moment.
class SignInScreenTest : public test::AccountScreensFixture {
protected:
    // Only alice is given to the server here, so the tests that continue as anna or nobody check
    // the stored account and not a finished sign-in.
    void SetUp() override {
        start();
        serverAccount("alice", "right12");
    }
    // Needs the screen with the existing-account button on show. A missed tap is recorded but does
    // not stop the test, because a gtest ASSERT cannot be used in a function that returns a value;
    // callers therefore check the result for null before using it.
    std::shared_ptr<SignInViewController> openSignIn() {
        EXPECT_TRUE(ui->tapIdentifier("button_existing_account")) << ui->tree();
        ui->advance(1);
        return top<SignInViewController>();
    }
    // Taps the bar of the app's own navigation stack, so it does not serve a form presented in a
    // stack of its own.
    void pressContinue() {
        ASSERT_TRUE(ui->tapBarButton(app().navController(), SystemHelper::localize("button_continue"))) << ui->tree();
        ui->pump();
    }
    // Builds the refusal that carries names, as {"users": [...]}. The list's length decides what
    // the form does: one name is used at once, while three or none open the choice.
    static std::shared_ptr<ErrorEvent> offering(const nlohmann::json& users) {
        return ErrorEvent::initWithError(CLIENT_ERROR_INVALID_USERNAME, "invalid username",
                                         nlohmann::json{{"users", users}});
    }
};

TEST_F(SignInScreenTest, AWrongPasswordShowsItsErrorAndTheNextContinueHashesWhatWasTyped) {
    auto form = openSignIn();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(ui->visibleScreen(), SignInViewController::kVisibleScreenCode);
    typeInto(*form, 0, "alice");
    typeInto(*form, 1, "wrong12");
    pressContinue();
    // Checked straight after the tap, before any wait for the hub's answer.
    EXPECT_TRUE(form->createdTempAccount()) << "stored before the hub is asked";
    ASSERT_TRUE(waitFor([&] { return !alertMessage().empty(); }));
    EXPECT_FALSE(form->layout()->labelErrorDetail->text.empty());
    // If the account still counted as hashed, the plain text typed next could be taken for a hash
    // and never be hashed itself.
    EXPECT_FALSE(form->account()->passwordIsHashed()) << "the refused hash is dropped";
    EXPECT_FALSE(busy());
    EXPECT_EQ(form->arrayCachedCells[1]->textFieldInput->displayedText().find("wrong"), std::string::npos);
    ui->saveScreen("sign_in_error");
    ASSERT_TRUE(ui->tapAlertButton(SystemHelper::localize("button_dismiss")));

    // The blanks are deliberate: the hash stored below is that of "right12" alone, so " right12 "
    // must lose them before it is hashed.
    typeInto(*form, 1, " right12 ");
    pressContinue();
    ASSERT_TRUE(waitFor([&] { return hub()->signedIn(); }));
    // Waited for separately, since the hub being signed in does not by itself mean that the form
    // has already left the top.
    ASSERT_TRUE(waitFor([&] { return top<SignInViewController>() == nullptr; }));
    const auto stored = AccountManager::getAccount("alice", "");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->password(), StringHelper::md5hex("right12"));
    EXPECT_TRUE(stored->everSuccessfullyLoggedIn());
    EXPECT_EQ(AccountManager::getActiveAccount()->username(), "alice");
}

TEST_F(SignInScreenTest, AStoredAccountShowsItsHashMaskedAndSignsInWithIt) {
    const auto stored = AccountManager::storeWithPasswordHash("alice", StringHelper::md5hex("right12"));
    // The account and the error are both handed over at creation, so the row and the error label
    // are filled without a tap or an event.
    auto form = SignInViewController::initWithAccount(stored, ErrorEvent::initWithError(CLIENT_ERROR_INVALID_PASSWORD));
    auto stack = SafeNavigationController::initWithRootViewController(form);
    app().navController()->presentViewController(stack, false);
    ui->advance(1);
    // The row holds a fixed mask in place of the hash. Continuing with the mask untouched must
    // send the stored hash; hashing the mask's own characters would not sign alice in.
    EXPECT_EQ(form->valueForRow(AccountRowPassword), SignInViewController::kHashMask);
    EXPECT_FALSE(form->rowTypeValid(AccountRowAtWork)) << "no switch for a stored account";
    EXPECT_FALSE(form->layout()->labelErrorDetail->text.empty()) << "the start-up error";
    ui->saveScreen("sign_in_stored");
    // The form sits in its own presented stack, so the button is looked for in that stack's bar.
    ASSERT_TRUE(ui->tapBarButton(stack, SystemHelper::localize("button_continue")));
    EXPECT_TRUE(waitFor([&] { return hub()->signedIn(); }));
}

TEST_F(SignInScreenTest, TheAtWorkSwitchShowsTheNetworkRowWhichAnAtWorkSignInNeeds) {
    auto form = openSignIn();
    ASSERT_NE(form, nullptr);
    auto& table = *form->layout()->tableAccount;
    EXPECT_EQ(table.numberOfRowsInSection(0), 3);
    form->switchTableViewCellValueChanged(true);
    EXPECT_EQ(table.numberOfRowsInSection(0), 4);
    EXPECT_EQ(form->layout()->labelInformation->text, SystemHelper::localize("tovik_work_instructions"));
    EXPECT_TRUE(form->layout()->buttonForgotPassword->hidden);
    // User name and password are both acceptable at work, which leaves the empty network row as
    // the one reason to refuse. No temporary account may be made in that case.
    form->setValueForRow("b", AccountRowUsername);
    form->setValueForRow("secret12", AccountRowPassword);
    form->continuePressed();
    EXPECT_EQ(errorOf(*form, AccountRowUsername), "") << "one character will do at work";
    EXPECT_EQ(errorOf(*form, AccountRowNetwork), SystemHelper::localize("initial_setup_invalid_url"));
    EXPECT_FALSE(form->createdTempAccount());

    // A name is entered first so that switching off has something to clear; otherwise a hidden
    // "acme" could still go along with a later sign-in.
    form->setValueForRow("acme", AccountRowNetwork);
    form->switchTableViewCellValueChanged(false);
    EXPECT_EQ(table.numberOfRowsInSection(0), 3);
    EXPECT_EQ(form->valueForRow(AccountRowNetwork), "") << "the network name goes with the switch";
    EXPECT_TRUE(form->layout()->labelInformation->text.empty());
}

// Nobody presses Continue here: the event alone replaces the typed address with "alice", keeps the
// password and goes on within the same call.
TEST_F(SignInScreenTest, OneOfferedNameSignsInAgainAtOnce) {
    auto form = openSignIn();
    ASSERT_NE(form, nullptr);
    form->setValueForRow("alice@example.com", AccountRowUsername);
    form->setValueForRow("right12", AccountRowPassword);
    form->onEvent(offering({"alice"}));
    EXPECT_EQ(form->valueForRow(AccountRowUsername), "alice");
    EXPECT_TRUE(form->createdTempAccount()) << "continued with the offered name";
    EXPECT_TRUE(waitFor([&] { return hub()->signedIn(); }));
}

TEST_F(SignInScreenTest, SeveralOfferedNamesOpenTheChoiceAndThePickedOneIsSignedIn) {
    auto form = openSignIn();
    ASSERT_NE(form, nullptr);
    // The user name is left empty on purpose, as the picked name fills it in. The password has to
    // outlast the visit to the choice, which is why the same form must be back on top afterwards.
    form->setValueForRow("right12", AccountRowPassword);
    form->onEvent(offering({"ann", "anna", "annie"}));
    ui->advance(1);
    const auto choice = top<LogonUserSelectionViewController>();
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->arrayUsers().size(), 3u);
    EXPECT_EQ(ui->rowTexts(*choice->tableUsers()).size(), 3u);
    EXPECT_EQ(ui->visibleAlertController(), nullptr) << "no alert with the names";
    ui->saveScreen("sign_in_choice");
    ASSERT_TRUE(ui->tapText("anna"));
    ui->advance(1);
    EXPECT_EQ(top<SignInViewController>(), form);
    EXPECT_EQ(form->valueForRow(AccountRowUsername), "anna");
    EXPECT_TRUE(AccountManager::accountExists("anna", "")) << "the sign-in went on with the name";

    // An explicit array is needed, because empty braces would make a JSON null and not an empty
    // list.
    form->onEvent(offering(nlohmann::json::array()));
    ui->advance(1);
    ASSERT_NE(top<LogonUserSelectionViewController>(), nullptr) << "an empty list opens an empty choice";
    EXPECT_TRUE(top<LogonUserSelectionViewController>()->arrayUsers().empty());
}

// One listener serves both passes, so its list must end with the single "bob" of the first pass.
// Neither closeWindow after the tap nor two presses of back may add to it.
TEST_F(SignInScreenTest, TheChoiceReportsOnlyItsFirstTapAndBackReportsNothing) {
    struct Listener : LogonUsersViewDelegate {
        std::vector<std::string> picked;
        void logonUserViewController(LogonUserSelectionViewController&, const std::string& user) override {
            picked.push_back(user);
        }
    };
    const auto listener = std::make_shared<Listener>();
    for (const bool back : {false, true}) {
        auto choice = LogonUserSelectionViewController::initWithUserNames({"ann", "bob"});
        choice->delegate = listener;
        app().navController()->pushViewController(choice, false);
        ui->advance(1);
        if (back) {
            choice->onBackPressed();
            choice->onBackPressed();
        } else {
            ASSERT_TRUE(ui->tapText("bob"));
            choice->closeWindow();
            // The listener only records the name, so the test takes the choice off the stack
            // itself before the next pass.
            app().navController()->popViewControllerAnimated(false);
        }
        ui->advance(1);
    }
    EXPECT_EQ(listener->picked, std::vector<std::string>{"bob"});
}

TEST_F(SignInScreenTest, TheCountdownShowsItsSecondsWithCancelThenSignsInAgain) {
    auto form = openSignIn();
    ASSERT_NE(form, nullptr);
    const std::string cancel = SystemHelper::localize("button_cancel");
    // For each second from 5 to 1 the label carries the number, as in " 5 " between its two texts,
    // and Cancel stands last in the bar. The form is not busy while it counts, so Cancel can be
    // tapped.
    for (int left = 5; left >= 1; --left) {
        form->onEvent(CountDownEvent::initWithType(EVENT_RECONNECT_COUNT_DOWN, left));
        ui->pump();
        EXPECT_EQ(form->layout()->labelReconnect->text,
                  SystemHelper::localize("reconnecting_in") + " " + std::to_string(left) + " " +
                      SystemHelper::localize("seconds"));
        EXPECT_FALSE(form->layout()->labelReconnect->hidden);
        EXPECT_EQ(ui->barButtons(*app().navController()).back(), cancel) << left;
        EXPECT_FALSE(busy());
    }
    // Zero ends the count and starts the sign-in: the label hides, the form turns busy and
    // Continue takes Cancel's place.
    form->onEvent(CountDownEvent::initWithType(EVENT_RECONNECT_COUNT_DOWN, 0));
    ui->pump();
    EXPECT_TRUE(form->layout()->labelReconnect->hidden);
    EXPECT_TRUE(busy());
    EXPECT_EQ(ui->barButtons(*app().navController()).back(), SystemHelper::localize("button_continue"));

    // A fresh count, cancelled at 3. Here the form must come out idle, unlike after the 0 above,
    // which made it busy.
    form->onEvent(CountDownEvent::initWithType(EVENT_RECONNECT_COUNT_DOWN, 3));
    ASSERT_TRUE(ui->tapBarButton(app().navController(), cancel));
    EXPECT_FALSE(busy()) << "the hub's closing 0 after a cancel starts nothing";
    EXPECT_EQ(ui->barButtons(*app().navController()).back(), SystemHelper::localize("button_continue"));
    EXPECT_TRUE(form->layout()->labelReconnect->hidden);
}

TEST_F(SignInScreenTest, RefusalsAlertOnlyInTheForegroundButAlwaysShowUnderTheTable) {
    auto form = openSignIn();
    ASSERT_NE(form, nullptr);
    const struct {
        int code;
        const char* key;
        bool foregroundOnly;
    } cases[] = {{CLIENT_ERROR_INVALID_USERNAME, "error_invalid_credentials", true},
                 {CLIENT_ERROR_INVALID_PASSWORD, "error_invalid_credentials", true},
                 {CLIENT_ERROR_NO_INTERNET, "error_network_connectivity", true},
                 {CLIENT_ERROR_TOO_MANY_SIGN_INS, "error_invalid_credentials_max", true},
                 {CLIENT_ERROR_LOGIN_SERVER_INVALID_RESPONSE, "error_unknown_contact_support", false},
                 {CLIENT_ERROR_BANNED, "error_banned", false}};
    for (const bool background : {false, true}) {
        hub()->setBackground(background);
        for (const auto& c : cases) {
            // Made busy before each refusal, so that the check below proves the refusal ended it.
            form->setBusy("signing");
            form->onEvent(ErrorEvent::initWithError(c.code));
            ui->advance(0.5);
            // In the background, CLIENT_ERROR_BANNED still alerts (foregroundOnly is false), while
            // CLIENT_ERROR_NO_INTERNET gives no alert and an empty message. That makes six alerts
            // in the first pass and two in the second.
            const bool alerted = !background || !c.foregroundOnly;
            EXPECT_EQ(alertMessage(), alerted ? SystemHelper::localize(c.key) : "") << c.code << background;
            EXPECT_FALSE(form->layout()->labelErrorDetail->text.empty()) << c.code << background;
            EXPECT_FALSE(busy()) << c.code;
            // Dismissed before the next case: the first two share a text, so an alert left
            // standing could pass for the second one's.
            if (alerted) {
                ASSERT_TRUE(ui->tapAlertButton(SystemHelper::localize("button_dismiss")));
            }
            ui->advance(0.5);
        }
    }
    hub()->setBackground(false);
}

TEST_F(SignInScreenTest, BackRemovesTheNeverSignedInAccountAndBringsThePreviousOneBack) {
    // Stored before the form makes its own account, so that there is an earlier one to return to.
    const auto previous = AccountManager::storeWithPasswordHash("carol", StringHelper::md5hex("pw12345"));
    auto form = openSignIn();
    ASSERT_NE(form, nullptr);
    form->setValueForRow("nobody", AccountRowUsername);
    form->setValueForRow("secret12", AccountRowPassword);
    form->continuePressed();
    EXPECT_TRUE(AccountManager::accountExists("nobody", ""));
    // Pressed twice before any time passes. The second press must neither pop another screen nor
    // disturb carol, who is active again.
    form->onBackPressed();
    form->onBackPressed();
    ui->advance(1);
    EXPECT_FALSE(AccountManager::accountExists("nobody", ""));
    EXPECT_EQ(AccountManager::getActiveAccount()->username(), "carol");
    EXPECT_EQ(app().navController()->viewControllers().size(), 1u) << "popped once";
}

}  // namespace
}  // namespace tovik
