/*
 * Runs the shared part of a sign-in style form: a table of entry rows over message labels and two
 * buttons, all in one scroll view. The rows in arrayRows are the state behind the table. A check
 * stores its error in the row and reloads that row, which refills the cached cell from the row,
 * measures the table again and lays out the views below it. The keyboard notices switch scrolling
 * on and off and bring the active field above the keys. The layout has to be loaded before
 * viewDidLoad runs, and the stack seen on appearing is kept for alerts shown later.
 */
#include "ui/account/AccountsViewController.h"

#include <algorithm>
#include <cmath>

#include "app/TovikAppDelegate.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/device/Device.h"
#include "kit/graphics/Screen.h"
#include "kit/graphics/TextLayout.h"
#include "kit/log/Log.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NibRegistry.h"
#include "signin/AccountManager.h"

namespace tovik {

namespace {
constexpr double kMargin = 15;
constexpr double kGap = 10;
constexpr double kButtonHeight = 44;

// Stacks views downwards: y comes in as the top of this view and goes out as the top of the next.
// A hidden view leaves y as it was, so what follows closes up over it.
void place(kit::ui::View* view, double& y, double height, double width) {
    if (view == nullptr || view->hidden) return;
    view->setFrame({kMargin, y, width - 2 * kMargin, height});
    y += height + kGap;
}

// Rounded up so that a fraction of a point doesn't cut off the last line. The width has to be the
// one the label is then given, without the margins, or the text wraps differently from what was
// measured.
double labelHeight(const kit::ui::Label& label, double width) {
    if (label.text.empty()) return 0;
    return std::ceil(kit::TextLayout::measure(label.text, label.font, width, kit::TextLayout::Lines::Wrapped).height);
}
}  // namespace

// ---- Layout ---------------------------------------------------------------------------

std::shared_ptr<AccountFormLayout> AccountFormLayout::make() {
    // The parts get no frames here, apart from the scroll view. Their places depend on the table's
    // height and the label texts, so layoutSubviews works them out on each pass.
    const kit::Rect screen = kit::Screen::bounds();
    auto root = std::make_shared<AccountFormLayout>();
    root->setFrame({0, 0, screen.width(), screen.height()});
    root->scrollView = std::make_shared<kit::ui::ScrollView>();
    root->scrollView->setFrame(root->bounds());
    root->scrollView->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    root->addSubview(root->scrollView);
    root->tableAccount = std::make_shared<kit::ui::TableView>(kit::ui::TableViewStyle::Grouped);
    root->labelInformation = std::make_shared<kit::ui::Label>();
    root->labelErrorDetail = std::make_shared<kit::ui::Label>();
    root->labelReconnect = std::make_shared<kit::ui::Label>();
    root->buttonForgotPassword = std::make_shared<kit::ui::Button>();
    root->buttonSupport = std::make_shared<kit::ui::Button>();
    root->buttonForgotPassword->accessibilityIdentifier = "button_forgot_password";
    root->buttonSupport->accessibilityIdentifier = "button_support";
    for (const std::shared_ptr<kit::ui::View>& part : std::initializer_list<std::shared_ptr<kit::ui::View>>{
             root->tableAccount, root->labelErrorDetail, root->labelReconnect, root->labelInformation,
             root->buttonForgotPassword, root->buttonSupport}) {
        root->scrollView->addSubview(part);
    }
    for (auto* label : {root->labelInformation.get(), root->labelErrorDetail.get(), root->labelReconnect.get()}) {
        label->font = kit::Font::systemFont(14);
        label->textAlignment = kit::ui::TextAlignment::Center;
    }
    return root;
}

// Places the parts from the top down, the table first at the height adjustTableHeight stored. An
// empty label has no height but still uses up a gap. With a table 200 high and three empty,
// visible labels, y goes 210, 220, 230, 240; the first button then starts at 240 and the second at
// 294.
void AccountFormLayout::layoutSubviews() {
    const double width = bounds().width();
    // The stored height can be smaller than the minimum, for instance for a table without rows,
    // and the minimum then wins.
    const double tableHeight = std::max(tableHeightMinimum, tableHeightConstant);
    tableAccount->setFrame({0, 0, width, tableHeight});
    double y = tableHeight + kGap;
    const double textWidth = width - 2 * kMargin;
    for (auto* label : {labelErrorDetail.get(), labelReconnect.get(), labelInformation.get()}) {
        place(label, y, labelHeight(*label, textWidth), width);
    }
    place(buttonForgotPassword.get(), y, kButtonHeight, width);
    place(buttonSupport.get(), y, kButtonHeight, width);
    // The extra keyboard height leaves room to scroll the lowest field up while the keys cover the
    // bottom of the screen.
    scrollView->contentSize = {width, std::max(y, bounds().height()) + kit::ui::Keyboard::kHeight};
}

// ---- Life ---------------------------------------------------------------------------

AccountsViewController::AccountsViewController() { hidesBottomBarWhenPushed = true; }

// Covers a form destroyed without viewWillDisappear having removed its observers. The table may
// outlive the form if something else holds it, so it is cut off from its data source and delegate.
// Without a loaded view there is no table to detach.
AccountsViewController::~AccountsViewController() {
    for (const auto id : keyboardObservers_) kit::ui::NotificationCenter::defaultCenter().removeObserver(id);
    if (!layout_) return;
    layout_->tableAccount->dataSource.reset();
    layout_->tableAccount->setDelegate(nullptr);
}

// A nib already registered under this name is used as it is; the layout built in code is
// registered just for a name that has none.
void AccountsViewController::loadNamedView(const std::string& nibName) {
    if (!kit::ui::NibRegistry::hasNib(nibName)) {
        kit::ui::NibRegistry::registerNib(nibName, [] { return AccountFormLayout::make(); });
    }
    layout_ = kit::ui::NibRegistry::load<AccountFormLayout>(nibName);
    // A nib of another type, or one lacking the table or the scroll view, is replaced as a whole
    // by the layout built in code, since the rest of the form uses both without checking.
    if (!layout_ || !layout_->tableAccount || !layout_->scrollView) layout_ = AccountFormLayout::make();
    view_ = layout_;
}

// Makes a fixed set of cells, which configuredCell hands out by row index, so a row keeps the same
// cell and text field across reloads. Cells that fail to load are left out, which makes the set
// shorter than kCachedCells.
void AccountsViewController::loadCachedCells() {
    if (!kit::ui::NibRegistry::hasNib(SignInTableViewCell::kNibName)) SignInTableViewCell::registerNib();
    arrayCachedCells.clear();
    for (int i = 0; i < kCachedCells; ++i) {
        auto cell = kit::ui::NibRegistry::load<SignInTableViewCell>(SignInTableViewCell::kNibName);
        if (cell) arrayCachedCells.push_back(cell);
    }
}

// Expects layout_ to be set, as loadNamedView does, and uses it without a check.
void AccountsViewController::viewDidLoad() {
    keyboardEndFrame_ = {};
    for (auto* label : {layout_->labelInformation.get(), layout_->labelErrorDetail.get()}) {
        label->numberOfLines = 0;
        label->text.clear();
    }
    layout_->labelErrorDetail->textColor = ThemeSettings::getTextErrorColor();
    navigationItem()->hidesBackButton = true;
    // An account set before the view loaded is kept; otherwise the form starts with a blank one.
    if (!account_) account_ = std::make_shared<AccountEntry>();
    // Comes before the table gets its data source, because configuredCell has nothing to return
    // for a row whose cell isn't loaded yet.
    loadCachedCells();
    auto& table = *layout_->tableAccount;
    table.separatorInset = {};
    table.backgroundColor = kit::Color::clearColor();
    // The group's lines round and between the rows: the cells' colour lies close to the
    // screen's, and without them an empty form shows only its titles, not where to type.
    table.separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    table.separatorColor = ThemeSettings::getTableGroupSeparatorColor();
    table.rowHeight = kit::ui::TableView::kAutomaticDimension;
    // The table is made as tall as its content instead, and the scroll view around it does the
    // moving. The labels and buttons below thus scroll together with the rows.
    table.scrollEnabled = false;
    layout_->tableHeightMinimum = kMinimumTableHeight;
    layout_->tableHeightConstant = kMinimumTableHeight;
    auto self = std::dynamic_pointer_cast<AccountsViewController>(shared_from_this());
    table.dataSource = self;
    table.setDelegate(self);
    showRightContinueButton();
    // Takes the place of the system's back button hidden above, so that going back passes through
    // onBackPressed.
    navigationItem()->setLeftBarButtonItems(
        {UINavigationBarTovik::createButtonItem("back_arrow.png", call(&AccountsViewController::onBackPressed))});
    // Made once here but not attached: keyboardWillShow adds it to the view and keyboardWillHide
    // takes it off, so taps are watched just while there is a keyboard to dismiss.
    tapRecognizer_ = std::make_shared<kit::ui::TapGestureRecognizer>();
    // Lets the tap that closes the keyboard also reach the control under the finger.
    tapRecognizer_->cancelsTouchesInView = false;
    // The form owns the recognizer, so a strong reference in its handler would keep the two alive
    // in a circle.
    tapRecognizer_->addTarget([weak = std::weak_ptr(self)](kit::ui::GestureRecognizer& tap) {
        auto form = weak.lock();
        if (!form) return;
        // A tap into another field moves the focus there instead.
        const auto hit = form->view_->hitTest(tap.locationInView(form->view_.get()));
        // The view hit may lie inside a text field, so its parents are searched too.
        for (auto part = hit; part; part = part->superview()) {
            if (std::dynamic_pointer_cast<kit::ui::TextField>(part)) return;
        }
        form->dismissKeyboard();
    });
    layout_->scrollView->scrollEnabled = false;
}

// Remembers the stack for alertMessage, which may run once the form has been popped and
// navigationController() gives nothing.
void AccountsViewController::viewWillAppear(bool) {
    stack_ = navigationController();
    if (auto stack = navigationController()) stack->setNavigationBarHidden(false, false);
    // Appearing again without having disappeared must not register a second pair, or each keyboard
    // notice would be handled twice.
    if (!keyboardObservers_.empty()) return;
    auto& centre = kit::ui::NotificationCenter::defaultCenter();
    std::weak_ptr<AccountsViewController> weak = std::dynamic_pointer_cast<AccountsViewController>(shared_from_this());
    keyboardObservers_.push_back(
        centre.addObserver(kit::ui::Keyboard::kWillShowNotification, [weak](const kit::ui::Notification& notice) {
            // The pointer form of any_cast gives null for a payload of another type instead of
            // throwing, and such a notice is then ignored.
            const auto* keyboard = std::any_cast<kit::ui::KeyboardNotice>(&notice.payload);
            if (auto form = weak.lock(); form && keyboard) form->keyboardWillShow(keyboard->frameEnd);
        }));
    keyboardObservers_.push_back(
        centre.addObserver(kit::ui::Keyboard::kWillHideNotification, [weak](const kit::ui::Notification&) {
            if (auto form = weak.lock()) form->keyboardWillHide();
        }));
}

void AccountsViewController::viewWillDisappear(bool) {
    for (const auto id : keyboardObservers_) kit::ui::NotificationCenter::defaultCenter().removeObserver(id);
    // The empty list is what lets the next viewWillAppear register again.
    keyboardObservers_.clear();
    view_->removeGestureRecognizer(tapRecognizer_);
}

// Does nothing while there is no client, so a call made before one exists has to be repeated
// later.
void AccountsViewController::listen(bool on) {
    const auto& hub = Tovik::getClient();
    if (!hub) return;
    auto self = std::dynamic_pointer_cast<EventListener>(shared_from_this());
    if (on) {
        hub->addListener(self);
    } else {
        hub->removeListener(self);
    }
}

// ---- Rows ---------------------------------------------------------------------------

AccountRowEntry* AccountsViewController::accountEntryForType(int type) {
    // The pointer leads into arrayRows itself and must not be kept across a change of the rows. It
    // is null for a type the form doesn't show.
    auto found = std::find_if(arrayRows.begin(), arrayRows.end(), [type](const auto& row) { return row.type == type; });
    return found == arrayRows.end() ? nullptr : &*found;
}

bool AccountsViewController::rowTypeValid(int type) const {
    return std::any_of(arrayRows.begin(), arrayRows.end(), [type](const auto& row) { return row.type == type; });
}

// Gives an empty string both for a row that isn't there and for one with no value yet; use
// rowTypeValid to tell them apart.
std::string AccountsViewController::valueForRow(int type) const {
    for (const auto& row : arrayRows) {
        if (row.type == type) return row.value.value_or("");
    }
    return {};
}

// Changes the row alone. A field already on screen keeps its text until its cell is configured
// again.
void AccountsViewController::setValueForRow(const std::string& value, int type) {
    if (auto* row = accountEntryForType(type)) row->value = value;
}

void AccountsViewController::setCellError(int type, const std::string& error) {
    auto* row = accountEntryForType(type);
    if (!row) return;
    // Stored before the reload, since both the cell and its height are taken from the row. If a
    // table reload is running, reloadTableCell returns at once and just the stored error remains.
    row->error = error;
    reloadTableCell(type);
}

void AccountsViewController::clearErrorCells() {
    // Clears the rows first and reloads once, rather than reloading row by row.
    for (auto& row : arrayRows) row.error.clear();
    reloadTable();
}

// ---- Checks ---------------------------------------------------------------------------

bool AccountsViewController::isValidEntry(int type, const std::string& value, bool validateOnly) {
    // A type without a row in this form is invalid whatever its value. A row type without a check
    // of its own passes. With validateOnly set, the answer is given without touching the row's
    // error.
    if (!rowTypeValid(type)) return false;
    switch (type) {
        case AccountRowUsername: return isValidUsername(value, validateOnly);
        case AccountRowPassword: return isValidPassword(value, validateOnly);
        case AccountRowEmail: return isValidEmailAddress(value, validateOnly);
        case AccountRowNetwork: return isValidNetwork(value, validateOnly);
        default: return true;
    }
}

bool AccountsViewController::isValidUsername(const std::string& value, bool validateOnly) {
    std::string error;
    // At least five UTF-16 units are needed: "anna" has four and fails, "annab" has five and goes
    // on to the lookup of existing accounts. A character outside the basic plane, such as an
    // emoji, counts as two.
    if (text::utf16Length(value) <= 4) {
        error = "error_short_username";
    } else if (AccountManager::accountExists(value, "")) {
        error = "text_useraccount_already_exists";
    }
    if (!error.empty() && !validateOnly) setCellError(AccountRowUsername, SystemHelper::localize(error));
    return error.empty();
}

bool AccountsViewController::isValidPassword(const std::string& value, bool validateOnly) {
    auto* config = TovikConfig::get();
    // Without a configuration there are no password rules to ask for, so anything but an empty
    // password passes, and an empty one fails without an error in the row.
    if (!config) return !value.empty();
    const bool mesh = account_ && account_->mesh();
    // Zero means no problem; other values are turned into text by passwordErrorString, which needs
    // the same mesh flag to match the rules applied.
    const int problems = config->isPasswordValid(value, mesh);
    if (problems != 0 && !validateOnly) setCellError(AccountRowPassword, config->passwordErrorString(problems, mesh));
    return problems == 0;
}

bool AccountsViewController::isValidEmailAddress(const std::string& value, bool validateOnly) {
    const bool valid = !value.empty() && SystemHelper::isValidEmail(value);
    if (!valid && !validateOnly) setCellError(AccountRowEmail, SystemHelper::localize("text_enter_valid_email"));
    return valid;
}

bool AccountsViewController::isValidNetwork(const std::string& value, bool validateOnly) {
    // Just a mesh account needs a network: an empty value fails for it but passes for other
    // accounts, and a missing account counts as not mesh.
    const bool valid = !(account_ && account_->mesh()) || !value.empty();
    if (!valid && !validateOnly) setCellError(AccountRowNetwork, SystemHelper::localize("initial_setup_invalid_url"));
    return valid;
}

// ---- Busy state -------------------------------------------------------------------------

void AccountsViewController::setBusy(const std::string& text) {
    // Pair with setIdle, or with alertMessage, which calls it; until then the HUD stays up.
    TovikAppDelegate::sharedInstance().showBusyHud(true, text);
    setRightButtonEnabled(false);
}

void AccountsViewController::setIdle() {
    TovikAppDelegate::sharedInstance().showBusyHud(false, "");
    setRightButtonEnabled(true);
}

bool AccountsViewController::rightButtonEnabled() const {
    // Looks at the first item alone, which is enough because setRightButtonEnabled gives all items
    // the same state. With no items the answer is false.
    const auto& items = navigationItem()->rightBarButtonItems();
    return !items.empty() && items.front()->enabled;
}

void AccountsViewController::setRightButtonEnabled(bool enabled) {
    for (const auto& item : navigationItem()->rightBarButtonItems()) item->enabled = enabled;
}

// ---- Table ---------------------------------------------------------------------------

void AccountsViewController::adjustTableHeight() {
    auto& table = *layout_->tableAccount;
    // The content size is current only after a layout pass; read earlier, it could still be that
    // of the previous rows.
    table.layoutIfNeeded();
    layout_->tableHeightConstant = table.contentSize.height;
    layout_->setNeedsLayout();
}

void AccountsViewController::reloadTable() {
    // Configuring cells during the reload can lead back here. The flag stops that, and also makes
    // reloadTableCell and refreshTableHeight do nothing until the reload is over.
    if (reloadingTable_) {
        TLOG_ERROR("Recruisive reloadTable -- should never happen!");
        return;
    }
    reloadingTable_ = true;
    layout_->tableHeightConstant = kMinimumTableHeight;
    layout_->tableAccount->reloadData();
    adjustTableHeight();
    setRightButtonEnabled(true);
    reloadingTable_ = false;
}

void AccountsViewController::reloadTableCell(int type) {
    if (reloadingTable_ || !isViewLoaded()) return;
    const auto found = std::find_if(arrayRows.begin(), arrayRows.end(), [type](const auto& r) { return r.type == type; });
    if (found == arrayRows.end()) return;
    const auto row = static_cast<int64_t>(found - arrayRows.begin());
    // arrayRows may have grown since the table last loaded, and a row the table doesn't know yet
    // can't be reloaded on its own.
    if (row >= layout_->tableAccount->numberOfRowsInSection(0)) return;
    layout_->tableHeightConstant = kMinimumTableHeight;
    layout_->tableAccount->reloadRowsAtIndexPaths({kit::ui::IndexPath{0, row}});
    adjustTableHeight();
    setRightButtonEnabled(true);
}

void AccountsViewController::refreshTableHeight() {
    if (reloadingTable_) return;
    // A row whose error came or went takes its new height, and the rows below move with it.
    layout_->tableAccount->remeasureRows();
    adjustTableHeight();
}

std::optional<double> AccountsViewController::heightForRowAtIndexPath(kit::ui::TableView& table,
                                                                      kit::ui::IndexPath indexPath) {
    // Given here rather than measured by the table, which would take a cached cell off its row.
    const auto row = static_cast<size_t>(indexPath.row);
    // An index beyond the rows is treated as a row without an error.
    const std::string error = row < arrayRows.size() ? arrayRows[row].error : std::string();
    // Older platforms get one of two fixed heights; later ones a height worked out from the error
    // text and the table's width, so a long error in a narrow table can take more lines.
    if (kit::Device::facts().platformMajorVersion < kFirstAlertControllerPlatform) {
        return error.empty() ? kEstimatedRowHeight : kErrorRowHeightLegacy;
    }
    return SignInTableViewCell::heightWithError(error, table.bounds().width());
}

std::shared_ptr<SignInTableViewCell> AccountsViewController::configuredCell(size_t index,
                                                                            const AccountRowEntry& row) {
    // There are no more cells than were cached, so a form with more rows than that gets null here
    // for the surplus.
    if (index >= arrayCachedCells.size()) return nullptr;
    const auto& cell = arrayCachedCells[index];
    // The tag carries the row's type, not its index. The delegate methods use it to find the row
    // again, even if rows were added or removed above it.
    cell->tag = row.type;
    cell->labelHeader->text = row.title;
    auto& field = *cell->textFieldInput;
    field.accessibilityLabel = row.title;
    field.accessibilityIdentifier = row.title;
    // An empty field shows where to type: the row's placeholder, or its title's word.
    placeholderTextWithThemeColor(field, row.placeHolderText.empty() ? row.title : row.placeHolderText);
    field.returnKeyType = SignInTableViewCell::kReturnNext;
    // Overwrites whatever was typed, so text has to be in the row's value before its cell is
    // reloaded.
    field.text = row.value.value_or("");
    // Set for every row, not just the password's, because a cached cell may have served another
    // type before.
    field.secureTextEntry = row.type == AccountRowPassword;
    field.keyboardType = SignInTableViewCell::kKeyboardDefault;
    cell->setError(row.error);
    cell->delegate = std::dynamic_pointer_cast<SignInTableViewCellDelegate>(shared_from_this());
    return cell;
}

void AccountsViewController::signInTableViewCellErrorCleared(SignInTableViewCell& cell) {
    auto* row = accountEntryForType(cell.tag);
    if (!row) return;
    // The error must leave the row as well, or the reload would put it back in the cell.
    row->error.clear();
    reloadTableCell(cell.tag);
}

// True just for a filled row that passes. A username row holding "anna" gives false and shows the
// short-name error, while an empty one gives false and shows nothing.
bool AccountsViewController::showEntryCheck(int type) {
    const auto* row = accountEntryForType(type);
    if (!row) return false;
    // A row left empty holds nothing to be told about: a person who only passed through
    // it is not scolded. Return in it and Continue still check it.
    if (row->value.value_or("").empty()) return false;
    if (!isValidEntry(*row, false)) {
        refreshTableHeight();
        return false;
    }
    reloadTableCell(type);
    return true;
}

bool AccountsViewController::entryPassesOnReturn(SignInTableViewCell& cell) {
    // Checks the text in the field, which may be newer than the row's value. The first check is
    // silent; the second runs only on failure, to put the error in the row.
    const std::string text = cell.textFieldInput->text;
    if (isValidEntry(cell.tag, text, true)) return true;
    isValidEntry(cell.tag, text, false);
    refreshTableHeight();
    return false;
}

// ---- Alerts ---------------------------------------------------------------------------

void AccountsViewController::alertMessage(const std::string& message) {
    alertMessage(message, SystemHelper::localize("alert_information"), SystemHelper::localize("button_ok"));
}

void AccountsViewController::alertMessage(const std::string& message, const std::string& title,
                                          const std::string& cancelText, std::function<void()> completion) {
    // The HUD goes and Continue comes back before the alert shows, so a failed request can simply
    // report its message without calling setIdle itself.
    setIdle();
    const std::string shownTitle = title.empty() ? SystemHelper::localize("alert_information") : title;
    if (kit::Device::facts().platformMajorVersion < kFirstAlertControllerPlatform) {
        const std::string cancel = cancelText.empty() ? SystemHelper::localize("button_dismiss") : cancelText;
        kit::ui::AlertView::make(shownTitle, message, {}, cancel, {})->show();
        return;
    }
    auto alert = kit::ui::AlertController::alertControllerWithTitle(shownTitle, message,
                                                                    kit::ui::AlertController::Style::Alert);
    alert->addAction(kit::ui::AlertAction::actionWithTitle(
        SystemHelper::localize("button_dismiss"), kit::ui::AlertAction::Style::Cancel,
        [completion = std::move(completion)](kit::ui::AlertAction&) {
            if (completion) completion();
        }));
    // A form that has just left its stack still alerts over the screen it went back to.
    auto stack = navigationController();
    // stack_ is weak: if that stack is gone too, no alert is presented.
    if (!stack) stack = stack_.lock();
    if (stack) stack->presentViewController(alert, true);
}

// ---- Navigation and keyboard --------------------------------------------------------------

void AccountsViewController::showRightContinueButton() {
    auto button = UINavigationBarTovik::createNavButton(SystemHelper::localize("button_continue"),
                                                        kit::ui::BarButtonItem::Style::Done,
                                                        call(&AccountsViewController::continuePressed));
    button->accessibilityIdentifier = "button_continue";
    navigationItem()->setRightBarButtonItems({button});
}

void AccountsViewController::onBackPressed() {
    // Does nothing for a form that isn't on a stack.
    if (auto stack = navigationController()) stack->popViewControllerAnimated(true);
}

void AccountsViewController::dismissKeyboard() {
    // Asks for the first responder instead of using activeTextField, so it works even when no
    // active field was recorded.
    if (auto responder = kit::ui::View::firstResponder()) responder->resignFirstResponder();
}

void AccountsViewController::keyboardWillShow(const kit::Rect& keyboardFrame) {
    keyboardEndFrame_ = keyboardFrame;
    // The notice can come again while the keyboard is already up, and the recognizer must not be
    // added twice.
    if (view_->gestureRecognizers().empty() ||
        std::find(view_->gestureRecognizers().begin(), view_->gestureRecognizers().end(), tapRecognizer_) ==
            view_->gestureRecognizers().end()) {
        view_->addGestureRecognizer(tapRecognizer_);
    }
    auto& scroll = *layout_->scrollView;
    scroll.scrollEnabled = true;
    const auto field = activeTextField.lock();
    // Without an active field the form can still be scrolled by hand, but isn't moved.
    if (!field || !field->superview()) return;
    // The field's bottom in the scroll view's content, moved by where the screen's view starts.
    const kit::Point top = field->superview()->convertPointToView({0, field->frame().y()}, &scroll);
    // With a field top at 400, a height of 44 and a view starting at 64, the bottom is at 508. A
    // keyboard from 451 to 667 covers it, so the content moves up by 508 - 451 = 57 and the field
    // ends right at the keyboard's edge. A bottom at 430 would need no move.
    const kit::Point point{0, top.y + field->frame().height() + view_->convertPointToView({0, 0}, nullptr).y};
    if (point.y >= keyboardFrame.y() && point.y <= keyboardFrame.y() + keyboardFrame.height()) {
        scroll.setContentOffset({0, point.y - keyboardFrame.y()}, true);
    }
}

void AccountsViewController::keyboardWillHide() {
    view_->removeGestureRecognizer(tapRecognizer_);
    auto& scroll = *layout_->scrollView;
    if (scroll.contentOffset().y != 0) scroll.setContentOffset({0, 0}, true);
    // Scrolling is turned off again only after the content has been sent back to the top, since
    // the user could no longer bring it back by hand.
    scroll.scrollEnabled = false;
    keyboardEndFrame_ = {};
    // Forgotten so that the next keyboard doesn't scroll to a field that is no longer being
    // edited.
    activeTextField.reset();
}

}  // namespace tovik
