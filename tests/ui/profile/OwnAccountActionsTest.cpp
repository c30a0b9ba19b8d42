// The own profile's account actions: the phone verification row and the deletion
// of the account with its confirmation and password.
#include <string>

#include <nlohmann/json.hpp>

#include "OwnProfileFixture.h"
#include "foundation/Constants.h"
#include "ui/common/AlertPromptView.h"

namespace tovik::test {
namespace {

using Screen = UpdateUserInfoViewController;

// Drives the editor's two account actions through the shared fixture: a test opens the editor,
// changes its state by hub events or taps, and reads the outcome from the private table, the
// visible alert, the opener's finishes and the login server's recorded requests. Deletion passes
// two stages, a yes/no alert and then a password prompt, so askToDelete has to succeed before
// answerPrompt has a prompt to fill. Outcomes that need a server's answer are awaited with
// waitFor, while those settled in the editor are checked right after the tap.
class OwnAccountActions : public OwnProfileFixture {
protected:
    int64_t privateRows() const { return editor->tablePrivateUserInfo()->numberOfRowsInSection(0); }
    // A missing cell gives "no row" instead of a null dereference, so a hidden row shows up as a
    // readable mismatch.
    std::string verificationText() const {
        const auto cell = std::dynamic_pointer_cast<CustomTableViewCell>(
            editor->cellForRowAtIndexPath(*editor->tablePrivateUserInfo(), {0, Screen::kRowVerification}));
        return cell ? cell->labelLeft->text : std::string("no row");
    }
    // The argument is the mask of flags switched off: 0x80 takes the verification row away, 0
    // brings it back. The event and the pump come after the update so that the editor has handled
    // the new flags before a caller counts rows.
    void featureFlags(int64_t offFlags) {
        hub()->updateFeatureFlags(0, offFlags);
        hub()->sendEvent(Event::initWithType(EVENT_FEATURE_FLAGS_CHANGED));
        ui->pump();
    }
    // Asks to delete and answers yes, leaving the password prompt up.
    bool askToDelete() {
        if (!tapInScroll(editor->buttonDeleteAccount())) return false;
        if (!alertSays("alert_delete_account_confirm") && ui->visibleAlert() == nullptr) return false;
        return ui->tapAlertButton(SystemHelper::localize("button_yes")) && editor->alertPrompt() != nullptr;
    }
    // Returns void because ASSERT needs it. A failed ASSERT leaves only this helper, and the test
    // goes on to its next check.
    void answerPrompt(const std::string& password) {
        const auto prompt = editor->alertPrompt();
        ASSERT_NE(prompt, nullptr);
        prompt->textFieldInput()->text = password;
        ASSERT_TRUE(ui->tapAlertButton(SystemHelper::localize("button_ok")));
    }
};

TEST_F(OwnAccountActions, TheVerificationRowFollowsItsFlagAndTheTypedDigits) {
    open();
    featureFlags(0x80);
    EXPECT_EQ(privateRows(), 2) << "off";
    featureFlags(0);
    ASSERT_EQ(privateRows(), 3) << "on";
    EXPECT_EQ(verificationText(), SystemHelper::localize("label_phone_not_verified"));

    // The event carries bare digits while the field holds "555 0100"; the row turns to verified
    // because both come to 5550100.
    hub()->sendEvent(Event::initWithType(EVENT_PHONE_NUMBER_VERIFIED, nlohmann::json{{"phone", "5550100"}}));
    ui->pump();
    EXPECT_EQ(verificationText(), SystemHelper::localize("label_phone_verified"));
    EXPECT_FALSE(saveShown()) << "the verified number is not a change";
    ui->saveScreen("own_profile_phone_verified");

    // Blanks and signs do not count; another digit does.
    editor->textFieldChanged(Screen::kPhoneTag, "(555) 01-00");
    EXPECT_TRUE(editor->isPhoneNumberVerified());
    editor->textFieldChanged(Screen::kPhoneTag, "555 0101");
    EXPECT_FALSE(editor->isPhoneNumberVerified());
    EXPECT_EQ(verificationText(), SystemHelper::localize("label_phone_not_verified"));
}

TEST_F(OwnAccountActions, TheDeletionAsksTwiceAndChecksThePassword) {
    open();
    ASSERT_TRUE(tapInScroll(editor->buttonDeleteAccount()));
    ASSERT_TRUE(alertSays("alert_delete_account_confirm") ||
                ui->visibleAlert() != nullptr);
    ui->saveScreen("own_profile_delete_confirmation");
    ASSERT_TRUE(ui->tapAlertButton(SystemHelper::localize("button_no")));
    EXPECT_EQ(editor->alertPrompt(), nullptr) << "no answered no";

    ASSERT_TRUE(askToDelete());
    answerPrompt("wrong");
    EXPECT_TRUE(alertSays("error_invalid_current_password"));
    ASSERT_TRUE(ui->tapAlertButton(SystemHelper::localize("button_ok")));
    // The wrong password is turned down in the editor, before a request goes out.
    EXPECT_TRUE(loginRequests("remove_account").empty());

    // Trimmed as sign-in trims it.
    ASSERT_TRUE(askToDelete());
    answerPrompt(std::string(" ") + kPassword + " ");
    ASSERT_TRUE(waitFor([this] { return !opener->finishes.empty(); }));
    EXPECT_EQ(opener->finishes, std::vector<bool>{true});
    EXPECT_EQ(loginRequests("remove_account").size(), 1u);
    EXPECT_FALSE(ui->isBusy());
}

TEST_F(OwnAccountActions, ARefusedDeletionSaysSoAndTheScreenStays) {
    // The password typed below is the right one, so it passes the editor's check and the refusal
    // comes from the server's prepared answer.
    network().loginServers().at(0).setAnswer("remove_account", {{"error", "db error"}});
    open();
    ASSERT_TRUE(askToDelete());
    answerPrompt(kPassword);
    ASSERT_TRUE(waitFor([this] { return alertSays("remove_account_error"); }));
    EXPECT_TRUE(opener->finishes.empty());
    EXPECT_FALSE(ui->isBusy());
}

TEST_F(OwnAccountActions, ThePrivacyPolicyOpensTheWebSitesPage) {
    EXPECT_EQ(Screen::privacyPolicyUrl(), Constants::webUrl() + "/privacy/");
}

}  // namespace
}  // namespace tovik::test
