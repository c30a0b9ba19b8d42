#include "ui/account/CreateAccountViewController.h"

#include <fmt/format.h>

#include "app/TovikAppDelegate.h"
#include "config/LanguageManager.h"
#include "config/ThemeSettings.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ErrorEvent.h"
#include "kit/log/Log.h"
#include "kit/ui/NavigationController.h"
#include "signin/AccountManager.h"
#include "ui/settings/AboutViewController.h"

namespace tovik {

std::optional<std::string> CreateAccountViewController::usernameAvailable() const {
    std::lock_guard lock(usernameLock_);
    return usernameAvailable_;
}

void CreateAccountViewController::setUsernameAvailable(std::optional<std::string> name) {
    std::lock_guard lock(usernameLock_);
    usernameAvailable_ = std::move(name);
}

bool CreateAccountViewController::usernameValidatedByServer() const {
    const auto confirmed = usernameAvailable();
    return confirmed && !confirmed->empty() && text::equalsIgnoreCase(*confirmed, valueForRow(AccountRowUsername));
}

// ---- Life ---------------------------------------------------------------------------

void CreateAccountViewController::viewDidLoad() {
    AccountsViewController::viewDidLoad();
    Tovik::setVisibleScreen(kVisibleScreenCode);
    layout_->buttonSupport->addTarget(call(&CreateAccountViewController::onButtonSupport),
                                      kit::ui::ControlEvent::TouchUpInside);
    layout_->buttonForgotPassword->hidden = true;
    localize();
}

void CreateAccountViewController::localize() {
    title = SystemHelper::localize("login_sign_up");
    navigationItem()->title = title;
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
    layout_->labelInformation->text = SystemHelper::localize("userinfo_email_phone");
    layout_->labelInformation->textColor = ThemeSettings::getTextColor();
    auto& support = *layout_->buttonSupport;
    support.setTitle(SystemHelper::localize("label_support"), kit::ui::ControlState::Normal);
    support.backgroundColor = ThemeSettings::getTableGroupBackgroundColor();
    if (auto colour = ThemeSettings::getTextButtonStyleColor()) support.titleColors[kit::ui::ControlState::Normal] = *colour;
    support.borderWidth = 0.5;
    support.borderColor = ThemeSettings::getTableSeparatorColor();
    setRows();
}

void CreateAccountViewController::setRows() {
    arrayRows = {
        AccountRowEntry::initWithTitle(SystemHelper::localize("login_username_label"), AccountRowUsername),
        AccountRowEntry::initWithTitle(SystemHelper::localize("login_password_label"), AccountRowPassword),
        AccountRowEntry::initWithTitle(SystemHelper::localize("label_email"), AccountRowEmail),
        AccountRowEntry::initWithTitle(SystemHelper::localize("label_phone_optional"), AccountRowPhone,
                                       SystemHelper::localize("label_optional")),
    };
}

void CreateAccountViewController::viewWillAppear(bool animated) {
    AccountsViewController::viewWillAppear(animated);
    listen(true);
    layout_->tableAccount->scrollEnabled = false;
    layout_->scrollView->scrollEnabled = false;
    reloadTable();
}

void CreateAccountViewController::viewWillDisappear(bool animated) {
    AccountsViewController::viewWillDisappear(animated);
    setIdle();
}

void CreateAccountViewController::onButtonSupport() {
    if (auto stack = navigationController()) stack->pushViewController(std::make_shared<AboutViewController>(), true);
}

// ---- Rows ---------------------------------------------------------------------------

std::shared_ptr<kit::ui::TableViewCell> CreateAccountViewController::cellForRowAtIndexPath(
    kit::ui::TableView&, kit::ui::IndexPath indexPath) {
    const auto index = static_cast<size_t>(indexPath.row);
    auto cell = index < arrayRows.size() ? configuredCell(index, arrayRows[index]) : nullptr;
    if (!cell) return std::make_shared<kit::ui::TableViewCell>();
    const auto& row = arrayRows[index];
    auto& field = *cell->textFieldInput;
    field.returnKeyType = validInputComplete() ? SignInTableViewCell::kReturnGo : SignInTableViewCell::kReturnNext;
    switch (row.type) {
        case AccountRowPassword: cell->showValidateImage(isValidEntry(row, true)); break;
        case AccountRowEmail:
            field.keyboardType = SignInTableViewCell::kKeyboardEmail;
            cell->showValidateImage(isValidEntry(row, true));
            break;
        case AccountRowPhone:
            field.keyboardType = SignInTableViewCell::kKeyboardPhonePad;
            cell->showValidateImage(false);
            break;
        default: cell->showValidateImage(usernameAvailable().has_value() && !usernameAvailable()->empty()); break;
    }
    return cell;
}

bool CreateAccountViewController::validInputComplete() {
    for (const auto& row : arrayRows) {
        if (row.type == AccountRowPhone) continue;
        if (!row.error.empty() || row.value.value_or("").empty() || !isValidEntry(row, true)) return false;
    }
    return usernameValidatedByServer();
}

// ---- Cells ---------------------------------------------------------------------------

void CreateAccountViewController::signInTableViewCellTextChanged(SignInTableViewCell& cell, const std::string& text) {
    auto* row = accountEntryForType(cell.tag);
    if (!row) return;
    row->value = text;
    row->error.clear();
    // An edited name needs the server's word again.
    if (cell.tag == AccountRowUsername && usernameAvailable()) setUsernameAvailable(std::nullopt);
    cell.showValidateImage(false);
    const bool complete = validInputComplete();
    setRightButtonEnabled(complete);
    const bool valid = isValidEntry(*row, true);
    cell.textFieldInput->returnKeyType = complete ? SignInTableViewCell::kReturnGo : SignInTableViewCell::kReturnNext;
    if (cell.tag != AccountRowPhone) cell.showValidateImage(valid);
    if (valid) {
        cell.setError({});
        refreshTableHeight();
    }
    cell.setNeedsLayout();
}

bool CreateAccountViewController::shouldChangeCharactersInRange(SignInTableViewCell& cell, const std::string& newText) {
    if (cell.tag != AccountRowEmail && cell.tag != AccountRowPhone) return true;
    // Blanks never belong in an address or a number: they go at once.
    cell.textFieldInput->text = text::trim(newText);
    return false;
}

void CreateAccountViewController::signInTableViewCellDidEndEditing(SignInTableViewCell& cell) {
    if (!showEntryCheck(cell.tag)) return;
    const std::string name = valueForRow(cell.tag);
    const auto confirmed = usernameAvailable();
    if (cell.tag == AccountRowUsername && !name.empty() && !(confirmed && text::equalsIgnoreCase(*confirmed, name))) {
        Tovik::getClient()->checkUsername(name);
    }
}

bool CreateAccountViewController::signInTableViewCellTextFieldShouldReturn(SignInTableViewCell& cell) {
    if (!entryPassesOnReturn(cell)) return false;
    if (validInputComplete()) {
        cell.textFieldInput->resignFirstResponder();
        return false;
    }
    const int next = cell.tag < AccountRowPhone ? cell.tag + 1 : AccountRowUsername;
    if (static_cast<size_t>(next) < arrayCachedCells.size()) arrayCachedCells[next]->textFieldInput->becomeFirstResponder();
    return false;
}

void CreateAccountViewController::signInTableViewCellDidBeginEditing(SignInTableViewCell& cell) {
    setRightButtonEnabled(validInputComplete());
    activeTextField = cell.textFieldInput;
    refreshTableHeight();
}

// ---- Continue ---------------------------------------------------------------------------

void CreateAccountViewController::continuePressed() {
    const std::string typedName = valueForRow(AccountRowUsername);
    TLOG_DEBUG("[LVC] continuePressed: {} {} {}", typedName, valueForRow(AccountRowEmail), valueForRow(AccountRowPhone));
    layout_->labelErrorDetail->text.clear();
    dismissKeyboard();
    const std::string username = text::trim(typedName);
    if (username != typedName) {
        setValueForRow(username, AccountRowUsername);
        if (!arrayCachedCells.empty()) arrayCachedCells.front()->textFieldInput->text = username;
    }
    if (isValidEntry(AccountRowUsername, username, false) &&
        isValidEntry(AccountRowPassword, valueForRow(AccountRowPassword), false) &&
        isValidEntry(AccountRowEmail, valueForRow(AccountRowEmail), false)) {
        setBusy(SystemHelper::localize("hud_creating_account"));
        for (auto& row : arrayRows) row.error.clear();
        createAccount();
    } else {
        setIdle();
        reloadTable();
    }
}

void CreateAccountViewController::createAccount() {
    Tovik::getClient()->createAccount(valueForRow(AccountRowUsername), valueForRow(AccountRowPassword),
                                      valueForRow(AccountRowEmail), valueForRow(AccountRowPhone));
}

void CreateAccountViewController::accountCreated() {
    listen(false);
    setIdle();
    account_->setUsername(valueForRow(AccountRowUsername));
    // The hub trimmed the password before signing up, so the stored hash is of the trimmed text.
    account_->setPassword(StringHelper::md5hex(text::trim(valueForRow(AccountRowPassword))));
    account_->setPasswordIsHashed(true);
    account_->setOnlineStatus(1);
    AccountManager::addAccount(account_);
    if (auto opener = delegate.lock()) opener->createAccountViewController(*this, true, account_);
}

// ---- Events ---------------------------------------------------------------------------

void CreateAccountViewController::showRowError(int type, const std::string& text) {
    if (auto* row = accountEntryForType(type)) row->error = text;
    setIdle();
    reloadTableCell(type);
}

void CreateAccountViewController::showAlert(const std::string& text) {
    alertMessage(text);
    layout_->labelErrorDetail->text = text;
    if (!text.empty()) reloadTable();
    layout_->setNeedsLayout();
}

void CreateAccountViewController::onEvent(const std::shared_ptr<const Event>& event) {
    TLOG_DEBUG("[CAVC]: onEvent: {} {}", event->type(), eventTypeName(event->type()));
    if (const auto error = std::dynamic_pointer_cast<const ErrorEvent>(event)) {
        const std::string serverText = error->errorText();
        const auto shown = [&serverText](const char* key) {
            return serverText.empty() ? SystemHelper::localize(key) : serverText;
        };
        const int code = error->errorCode();
        TLOG_ERROR("[CAVC] onErrorEvent: {} {}", code, serverText.empty() ? error->errorMessage() : serverText);
        const bool background = Tovik::getClient()->background();
        switch (code) {
            case CLIENT_ERROR_DUPLICATE_USERNAME:
                showRowError(AccountRowUsername, shown("signup_username_not_available"));
                break;
            case CLIENT_ERROR_INVALID_CHARACTER:
                showRowError(AccountRowUsername, shown("invalid_username_character"));
                break;
            case CLIENT_ERROR_INVALID_EMAIL: showRowError(AccountRowEmail, shown("text_enter_valid_email")); break;
            // A refused name or password has no text of its own: the server's, else the code's, under its row.
            case CLIENT_ERROR_INVALID_USERNAME:
            case CLIENT_ERROR_INVALID_PASSWORD:
                showRowError(code == CLIENT_ERROR_INVALID_USERNAME ? AccountRowUsername : AccountRowPassword,
                             serverText.empty() ? LanguageManager::getErrorString(code) : serverText);
                break;
            case CLIENT_ERROR_LOGIN_SERVER_IO:
            case CLIENT_ERROR_NO_INTERNET:
                // In the background nothing shows; the busy state still ends.
                if (background) {
                    setIdle();
                } else {
                    showAlert(shown("error_network_connectivity"));
                }
                break;
            case CLIENT_ERROR_LOGIN_SERVER_INVALID_RESPONSE: showAlert(shown("error_unknown_contact_support")); break;
            case CLIENT_ERROR_DAILY_RATE_EXCEEDED: showAlert(shown("daily_account_creation_exceeded")); break;
            case CLIENT_ERROR_WEEKLY_RATE_EXCEEDED:
            case CLIENT_ERROR_MONTHLY_RATE_EXCEEDED: showAlert(shown("account_creation_exceeded")); break;
            case CLIENT_ERROR_ACCOUNT_CREATION_NO_ANSWER: showAlert(shown("error_sign_in_unavailable")); break;
            case CLIENT_ERROR_BACKUP_LOGIN_SERVERS:
                TovikAppDelegate::sharedInstance().updateBusyHudText(
                    fmt::format("({})", SystemHelper::localize("button_retry")));
                createAccount();
                break;
            default: break;
        }
        return;
    }
    switch (event->type()) {
        case EVENT_ACCOUNT_CREATED: accountCreated(); break;
        case EVENT_NETWORK_DISCONNECTED: showAlert(SystemHelper::localize("error_network_connectivity")); break;
        case EVENT_USERNAME_AVAILABLE:
            setUsernameAvailable(valueForRow(AccountRowUsername));
            reloadTableCell(AccountRowUsername);
            break;
        case EVENT_USERNAME_NOT_AVAILABLE:
            setUsernameAvailable(std::nullopt);
            if (auto* row = accountEntryForType(AccountRowUsername)) {
                row->error = SystemHelper::localize("signup_username_not_available");
            }
            setIdle();
            reloadTableCell(AccountRowUsername);
            refreshTableHeight();
            break;
        default: break;
    }
}

}  // namespace tovik
