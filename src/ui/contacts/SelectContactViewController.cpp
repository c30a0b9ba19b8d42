/*
 * Shows a menu of three ways to find a contact (user search, address book, code scan) and passes
 * the outcome to a delegate. A tapped row pushes another screen with this one as its delegate, and
 * that screen's answer comes back to a callback here, which closes it or reports a contact with an
 * action. A scan takes one step more: its result opens a profile screen, and the answer of that
 * screen is what gets reported. The row texts, details and images are arrays matched by index and
 * filled in viewDidLoad(), before the table gets its data source.
 */
#include "ui/contacts/SelectContactViewController.h"

#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableViewCell.h"
#include "ptt/AddressbookHelper.h"
#include "ui/common/SelectionViewController.h"
#include "ui/profile/ProfilesToAdd.h"

namespace tovik {

namespace {

constexpr const char* kCellIdentifier = "CellStatus";

}  // namespace

// The table may be held elsewhere and outlive this screen, so its links back are cut here. It is
// null if the view was never loaded.
SelectContactViewController::~SelectContactViewController() {
    if (tableSelections_) {
        tableSelections_->dataSource.reset();
        tableSelections_->setDelegate(nullptr);
    }
}

// Needs the screen to be owned by a shared pointer already, so it cannot be used in a constructor,
// nor in the destructor.
std::shared_ptr<SelectContactViewController> SelectContactViewController::self() {
    return std::dynamic_pointer_cast<SelectContactViewController>(shared_from_this());
}

void SelectContactViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    title = SystemHelper::localize("add_contact_title");
    navigationItem()->title = title;
    // The order here is the order of the rows, and the two arrays below must follow it: a row's
    // detail and image are found by the same index.
    arraySelections_ = {SystemHelper::localize("search_tovik_users"), SystemHelper::localize("contact_addressbook"),
                        SystemHelper::localize("scan_qrcode")};
    arrayDetails_ = {SystemHelper::localize("search_tovik_users_detail"),
                     SystemHelper::localize("add_contact_addressbook"),
                     SystemHelper::localize("user_scan_qrcode_detail")};
    arrayImages_ = {"search.png", "address_book.png", "qrcode.png"};
    textWidth_ = kit::Screen::bounds().width() - kTextMargin;
    // A view without a width takes the screen's bounds first, because the table copies the view's
    // bounds a few lines on and would otherwise start out empty.
    if (view()->bounds().width() <= 0) view()->setFrame(kit::Screen::bounds());
    SystemHelper::adjustWidth(view().get());

    tableSelections_ = std::make_shared<kit::ui::TableView>();
    tableSelections_->setFrame(view()->bounds());
    tableSelections_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    tableSelections_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    tableSelections_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
    tableSelections_->backgroundColor = kit::Color::clearColor();
    tableSelections_->separatorColor = ThemeSettings::getTableSeparatorColor();
    tableSelections_->separatorInset = {0, 0, 0, 0};
    // No separators below the last row.
    tableSelections_->tableFooterView = std::make_shared<kit::ui::View>();
    view()->addSubview(tableSelections_);
    SystemHelper::adjustWidth(tableSelections_.get());

    const std::weak_ptr<SelectContactViewController> weak = self();
    // The built-in back button is replaced so that going back passes through onBackPressed(),
    // which lets only one tap count.
    navigationItem()->hidesBackButton = true;
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});
    view()->backgroundColor = ThemeSettings::getBackgroundColor();
}

void SelectContactViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    Tovik::setVisibleScreen(kScreenCode);
}

// ---- Rows ----

int64_t SelectContactViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    return static_cast<int64_t>(arraySelections_.size());
}

// Adds the wrapped heights of title and detail to a fixed padding: a title of 20 and a detail of
// 30 give 50 plus kRowPadding. An empty detail adds nothing, and an unknown row gets no height of
// its own.
std::optional<double> SelectContactViewController::heightForRowAtIndexPath(kit::ui::TableView&,
                                                                           kit::ui::IndexPath indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= arraySelections_.size()) return std::nullopt;
    // Measured at sizes 17 and 12, while the cell takes its fonts from SystemHelper; if those
    // fonts change, these sizes have to follow or the text no longer fits the row.
    double height = SelectionViewController::textHeight(arraySelections_[row], 17, textWidth_);
    if (row < arrayDetails_.size() && !arrayDetails_[row].empty())
        height += SelectionViewController::textHeight(arrayDetails_[row], 12, textWidth_);
    return height + kRowPadding;
}

