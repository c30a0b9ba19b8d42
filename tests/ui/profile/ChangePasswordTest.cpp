// The password change: its local checks in order, the login server's answers, and
// the new password, trimmed as sign-in trims it, becoming the account's.
#include <ostream>
#include <string>

#include "OwnProfileFixture.h"
#include "config/LanguageManager.h"
#include "config/TovikConfig.h"
#include "foundation/StringHelper.h"
#include "hub/events/ErrorEvent.h"
#include "signin/AccountManager.h"
#include "ui/profile/ChangePasswordViewController.h"

namespace tovik::test {
namespace {

using Screen = ChangePasswordViewController;

class ChangePassword : public OwnProfileFixture {
protected:
    // Opened from the own profile's button, as a person opens it.
    std::shared_ptr<Screen> openFromProfile() {
        open();
        EXPECT_TRUE(tapInScroll(editor->actionButtons()[2]));
        std::shared_ptr<Screen> shown;
        EXPECT_TRUE(waitFor([&] {
            shown = std::dynamic_pointer_cast<Screen>(stack->topViewController());
            return shown != nullptr;
        }));
        ui->advance(0.5);
        return shown;
    }
    static void fill(Screen& screen, const std::string& current, const std::string& password,
                     const std::string& confirmation) {
        screen.field(Screen::kRowCurrent)->text = current;
        screen.field(Screen::kRowNew)->text = password;
        screen.field(Screen::kRowConfirm)->text = confirmation;
    }
    std::string alertText() const {
        const auto* alert = dynamic_cast<kit::ui::AlertView*>(ui->visibleAlert().get());
        return alert ? alert->message : std::string("no alert");
    }
    std::string storedHash() {
        std::string hash;
        network().loginServers().accounts()->forEach(
            [&](const std::string& name, const testnet::LoginAccount& account) {
                if (name == kUser) hash = account.passwordHash;
            });
        return hash;
    }
};

struct CheckCase {
    const char* name;
    std::string current, password, confirmation;
    std::string (*alert)();  // what the alert says, worked out when the test runs
};
void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

class ChangePasswordChecks : public ChangePassword, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ChangePasswordChecks, ARefusedInputSendsNothing) {
    const auto& c = GetParam();
    const auto screen = openFromProfile();
    ASSERT_NE(screen, nullptr);
    fill(*screen, c.current, c.password, c.confirmation);
    ASSERT_TRUE(ui->tap(screen->buttonChangePassword()));
    EXPECT_EQ(alertText(), c.alert()) << c.name;
    EXPECT_TRUE(loginRequests("setpass").empty()) << c.name;
    EXPECT_FALSE(ui->isBusy());
}

INSTANTIATE_TEST_SUITE_P(
    Input, ChangePasswordChecks,
    ::testing::Values(
        CheckCase{"a wrong current password before empty new ones", "wrong", "", "",
                  [] { return SystemHelper::localize("error_invalid_current_password"); }},
        CheckCase{"a new password under the policy before a differing confirmation", " secret ", "ab", "xy",
                  [] { return TovikConfig::get()->passwordErrorString(TovikConfig::get()->isPasswordValid("ab")); }},
        CheckCase{"a confirmation differing only in case", "secret", "abcd1", "ABCD1",
                  [] { return SystemHelper::localize("error_passwords_dont_match"); }}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(ChangePassword, NotSignedInComesFirst) {
    auto screen = std::make_shared<Screen>();
    stack = SafeNavigationController::initWithRootViewController(screen);
    ui->setRootViewController(stack);
    ui->pump();
    hub()->setSignedIn(false);
    ASSERT_TRUE(ui->tap(screen->buttonChangePassword()));
    EXPECT_EQ(alertText(), SystemHelper::localize("error_not_signed_in"));
    hub()->setSignedIn(true);
    EXPECT_TRUE(loginRequests("setpass").empty());
}

TEST_F(ChangePassword, ANewPasswordWithATrailingBlankIsTheOneThatSignsIn) {
    const auto screen = openFromProfile();
    ASSERT_NE(screen, nullptr);
    ui->saveScreen("change_password");
    fill(*screen, kPassword, "newpass1 ", "newpass1");
    ASSERT_TRUE(screen->field(Screen::kRowConfirm)->becomeFirstResponder());
    ASSERT_TRUE(ui->pressReturn()) << "the done key submits";
    ASSERT_TRUE(waitFor([&] { return screen->alertConfirm() != nullptr; }));
    EXPECT_FALSE(screen->isBusy());
    EXPECT_EQ(alertText(), SystemHelper::localize("password_changed"));
    ui->saveScreen("change_password_done");
    EXPECT_EQ(storedHash(), StringHelper::md5hex("newpass1"));
    EXPECT_TRUE(hub()->verifyPassword("newpass1"));
    // Back and the alert's button together go back once.
    ASSERT_TRUE(ui->tapAlertButton(SystemHelper::localize("button_ok")));
    screen->onBackPressed();
    ui->advance(1);
    EXPECT_EQ(stack->topViewController(), editor);
    EXPECT_EQ(ui->stack(*stack).size(), 1u);

    // Signed out and in again, the account signs in with the new password.
    hub()->signOut();
    ASSERT_TRUE(waitFor([] { return hub()->signedOut(); }));
    const auto account = AccountManager::getActiveAccount();
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->password(), StringHelper::md5hex("newpass1"));
    hub()->signIn(account, true, false);
    EXPECT_TRUE(waitFor([] { return hub()->signedIn(); }));
}

struct AnswerCase {
    const char* name;
    const char* answer;  // the login server's refusal text
    std::string (*alert)();
};
void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

class ChangePasswordAnswers : public ChangePassword, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ChangePasswordAnswers, ARefusalShowsWhatItMeans) {
    const auto& c = GetParam();
    auto& servers = network().loginServers();
    for (size_t i = 0; i < servers.size(); ++i) servers.at(i).setAnswer("setpass", {{"error", c.answer}});
    const auto screen = openFromProfile();
    ASSERT_NE(screen, nullptr);
    fill(*screen, kPassword, "newpass1", "newpass1");
    ASSERT_TRUE(ui->tap(screen->buttonChangePassword()));
    ASSERT_TRUE(waitFor([&] { return ui->visibleAlert() != nullptr; })) << c.name;
    EXPECT_EQ(alertText(), c.alert()) << c.name;
    EXPECT_FALSE(screen->isBusy());
    EXPECT_EQ(storedHash(), StringHelper::md5hex(kPassword));
}

INSTANTIATE_TEST_SUITE_P(
    Server, ChangePasswordAnswers,
    ::testing::Values(AnswerCase{"no permission in any case", "No Permission",
                                 [] { return SystemHelper::localize("access_denied_website"); }},
                      AnswerCase{"another text as written", "too recent", [] { return std::string("too recent"); }}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(ChangePassword, AnErrorWithoutTextShowsWhatItsCodeMeans) {
    const auto screen = openFromProfile();
    ASSERT_NE(screen, nullptr);
    // Code 11 only ends the wait.
    hub()->sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_KICKED));
    ui->pump();
    EXPECT_EQ(ui->visibleAlert(), nullptr);
    // The login server could not be reached: code 7 without a text.
    hub()->sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_LOGIN_SERVER_IO));
    ui->pump();
    EXPECT_EQ(alertText(), LanguageManager::getErrorString(CLIENT_ERROR_LOGIN_SERVER_IO));
    EXPECT_NE(alertText(), SystemHelper::localize("error_passwords_dont_match"));
}

}  // namespace
}  // namespace tovik::test
