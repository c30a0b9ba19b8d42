/*
 * Shows three password fields in a small table, checks what was typed and hands the new password
 * to the hub, whose answer comes back later through onEvent. The Done item, the button under the
 * table and the keyboard's return key all lead to doneEditing. From a sent request until its
 * answer isBusy_ is set and the wait display is up. The screen listens to the hub between
 * viewWillAppear and viewWillDisappear, and returningToDelegate_ lets it leave just once.
 */
#include "ui/profile/ChangePasswordViewController.h"

#include "app/TovikAppDelegate.h"
#include "config/LanguageManager.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/Utils.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ErrorEvent.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NibRegistry.h"
#include "ui/common/CustomTextField.h"
#include "ui/common/SettingCells.h"
#include "ui/profile/TextInputKinds.h"

namespace tovik {

// The table and the alert may be held elsewhere and outlive the screen, so both lose their links
// to it. The alert's delegate goes before the dismissal, so that nothing the dismissal reports can
// reach an object being destroyed.
ChangePasswordViewController::~ChangePasswordViewController() {
    if (table_) {
        table_->dataSource.reset();
        table_->setDelegate(nullptr);
    }
    if (alertConfirm_) {
        alertConfirm_->delegate.reset();
        alertConfirm_->dismissWithClickedButtonIndex(0, false);
    }
}

// Needs the screen to be owned by a shared_ptr already, so it can serve neither in the constructor
// nor in the destructor.
std::shared_ptr<ChangePasswordViewController> ChangePasswordViewController::self() {
    return std::dynamic_pointer_cast<ChangePasswordViewController>(shared_from_this());
}

void ChangePasswordViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    title = SystemHelper::localize("change_password_title");
    navigationItem()->title = title;
    // Filled before the table gets its data source, because the row count and the cell titles are
    // read from here. The order must match kRowCurrent, kRowNew and kRowConfirm.
    arrayTableTitles_ = {SystemHelper::localize("old_password_label"), SystemHelper::localize("new_password_label"),
                         SystemHelper::localize("label_confirm")};
    // The frames below are worked out from the width. With 0 the button would start at (0 - 240) /
    // 2 = -120, off the screen; with 320 it starts at 40.
    if (view()->bounds().width() <= 0) view()->setFrame(kit::Screen::bounds());
    view()->backgroundColor = ThemeSettings::getBackgroundColor();

    const double width = view()->bounds().width();
    table_ = std::make_shared<kit::ui::TableView>(kit::ui::TableViewStyle::Grouped);
    table_->setFrame({0, 0, width, 180});
    table_->backgroundColor = kit::Color::clearColor();
    table_->separatorColor = ThemeSettings::getTableGroupSeparatorColor();
    table_->separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    table_->separatorInset = {0, 0, 0, 0};
    table_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    table_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
    SystemHelper::adjustGroupTableWidth(table_.get());
    view()->addSubview(table_);

    // The button and the bar items belong to the screen and keep these callbacks. A strong pointer
    // in them would make a cycle, and the screen would never be freed.
    const std::weak_ptr<ChangePasswordViewController> weak = self();
    auto submit = [weak] {
        if (auto screen = weak.lock()) screen->doneEditing();
    };
    buttonChangePassword_ = std::make_shared<kit::ui::Button>();
    buttonChangePassword_->setFrame({(width - 240) / 2, 200, 240, 44});
    buttonChangePassword_->setTitle(SystemHelper::localize("change_password"), kit::ui::ControlState::Normal);
    ThemeSettings::buttonThemeNormal(*buttonChangePassword_);
    buttonChangePassword_->addTarget(submit, kit::ui::ControlEvent::TouchUpInside);
    view()->addSubview(buttonChangePassword_);

    navigationItem()->hidesBackButton = true;
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});
    navigationItem()->setRightBarButtonItem(UINavigationBarTovik::createNavButton(
        SystemHelper::localize("button_done"), kit::ui::BarButtonItem::Style::Done, submit));
}

void ChangePasswordViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (const auto stack = navigationController()) stack->setNavigationBarHidden(false, false);
    Tovik::getClient()->addListener(std::static_pointer_cast<EventListener>(self()));
}

void ChangePasswordViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    Tovik::setVisibleScreen(kVisibleScreenCode);
}

// Undoes viewWillAppear's addListener. After onBackPressed the listener is already gone, so
// removeListener has to bear a second call.
void ChangePasswordViewController::viewWillDisappear(bool animated) {
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
    ViewController::viewWillDisappear(animated);
}

int64_t ChangePasswordViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    return static_cast<int64_t>(arrayTableTitles_.size());
}

std::shared_ptr<kit::ui::TableViewCell> ChangePasswordViewController::cellForRowAtIndexPath(
    kit::ui::TableView&, kit::ui::IndexPath indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Three rows only: each keeps its cell, so that a reload keeps what was typed.
    if (cells_.size() <= row) cells_.resize(row + 1);
    if (cells_[row]) return cells_[row];
    auto cell = kit::ui::NibRegistry::load<EditingTableViewCell>("EditingTableViewCell");
    cell->initTapRecognizer();
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    const auto& field = cell->textField;
    field->delegate = std::static_pointer_cast<kit::ui::TextFieldDelegate>(self());
    // The tag and the place in cells_ are both the row number, which is how field() and textOf()
    // find an input again.
    field->tag = static_cast<int>(indexPath.row);
    field->accessibilityLabel = arrayTableTitles_[row];
    cell->label->text = arrayTableTitles_[row];
    placeholderTextWithThemeColor(*field, std::string());
    field->secureTextEntry = true;
    field->keyboardType = kKeyboardDefault;
    field->returnKeyType = kReturnKeyDone;
    cell->setWideTitle();
    cells_[row] = cell;
    return cell;
}