std::shared_ptr<kit::ui::TableViewCell> SelectContactViewController::cellForRowAtIndexPath(
    kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    // A reused cell still carries the look of its former row, so each property is set again below,
    // including an empty detail or a null image.
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = std::make_shared<kit::ui::TableViewCell>(kit::ui::TableViewCellStyle::Subtitle, kCellIdentifier);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= arraySelections_.size()) return cell;
    cell->textLabel->font = SystemHelper::fontForTitle();
    cell->textLabel->textColor = ThemeSettings::getTableCellTitleColor();
    cell->textLabel->text = arraySelections_[row];
    cell->detailTextLabel->font = SystemHelper::fontForDetail();
    cell->detailTextLabel->textColor = ThemeSettings::getTableCellDetailColor();
    // Zero means no limit on lines, so a long detail wraps, as heightForRowAtIndexPath() assumes
    // when it measures the text.
    cell->detailTextLabel->numberOfLines = 0;
    cell->detailTextLabel->text = row < arrayDetails_.size() ? arrayDetails_[row] : std::string();
    const auto detail = cell->detailTextLabel->frame();
    // Stretches the detail label to 20 points from the screen's right edge: on a width of 375 with
    // the label at x = 60 it becomes 375 - 60 - 20 = 295 wide.
    cell->detailTextLabel->setFrame(
        {detail.x(), detail.y(), kit::Screen::bounds().width() - detail.x() - 20, detail.height()});
    cell->imageView->image = row < arrayImages_.size() ? ThemeSettings::imageNamed(arrayImages_[row]) : nullptr;
    cell->imageView->contentMode = kit::ui::ContentMode::ScaleAspectFit;
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->backgroundColor = kit::Color::clearColor();
    return cell;
}

void SelectContactViewController::didSelectRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= arraySelections_.size()) return;
    const std::string& picked = arraySelections_[row];
    // The choice is made by the row's localized text, not by its index, so the rows can be put in
    // another order without touching this method. A new row needs its own branch, or tapping it
    // does nothing.
    const auto is = [&](const char* key) {
        return StringHelper::safeCompareIgnoreCase(picked, SystemHelper::localize(key));
    };
    if (is("contact_addressbook")) {
        selectAddressBook();
    } else if (is("scan_qrcode")) {
        auto scanner = std::make_shared<QrCodeScannerViewController>();
        scanner->delegate = std::static_pointer_cast<QrCodeScannerViewControllerDelegate>(self());
        push(scanner, true);
    } else if (is("search_tovik_users")) {
        auto search = std::make_shared<AddContactViewController>();
        search->delegate = std::static_pointer_cast<AddContactDelegate>(self());
        push(search, true);
    }
}

// ---- The address book ----

void SelectContactViewController::selectAddressBook() {
    if (showAddressBookIfAllowed()) return;
    const std::weak_ptr<SelectContactViewController> weak = self();
    AddressbookHelper::requestAuthorization([weak] {
        if (const auto screen = weak.lock()) screen->showAddressBookIfAllowed();
    });
}

// True means the user has been given an answer, either the contacts or the alert about denied
// access. False means the question is still open and nothing was shown.
bool SelectContactViewController::showAddressBookIfAllowed() {
    if (AddressbookHelper::addressBookAccessAuthorized()) {
        showContacts();
        return true;
    }
    if (AddressbookHelper::getAddressBookAuthorization() == kAddressBookDenied) {
        alertMessage(SystemHelper::localize("label_addressbook_not_authorized"));
        return true;
    }
    return false;
}

void SelectContactViewController::showContacts() {
    auto book = std::make_shared<AddContactAddressBookViewController>();
    book->delegate = std::static_pointer_cast<AddContactAddressBookViewDelegate>(self());
    push(book, true);
}

