#include "ui/account/ForgotPasswordViewController.h"

#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ErrorEvent.h"
#include "kit/log/Log.h"

namespace tovik {

std::shared_ptr<ForgotPasswordViewController> ForgotPasswordViewController::newViewController() {
    return std::shared_ptr<ForgotPasswordViewController>(new ForgotPasswordViewController());
}

void ForgotPasswordViewController::viewDidLoad() {
    AccountsViewController::viewDidLoad();
    title = SystemHelper::localize("menu_forgot_password");
    navigationItem()->title = title;
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
    layout_->labelInformation->text = SystemHelper::localize("forgot_password_information");
    layout_->labelInformation->textColor = ThemeSettings::getTextColor();
    layout_->labelReconnect->hidden = true;
    layout_->labelReconnect->text.clear();
    layout_->buttonForgotPassword->hidden = true;
    layout_->buttonSupport->hidden = true;
    arrayRows = {AccountRowEntry::initWithTitle(SystemHelper::localize("label_email"), AccountRowEmail)};
}

void ForgotPasswordViewController::viewWillAppear(bool animated) {
    AccountsViewController::viewWillAppear(animated);
    listen(true);
    reloadTable();
    if (!arrayCachedCells.empty()) arrayCachedCells.front()->textFieldInput->becomeFirstResponder();
}

void ForgotPasswordViewController::viewWillDisappear(bool animated) {
    AccountsViewController::viewWillDisappear(animated);
    setIdle();
}

std::shared_ptr<kit::ui::TableViewCell> ForgotPasswordViewController::cellForRowAtIndexPath(
    kit::ui::TableView&, kit::ui::IndexPath indexPath) {
    const auto index = static_cast<size_t>(indexPath.row);
    auto cell = index < arrayRows.size() ? configuredCell(index, arrayRows[index]) : nullptr;
    if (!cell) return std::make_shared<kit::ui::TableViewCell>();
    cell->textFieldInput->keyboardType = SignInTableViewCell::kKeyboardEmail;
    cell->showValidateImage(false);
    return cell;
}

bool ForgotPasswordViewController::validInputComplete() {
    const auto* row = accountEntryForType(AccountRowEmail);
    return row && row->error.empty() && !row->value.value_or("").empty() && isValidEntry(*row, true);
}

void ForgotPasswordViewController::signInTableViewCellTextChanged(SignInTableViewCell& cell, const std::string& text) {
    auto* row = accountEntryForType(cell.tag);
    if (!row) return;
    row->value = text;
    row->error.clear();
    cell.showValidateImage(false);
    const bool complete = validInputComplete();
    setRightButtonEnabled(complete);
    if (complete) refreshTableHeight();
}

void ForgotPasswordViewController::signInTableViewCellDidBeginEditing(SignInTableViewCell& cell) {
    setRightButtonEnabled(validInputComplete());
    activeTextField = cell.textFieldInput;
}

bool ForgotPasswordViewController::signInTableViewCellTextFieldShouldReturn(SignInTableViewCell& cell) {
    if (entryPassesOnReturn(cell) && validInputComplete()) {
        cell.textFieldInput->resignFirstResponder();
        continuePressed();
    }
    return false;
}

void ForgotPasswordViewController::continuePressed() {
    setRightButtonEnabled(false);
    const std::string email = valueForRow(AccountRowEmail);
    dismissKeyboard();
    if (isValidEntry(AccountRowEmail, email, false)) {
        setBusy(SystemHelper::localize("signing_in"));
        Tovik::getClient()->forgotPassword(email);
    } else {
        setIdle();
    }
    reloadTable();
}

void ForgotPasswordViewController::alertMessageTitle(const std::string& message, const std::string& title) {
    std::weak_ptr<ForgotPasswordViewController> weak =
        std::dynamic_pointer_cast<ForgotPasswordViewController>(shared_from_this());
    alertMessage(message, title, SystemHelper::localize("button_ok"), [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    });
}

void ForgotPasswordViewController::onEvent(const std::shared_ptr<const Event>& event) {
    TLOG_DEBUG("[SVC]: onEvent: {} {}", event->type(), eventTypeName(event->type()));
    auto& errorLabel = *layout_->labelErrorDetail;
    if (const auto error = std::dynamic_pointer_cast<const ErrorEvent>(event)) {
        errorLabel.text.clear();
        std::string text;
        switch (error->errorCode()) {
            case CLIENT_ERROR_PASSWORD_RECOVERY_FAILED:
                text = error->errorMessage().empty() ? SystemHelper::localize("forgot_password_error")
                                                     : error->errorMessage();
                break;
            case CLIENT_ERROR_PASSWORD_RECOVERY_NOT_FOUND: text = SystemHelper::localize("forgot_password_no_email"); break;
            case CLIENT_ERROR_PASSWORD_RECOVERY_NO_ANSWER:
                text = SystemHelper::localize("error_network_connectivity");
                break;
            default: return;
        }
        setIdle();
        errorLabel.text = text;
        layout_->setNeedsLayout();
        return;
    }
    if (event->type() != EVENT_PASSWORD_RECOVERY_ACCEPTED) return;
    setIdle();
    errorLabel.text.clear();
    // The screen goes at once; its alert stays over the sign-in screen.
    onBackPressed();
    alertMessageTitle(SystemHelper::localize("forgot_password_success"), SystemHelper::localize("alert_check_email"));
}

}  // namespace tovik
