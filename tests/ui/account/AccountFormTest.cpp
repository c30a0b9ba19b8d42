// The account form's row checks for each form and edition, its completeness, the keyboard
// offset, alerts, and the password recovery and add-account screens built on it.
#include <gtest/gtest.h>

#include "AccountScreensFixture.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "hub/events/ErrorEvent.h"
#include "kit/ui/Keyboard.h"
#include "signin/AccountManager.h"
#include "ui/account/AddAccountViewController.h"
#include "ui/account/CreateAccountViewController.h"
#include "ui/account/ForgotPasswordViewController.h"
#include "ui/account/SignInViewController.h"
#include "ui/common/SafeNavigationController.h"

namespace tovik {
namespace {

// Drives the account screens partly by calling their methods and partly by taps and keys in the
// harness, then reads the outcome from row errors, the detail label, the busy indicator and the
// top of the navigation stack. Forms that must be on the stack go through push(), which moves the
// clock on before a test reads their rows or cells. Some answers are handed straight to onEvent()
// and can be checked at once; the recovery test also lets the test network answer, which has to be
// awaited with waitFor().
class AccountFormTest : public test::AccountScreensFixture {
protected:
    void SetUp() override { start(); }
    // Returns the form with its concrete type, so the caller can go on to members of the derived
    // class. The second on the clock lets the push settle first.
    template <class Form>
    std::shared_ptr<Form> push(std::shared_ptr<Form> form) {
        app().navController()->pushViewController(form, false);
        ui->advance(1);
        return form;
    }
};

TEST_F(AccountFormTest, RowChecksFollowTheFormTheEditionAndTheStoredAccounts) {
    // Stored in lower case on purpose: the "StoredName" case below then shows that the search for
    // an existing account ignores case.
    AccountManager::storeWithPasswordHash("storedname", StringHelper::md5hex("pw12345"));
    auto signUp = push(std::make_shared<CreateAccountViewController>());
    auto signIn = SignInViewController::initWithMesh(false);
    auto atWork = SignInViewController::initWithMesh(true);
    // Neither sign-in form goes onto the navigation stack, so view() is asked for here to load
    // each one before its rows are used.
    signIn->view();
    atWork->view();
    // The length cases sit on both sides of each limit: sign-up refuses four characters and takes
    // five, consumer sign-in refuses two and takes three, and at work a single one passes. A
    // stored name is refused only where a new account would be made. Sign-up has no network row,
    // so that check fails without any text to show.
    const struct {
        AccountsViewController* form;
        int type;
        const char* value;
        bool valid;
        const char* error;  // shown when the check may show it
    } cases[] = {
        {signUp.get(), AccountRowUsername, "abcd", false, "error_short_username"},
        {signUp.get(), AccountRowUsername, "abcde", true, ""},
        {signUp.get(), AccountRowUsername, "StoredName", false, "text_useraccount_already_exists"},
        {signUp.get(), AccountRowEmail, "", false, "text_enter_valid_email"},
        {signUp.get(), AccountRowEmail, "a@b", false, "text_enter_valid_email"},
        {signUp.get(), AccountRowEmail, "ann@example.com", true, ""},
        {signUp.get(), AccountRowPhone, "", true, ""},
        {signUp.get(), AccountRowNetwork, "acme", false, ""},
        {signIn.get(), AccountRowUsername, "ab", false, "error_short_username"},
        {signIn.get(), AccountRowUsername, "abc", true, ""},
        {signIn.get(), AccountRowUsername, "storedname", true, ""},
        {signIn.get(), AccountRowAtWork, "", true, ""},
        {signIn.get(), AccountRowNetwork, "", true, ""},
        {atWork.get(), AccountRowUsername, "a", true, ""},
        {atWork.get(), AccountRowNetwork, "", false, "initial_setup_invalid_url"},
    };
    for (const auto& c : cases) {
        const std::string label = std::to_string(c.type) + " '" + c.value + "'";
        // Several cases share a form and a row, so an error left by the previous case would spoil
        // the quiet check below.
        for (auto& row : c.form->arrayRows) row.error.clear();
        EXPECT_EQ(c.form->isValidEntry(c.type, c.value, true), c.valid) << label;
        // With true as its last argument the check only answers and must leave the row's error
        // empty. For sign-up's missing network row errorOf() gives "no row", hence the two
        // expected values.
        EXPECT_EQ(errorOf(*c.form, c.type), c.form->rowTypeValid(c.type) ? "" : "no row") << "quiet: " << label;
        // The same check with false writes its text into the row. Its answer was compared above
        // and is dropped here.
        c.form->isValidEntry(c.type, c.value, false);
        const std::string shown = *c.error ? SystemHelper::localize(c.error) : std::string();
        if (c.form->rowTypeValid(c.type)) {
            EXPECT_EQ(errorOf(*c.form, c.type), shown) << label;
        }
    }
    EXPECT_EQ(signUp->valueForRow(AccountRowNetwork), "") << "a missing row reads empty";
    // The password rule is the configuration's; a blank password never passes.
    EXPECT_FALSE(signUp->isValidEntry(AccountRowPassword, "", true));
}

// Values go straight into the rows, without keys or a server. At the first check both the e-mail
// and the confirmation are missing, at the second only the confirmation, so the event alone turns
// the answer to true.
TEST_F(AccountFormTest, CompletenessNeedsEveryCountedRowAndForSignUpTheServersWord) {
    auto signUp = push(std::make_shared<CreateAccountViewController>());
    signUp->setValueForRow("newname", AccountRowUsername);
    signUp->setValueForRow("secret12", AccountRowPassword);
    EXPECT_FALSE(signUp->validInputComplete()) << "no e-mail";
    signUp->setValueForRow("new@example.com", AccountRowEmail);
    EXPECT_FALSE(signUp->validInputComplete()) << "the server has not confirmed the name";
    signUp->onEvent(Event::initWithType(EVENT_USERNAME_AVAILABLE));
    EXPECT_TRUE(signUp->validInputComplete()) << "the phone never counts";
    signUp->setValueForRow("NEWNAME", AccountRowUsername);
    EXPECT_TRUE(signUp->validInputComplete()) << "the confirmation ignores case";
    // All values are still valid at this point, so the error text by itself makes the form
    // incomplete.
    signUp->accountEntryForType(AccountRowEmail)->error = "refused";
    EXPECT_FALSE(signUp->validInputComplete()) << "a row with an error";

    auto signIn = push(SignInViewController::initWithMesh(false));
    EXPECT_FALSE(signIn->validInputComplete());
    signIn->setValueForRow("bob", AccountRowUsername);
    signIn->setValueForRow("secret12", AccountRowPassword);
    EXPECT_TRUE(signIn->validInputComplete()) << "a consumer's network row does not count";
    // The network row is still empty. Turning the switch on makes it count, and the form that was
    // complete a moment ago no longer is.
    signIn->switchTableViewCellValueChanged(true);
    EXPECT_FALSE(signIn->validInputComplete()) << "at work the network counts";
}

// Calls the keyboard handlers directly with made-up rectangles placed relative to the field's
// measured bottom, so the expected offsets hold wherever the layout puts the field.
TEST_F(AccountFormTest, TheEditedFieldsBottomGoesOntoTheKeyboardsTopAndBackWhenItHides) {
    auto signUp = push(std::make_shared<CreateAccountViewController>());
    const auto& cell = signUp->arrayCachedCells.at(3);
    // No tap gives the field focus here, so the form is told by hand which field is being edited.
    // The same is done again before the second keyboard, after the hiding.
    signUp->activeTextField = cell->textFieldInput;
    auto& scroll = *signUp->layout()->scrollView;
    const auto field = cell->textFieldInput;
    // Measured in two steps: the field's top inside the scroll view, then its height and the
    // layout's own position are added. The sum is in the coordinates the keyboard's rectangle is
    // given in.
    const kit::Point top = field->superview()->convertPointToView({0, field->frame().y()}, &scroll);
    const double bottom = top.y + field->frame().height() + signUp->layout()->superview()->convertPointToView(
                                                                                        signUp->layout()->frame().origin,
                                                                                        nullptr).y;
    // A keyboard whose top lies 40 points above the field's bottom.
    const kit::Rect keyboard{0, bottom - 40, 320, kit::ui::Keyboard::kHeight};
    signUp->keyboardWillShow(keyboard);
    ui->advance(1);
    // With the field's bottom at 300, say, the keyboard's top would be at 260, and the content
    // moves up by 300 - 260 = 40.
    EXPECT_DOUBLE_EQ(scroll.contentOffset().y, 40);
    EXPECT_EQ(signUp->keyboardEndFrame(), keyboard);
    signUp->keyboardWillHide();
    ui->advance(1);
    EXPECT_DOUBLE_EQ(scroll.contentOffset().y, 0);
    EXPECT_EQ(signUp->keyboardEndFrame(), kit::Rect{});
    // A keyboard below the field moves nothing.
    signUp->activeTextField = cell->textFieldInput;
    // Here the difference is bottom - (bottom + 10) = -10. A negative distance must not become an
    // offset, so the content stays at 0.
    signUp->keyboardWillShow({0, bottom + 10, 320, kit::ui::Keyboard::kHeight});
    ui->advance(1);
    EXPECT_DOUBLE_EQ(scroll.contentOffset().y, 0);
}

TEST_F(AccountFormTest, AnAlertEndsTheBusyStateAndItsOneButtonRunsTheBlock) {
    auto form = push(std::make_shared<CreateAccountViewController>());
    int ran = 0;
    form->setBusy("working");
    EXPECT_FALSE(form->rightButtonEnabled());
    // The empty title falls back to the localized alert_information, and the third argument never
    // reaches the button, which reads button_dismiss.
    form->alertMessage("message", "", "ignored", [&ran] { ++ran; });
    ui->advance(0.5);
    EXPECT_FALSE(busy());
    ASSERT_NE(ui->visibleAlertController(), nullptr);
    EXPECT_EQ(ui->visibleAlertController()->title, SystemHelper::localize("alert_information"));
    // An assertion that stops the test, because front() on the next line needs an element.
    ASSERT_EQ(ui->visibleAlertController()->actions().size(), 1u);
    EXPECT_EQ(ui->visibleAlertController()->actions().front()->title(), SystemHelper::localize("button_dismiss"));
    ASSERT_TRUE(ui->tapAlertButton(SystemHelper::localize("button_dismiss")));
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(form->rightButtonEnabled());
}

TEST_F(AccountFormTest, RecoveryAnswersShowUnderTheRowAndSuccessLeavesItsAlertOnTheSignInScreen) {
    serverAccount("alice", "right12", "alice@example.com");
    auto signIn = push(SignInViewController::initWithMesh(false));
    ASSERT_TRUE(ui->tapIdentifier("button_forgot_password")) << ui->tree();
    ui->advance(1);
    auto form = top<ForgotPasswordViewController>();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->arrayCachedCells.at(0)->textFieldInput->isFirstResponder()) << "the keyboard opens at once";