// Gives null for a row whose cell is not made yet. A negative row is covered too: cast to size_t,
// -1 becomes the largest value and fails the size test.
std::shared_ptr<kit::ui::TextField> ChangePasswordViewController::field(int row) const {
    const auto index = static_cast<std::size_t>(row);
    return index < cells_.size() && cells_[index] ? cells_[index]->textField : nullptr;
}

std::string ChangePasswordViewController::textOf(int row) const {
    const auto input = field(row);
    return input ? text::trim(input->text) : std::string();
}

// Return in any of the three fields submits the whole form, so a half-filled form ends in one of
// doneEditing's alerts.
bool ChangePasswordViewController::shouldReturn(kit::ui::TextField& input) {
    input.resignFirstResponder();
    doneEditing();
    return true;
}

void ChangePasswordViewController::doneEditing() {
    const auto& hub = Tovik::getClient();
    if (!hub->signedIn()) {
        alertMessage(SystemHelper::localize("error_not_signed_in"), SystemHelper::localize("alert_error"),
                     SystemHelper::localize("button_ok"));
        return;
    }
    // Taking the focus to the first field and giving it up at once ends editing in whichever field
    // had it, so the keyboard closes without the screen tracking the active field.
    if (const auto first = field(kRowCurrent)) {
        first->becomeFirstResponder();
        first->resignFirstResponder();
    }
    const std::string current = textOf(kRowCurrent);
    const std::string password = textOf(kRowNew);
    const std::string confirmation = textOf(kRowConfirm);
    const std::string validation = SystemHelper::localize("validation_error");
    const std::string ok = SystemHelper::localize("button_ok");
    if (!hub->verifyPassword(current)) {
        alertMessage(SystemHelper::localize("error_invalid_current_password"), validation, ok);
        return;
    }
    const auto& config = TovikConfig::get();
    // 0 means that the policy is met; another value is turned into its message by
    // passwordErrorString.
    if (const int problems = config->isPasswordValid(password); problems != 0) {
        alertMessage(config->passwordErrorString(problems), validation, ok);
        return;
    }
    // Both sides are trimmed already, so "abc " and "abc" count as equal.
    if (password != confirmation) {
        alertMessage(SystemHelper::localize("error_passwords_dont_match"), validation, ok);
        return;
    }
    // Busy is set before the call. If the answer came while changePassword was still running,
    // onEvent could clear it; set afterwards, it would stay on.
    showBusy(true);
    hub->changePassword(password);
}

void ChangePasswordViewController::onEvent(const std::shared_ptr<const Event>& event) {
    const int type = event->type();
    if (type == EVENT_ERROR || type == EVENT_EXCEPTION) {
        const int code = event->errorCode();
        // Being kicked raises no alert here, but the wait display below still ends.
        if (code != CLIENT_ERROR_KICKED) {
            const auto error = std::dynamic_pointer_cast<const ErrorEvent>(event);
            const std::string message = error ? error->errorMessage() : std::string();
            std::string text = message;
            // The server's text is compared in lower case, so "No Permission" matches as well.
            // This one answer is replaced by a clearer localized text.
            if (code == CLIENT_ERROR_LOGIN_SERVER_INVALID_RESPONSE && Utils::toLowerCase(message) == "no permission") {
                text = SystemHelper::localize("access_denied_website");
            } else if (message.empty()) {
                // Without the server's words, the code says what went wrong.
                text = LanguageManager::getErrorString(code);
            }
            alertMessage(text, SystemHelper::localize("alert_error"), SystemHelper::localize("button_ok"));
        }
        showBusy(false);
    } else if (type == EVENT_PASSWORD_CHANGED) {
        showBusy(false);
        // An earlier confirmation loses its delegate, so that just the newest one can close the
        // screen.
        if (alertConfirm_) alertConfirm_->delegate.reset();
        alertConfirm_ = kit::ui::AlertView::make(
            SystemHelper::localize("alert_confirmation"), SystemHelper::localize("password_changed"),
            std::static_pointer_cast<kit::ui::AlertViewDelegate>(self()), SystemHelper::localize("button_ok"), {});
        alertConfirm_->show();
    }
}

// The button index is not looked at, since the confirmation has a single button. Comparing
// addresses keeps any other alert from closing the screen.
void ChangePasswordViewController::clickedButtonAtIndex(kit::ui::AlertView& alert, int) {
    if (&alert != alertConfirm_.get()) return;
    alertConfirm_->delegate.reset();
    onBackPressed();
}

// An empty title or button text falls back to a localized default. The alert has no delegate and
// is not kept in a member, so its button leads to nothing further here.
void ChangePasswordViewController::alertMessage(const std::string& message, const std::string& title,
                                                const std::string& cancelButtonText) {
    auto alert = kit::ui::AlertView::make(title.empty() ? SystemHelper::localize("alert_information") : title, message,
                                          {},
                                          cancelButtonText.empty() ? SystemHelper::localize("button_dismiss")
                                                                   : cancelButtonText,
                                          {});
    alert->show();
}

void ChangePasswordViewController::showBusy(bool busy) {
    // Calls that change nothing stop here, so showing and hiding the app-wide display stay paired:
    // an error event that arrives while this screen is idle does not hide it.
    if (busy == isBusy_) return;
    isBusy_ = busy;
    TovikAppDelegate::sharedInstance().showBusyHud(busy, busy ? SystemHelper::localize("hint_wait") : std::string());
}

// Reached from the back item and from the confirmation's button. The flag is set before the pop
// and never cleared in this class, so a second call cannot pop another screen.
void ChangePasswordViewController::onBackPressed() {
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace tovik