void SelectContactViewController::alertMessage(const std::string& message) {
    kit::ui::AlertView::make(SystemHelper::localize("alert_information"), message, {},
                             SystemHelper::localize("button_dismiss"), {})
        ->show();
}

// ---- Scanned codes ----

void SelectContactViewController::qrCodeScannerViewController(QrCodeScannerViewController&, const std::string& result,
                                                              int type) {
    // An empty result means nothing was scanned, so the scanner just slides away and the menu is
    // back.
    if (result.empty()) {
        pop(true);
        return;
    }
    // The scanner has to go before the profile is pushed, since pop() removes whatever is on top.
    // It goes without animation because the next screen's own animation follows at once. With a
    // type that is neither user nor channel, the menu simply remains.
    pop(false);
    if (type == kTypeUser) {
        openScannedUser(result);
    } else if (type == kTypeChannel) {
        openScannedChannel(result);
    }
}

void SelectContactViewController::openScannedUser(const std::string& name) {
    // Makes this screen the profile's delegate, so the user's decision comes back in
    // userProfileViewController().
    push(userProfileToAdd(name, std::static_pointer_cast<UserProfileViewControllerDelegate>(self())), true);
}

void SelectContactViewController::openScannedChannel(const std::string& name) {
    push(channelProfileToAdd(name, std::static_pointer_cast<ChannelProfileViewControllerDelegate>(self())), true);
}

// ---- Answers ----

void SelectContactViewController::userProfileViewController(UserProfileViewController&,
                                                            const std::shared_ptr<Contact>& contact, int results,
                                                            const nlohmann::json&) {
    // Any result other than added or talk closes the profile and tells the delegate nothing.
    if (results != kProfileAdded && results != kProfileTalk) {
        pop(true);
        return;
    }
    pop(false);
    report(contact,
           results == kProfileAdded ? SelectContactDelegate::kActionAdded : SelectContactDelegate::kActionTalk);
}

void SelectContactViewController::channelProfileViewController(ChannelProfileViewController& screen, int result) {
    if (result != kChannelTalk && result != kChannelListed) {
        pop(true);
        return;
    }
    // Taken before the pop, which may release the last hold on the profile screen; the local
    // pointer keeps the channel for the report.
    const auto channel = screen.aChannel();
    pop(false);
    // Both accepted results, talk and listed, reach the delegate as the talk action, unlike the
    // user profile, which tells added and talk apart.
    report(channel, SelectContactDelegate::kActionTalk);
}

void SelectContactViewController::addContactViewController(AddContactViewController&,
                                                           const std::shared_ptr<User>& contact, int action) {
    // Talk is reported with the search screen still on the stack, so the delegate decides where to
    // go next. Other actions, or a missing contact, just return to the menu.
    if (contact && action == AddContactDelegate::kActionTalk) {
        report(contact, SelectContactDelegate::kActionTalk);
        return;
    }
    pop(true);
}

// Both lists are ignored: whatever was picked in the address book, this screen only closes it and
// reports nothing.
void SelectContactViewController::addContactAddressBookViewController(AddContactAddressBookViewController&,
                                                                      const std::optional<std::vector<std::string>>&,
                                                                      const std::optional<std::vector<std::string>>&) {
    pop(true);
}

void SelectContactViewController::report(const std::shared_ptr<Contact>& contact, int action) {
    // The delegate is held weakly; if it is gone, the answer is dropped.
    if (const auto listener = delegate.lock()) listener->selectContactViewController(*this, contact, action);
}

void SelectContactViewController::onBackPressed() {
    // A second tap during the closing animation would pop the screen underneath as well. The flag
    // stays set, as this screen is on its way out.
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    pop(true);
}

void SelectContactViewController::push(const std::shared_ptr<kit::ui::ViewController>& screen, bool animated) {
    if (const auto navigation = navigationController()) navigation->pushViewController(screen, animated);
}

// Removes the top screen, whichever it is, so callers pop the old one before they push the next.
// Outside a navigation controller, both push() and pop() do nothing.
void SelectContactViewController::pop(bool animated) {
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(animated);
}

}  // namespace tovik