    // Typed without a tap, which works only because the field already has the focus checked above.
    ASSERT_TRUE(ui->type("not-an-address"));
    form->continuePressed();
    EXPECT_EQ(errorOf(*form, AccountRowEmail), SystemHelper::localize("text_enter_valid_email"));
    EXPECT_TRUE(form->rightButtonEnabled()) << "usable again after the reload";

    typeInto(*form, 0, "nobody@example.com");
    form->continuePressed();
    ASSERT_TRUE(waitFor([&] { return !form->layout()->labelErrorDetail->text.empty(); }));
    EXPECT_EQ(form->layout()->labelErrorDetail->text, SystemHelper::localize("forgot_password_no_email"));
    EXPECT_FALSE(busy());

    // The event's own text wins over the form's; without one the code picks the localized text.
    // The last code is none of recovery's, and since the case before it left text in the label,
    // the empty result shows that the label is cleared.
    const struct {
        std::shared_ptr<ErrorEvent> event;
        std::string shown;
    } refusals[] = {
        {ErrorEvent::initWithErrorAndErrorMessage(CLIENT_ERROR_PASSWORD_RECOVERY_FAILED, "Try later"), "Try later"},
        {ErrorEvent::initWithError(CLIENT_ERROR_PASSWORD_RECOVERY_FAILED), SystemHelper::localize("forgot_password_error")},
        {ErrorEvent::initWithError(CLIENT_ERROR_PASSWORD_RECOVERY_NO_ANSWER),
         SystemHelper::localize("error_network_connectivity")},
        {ErrorEvent::initWithError(CLIENT_ERROR_INVALID_PASSWORD), ""},
    };
    for (const auto& r : refusals) {
        form->onEvent(r.event);
        EXPECT_EQ(form->layout()->labelErrorDetail->text, r.shown) << r.event->errorCode();
    }

