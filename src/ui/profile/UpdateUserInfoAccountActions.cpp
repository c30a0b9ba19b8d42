// The own profile's account actions: phone verification, the blocked lists, the
// password change, the privacy policy and the deletion of the account.
#include <fmt/format.h>

#include "foundation/Constants.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NibRegistry.h"
#include "kit/ui/UrlOpener.h"
#include "signin/AccountManager.h"
#include "ui/common/AlertPromptView.h"
#include "ui/common/CustomAccessoryControl.h"
#include "ui/profile/ChangePasswordViewController.h"
#include "ui/profile/UpdateUserInfoViewController.h"

namespace tovik {

std::string UpdateUserInfoViewController::getPhoneNumber() const { return StringHelper::filterDigits(phone_); }

// False until a verified number is known. After that the match is exact against the filtered
// digits of the current number, so editing a digit makes the number unverified again, and typing
// the old one back restores it.
bool UpdateUserInfoViewController::isPhoneNumberVerified() const {
    return verifiedPhone_ && *verifiedPhone_ == getPhoneNumber();
}

// The table is not asked for a reusable cell; each call loads one from the registry. Only the
// unverified row gets a detail text, an accessory and a spoken label, as it is the one that
// invites a tap.
std::shared_ptr<kit::ui::TableViewCell> UpdateUserInfoViewController::verificationCell(kit::ui::TableView&) {
    auto cell = kit::ui::NibRegistry::load<CustomTableViewCell>(CustomTableViewCell::kIdentifier);
    cell->hideImage();
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    if (isPhoneNumberVerified()) {
        cell->labelLeft->text = SystemHelper::localize("label_phone_verified");
        cell->labelDetail->text.clear();
        cell->accessoryView = nullptr;
    } else {
        cell->labelLeft->text = SystemHelper::localize("label_phone_not_verified");
        const std::string right = SystemHelper::localize("label_click_to_verify_phone");
        cell->labelDetail->text = right;
        cell->showDetail();
        cell->accessoryView = CustomAccessoryControl::accessory();
        cell->accessibilityLabel = fmt::format("{} , {}", right, SystemHelper::localize("hint_cell_selections"));
    }
    return cell;
}

// Takes the verified number from the event, unless Done was already pressed or the data is not a
// JSON object. A phone field that is absent or not a string counts as an empty number.
void UpdateUserInfoViewController::phoneNumberVerified(const std::shared_ptr<const Event>& event) {
    if (donePressed_) return;
    const auto data = event->eventDataAs<nlohmann::json>();
    if (!data.is_object()) return;
    const auto it = data.find("phone");
    const std::string phone = it != data.end() && it->is_string() ? it->get<std::string>() : std::string();
    // All three take the same value, so the edited number no longer differs from the original one.
    // The table and the bar button are refreshed afterwards because they must see the new values.
    verifiedPhone_ = orgPhone_ = phone_ = phone;
    tablePrivate_->reloadData();
    setRightBarButton();
}

// Does nothing outside a navigation stack. This screen becomes the list's delegate before the
// push, so that the list can report back and be popped.
void UpdateUserInfoViewController::onButtonBlockedContacts() {
    const auto stack = navigationController();
    if (!stack) return;
    auto screen = std::make_shared<BlockedContactsViewController>();
    screen->delegate = std::static_pointer_cast<BlockedContactsViewDelegate>(self());
    stack->pushViewController(screen, true);
}

// Pops the top screen without checking which it is, so it relies on the list being on top when it
// reports.
void UpdateUserInfoViewController::blockedContactsViewController(BlockedContactsViewController&) {
    if (const auto stack = navigationController()) stack->popViewControllerAnimated(true);
}

void UpdateUserInfoViewController::onButtonBlockedChannels() {
    const auto stack = navigationController();
    if (!stack) return;
    auto screen = std::make_shared<BlockedChannelsViewController>();
    screen->delegate = std::static_pointer_cast<BlockedChannelsViewDelegate>(self());
    stack->pushViewController(screen, true);
}

void UpdateUserInfoViewController::blockedChannelsViewController(BlockedChannelsViewController&) {
    if (const auto stack = navigationController()) stack->popViewControllerAnimated(true);
}

void UpdateUserInfoViewController::onButtonChangePassword() {
    if (const auto stack = navigationController())
        stack->pushViewController(std::make_shared<ChangePasswordViewController>(), true);
}

// The base address must come without a trailing slash, or the result would hold two in a row.
std::string UpdateUserInfoViewController::privacyPolicyUrl() { return fmt::format("{}/privacy/", Constants::webUrl()); }

void UpdateUserInfoViewController::onButtonPrivacyPolicy() { kit::ui::UrlOpener::openURL(privacyPolicyUrl()); }

// Names the active account, falling back on the client's user name when there is none.
std::string UpdateUserInfoViewController::deleteAccountConfirmation() const {
    const auto account = AccountManager::getActiveAccount();
    return SystemHelper::localize("alert_delete_account_confirm", "%username%",
                                  account ? account->username() : Tovik::getClient()->username());
}

// First of two steps: Yes leads through answerAccountDeletion to the password prompt, and only a
// correct password there removes the account.
void UpdateUserInfoViewController::onButtonDeleteAccount() {
    setConfirmAlert(kit::ui::AlertView::make(SystemHelper::localize("alert_confirmation"), deleteAccountConfirmation(),
                                             std::static_pointer_cast<kit::ui::AlertViewDelegate>(self()),
                                             SystemHelper::localize("button_no"),
                                             {SystemHelper::localize("button_yes")}));
}

// Index 1 is Yes, the button after No; with any other index nothing happens.
void UpdateUserInfoViewController::answerAccountDeletion(int buttonIndex) {
    if (buttonIndex == 1) getPasswordForDeleteAccount();
}

void UpdateUserInfoViewController::getPasswordForDeleteAccount() {
    // Kept in the member so that didDismissWithButtonIndex can tell this prompt from other alerts.
    alertPrompt_ = AlertPromptView::initWithPrompt(
        SystemHelper::localize("create_channel_enter_password"),
        std::static_pointer_cast<kit::ui::AlertViewDelegate>(self()), SystemHelper::localize("button_cancel"),
        SystemHelper::localize("button_ok"), SystemHelper::localize("placeholder_password"), true);
    alertPrompt_->show();
}

// This screen is also the delegate of the confirmation alert, so anything but the current password
// prompt is passed over. Since alertFinished clears alertPrompt_, a second report from the same
// prompt no longer matches and the answer is handled once.
void UpdateUserInfoViewController::didDismissWithButtonIndex(kit::ui::AlertView& alert, int buttonIndex) {
    auto* prompt = dynamic_cast<AlertPromptView*>(&alert);
    if (prompt && prompt->dismissed && prompt == alertPrompt_.get()) alertFinished(*prompt, buttonIndex);
}

void UpdateUserInfoViewController::alertFinished(AlertPromptView& prompt, int buttonIndex) {
    const auto keep = alertPrompt_;  // the prompt lives until this answer is done
    // Detached and released before the answer is looked at, so cancel, a wrong password and a
    // right one all leave no prompt behind.
    prompt.delegate.reset();
    alertPrompt_.reset();
    if (buttonIndex == prompt.cancelButtonIndex) return;
    // Trimmed as sign-in trims it before the stored hash is made.
    if (Tovik::getClient()->verifyPassword(text::trim(prompt.enteredText()))) {
        // Reached only when the client accepts the typed password; the busy state goes up before
        // the removal starts.
        showBusy(true);
        Tovik::getClient()->removeAccount();
    } else {
        // The account stays and the prompt is already gone, so another try begins again from the
        // delete button.
        alertMessage(SystemHelper::localize("error_invalid_current_password"),
                     SystemHelper::localize("validation_error"),
                     SystemHelper::localize("button_ok"));
    }
}

}  // namespace tovik