    typeInto(*form, 0, "alice@example.com");
    ui->saveScreen("forgot_password");
    form->continuePressed();
    // Compares pointers, so the pop must uncover the very sign-in form that opened the recovery,
    // not a new one.
    ASSERT_TRUE(waitFor([&] { return top<SignInViewController>() == signIn; }));
    ui->advance(0.5);
    EXPECT_EQ(alertMessage(), SystemHelper::localize("forgot_password_success"));
    ASSERT_TRUE(ui->tapAlertButton(SystemHelper::localize("button_dismiss")));
    ui->advance(1);
    EXPECT_EQ(top<SignInViewController>(), signIn) << "dismissing changes nothing else";
}

TEST_F(AccountFormTest, TheAddScreenReportsItsFirstResultOnceAfterThePopSettles) {
    struct Grid : AddAccountViewDelegate {
        std::vector<std::pair<std::string, int>> reports;
        // A null account is recorded as "nil", so an unexpected report would show up in the
        // comparison instead of crashing the test.
        void addAccountViewController(AddAccountViewController&, const std::shared_ptr<AccountEntry>& account,
                                      int action) override {
            reports.emplace_back(account ? account->username() : "nil", action);
        }
    };
    const auto opener = std::make_shared<Grid>();
    const auto created = std::make_shared<AccountEntry>("made", "", false);
    const auto signedIn = std::make_shared<AccountEntry>("known", "", false);
    // Both rounds share one opener and its list: the first must add one report and the second
    // none.
    for (const int action : {AddAccountViewController::kActionCreated, AddAccountViewController::kActionSignedIn}) {
        auto add = std::make_shared<AddAccountViewController>();
        add->delegate = opener;
        push(add);
        if (action == AddAccountViewController::kActionCreated) {
            ASSERT_TRUE(ui->tapIdentifier("button_new_account"));
            ui->advance(1);
            auto form = top<CreateAccountViewController>();
            ASSERT_NE(form, nullptr);
            // Calls the delegate method as the finished form would, so no account has to be
            // created on the server.
            add->createAccountViewController(*form, true, created);
        } else {
            ASSERT_TRUE(ui->tapIdentifier("button_at_work"));
            ui->advance(1);
            auto form = top<SignInViewController>();
            ASSERT_NE(form, nullptr);
            EXPECT_TRUE(form->isMesh());
            add->signInViewController(*form, true, signedIn);
        }
        EXPECT_EQ(top<AddAccountViewController>(), add) << "the form is popped at once";
        // Checked in the first round only, since in the second the list already holds the first
        // round's report.
        EXPECT_TRUE(opener->reports.empty() || action != AddAccountViewController::kActionCreated)
            << "not before the pause";
        if (action == AddAccountViewController::kActionSignedIn) add->onBackPressed();  // Done during the pause
        ui->advance(AddAccountViewController::kReportDelaySeconds);
        // Two more presses after the delay must not produce a second report.
        add->onBackPressed();
        add->onBackPressed();
        app().navController()->popToRootViewControllerAnimated(false);
        ui->advance(1);
    }
    // The created account once; Done during the second pause came first, and an opener that is no
    // grid hears nothing of Done.
    const std::vector<std::pair<std::string, int>> expected{{"made", AddAccountViewController::kActionCreated}};
    EXPECT_EQ(opener->reports, expected);
}

}  // namespace
}  // namespace tovik
