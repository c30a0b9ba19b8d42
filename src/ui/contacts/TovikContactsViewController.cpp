/*
 * Lets the user tick entries of a list and sends the ticked ones to the hub as a chain of single
 * requests. addContacts moves them into a queue, addNextTovikUser sends the first usable name, and
 * onEvent calls it again when an answer comes, until the queue is empty and closeWindow ends the
 * screen. waitingForAdd_ ties hub events to a request of this screen, and returningToDelegate_
 * lets only the first of closeWindow and onBackPressed take effect. usersLock_ guards
 * arrayTovikUsers_ and is not recursive, so a method holding it must release it before calling
 * another one that locks.
 */
#include "ui/contacts/TovikContactsViewController.h"

#include <fmt/format.h>

#include "app/AnalyticsTrackerImpl.h"
#include "app/TovikAppDelegate.h"
#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/ContactList.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableViewCell.h"
#include "ui/contacts/KnownAddressBookUsersFile.h"

namespace tovik {

// Stores the list before the view loads. Ticks already set on the entries are kept, so viewDidLoad
// can show the Add button at once.
std::shared_ptr<TovikContactsViewController> TovikContactsViewController::initWithUserList(
    const std::vector<AddressBookEntry>& users) {
    auto screen = std::make_shared<TovikContactsViewController>();
    screen->arrayTovikUsers_ = users;
    return screen;
}

// The table is shared with the view tree and with callers of tableTovikUsers(), so it can outlive
// the screen; it is cut off from this object first.
TovikContactsViewController::~TovikContactsViewController() {
    if (tableTovikUsers_) {
        tableTovikUsers_->dataSource.reset();
        tableTovikUsers_->setDelegate(nullptr);
    }
    delegate.reset();
}

// Works only while a shared_ptr owns the screen, so it must not be called from a constructor or
// the destructor.
std::shared_ptr<TovikContactsViewController> TovikContactsViewController::self() {
    return std::dynamic_pointer_cast<TovikContactsViewController>(shared_from_this());
}

void TovikContactsViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    title = SystemHelper::localize("tovik_contacts");
    navigationItem()->title = title;
    hidesBottomBarWhenPushed = true;
    setRightNavigationButton();
    // The table's frame and the header's width are derived from these bounds, so a view that has
    // no width yet takes the screen's.
    if (view()->bounds().width() <= 0) view()->setFrame(kit::Screen::bounds());
    SystemHelper::adjustWidth(view().get());

    tableTovikUsers_ = std::make_shared<kit::ui::TableView>();
    tableTovikUsers_->setFrame(view()->bounds());
    tableTovikUsers_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    tableTovikUsers_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    tableTovikUsers_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
    tableTovikUsers_->separatorInset = {0, 0, 0, 0};
    view()->addSubview(tableTovikUsers_);

    const double width = tableTovikUsers_->frame().width();
    tableHeader_ = std::make_shared<kit::ui::View>();
    tableHeader_->setFrame({0, 0, width, kHeaderHeight});
    tableHeader_->backgroundColor = ThemeSettings::getTableHeaderBackgroundColor();
    labelTableHeader_ = std::make_shared<kit::ui::Label>();
    // Leaves a margin of 12 at the left, right and top: in a table 320 wide the label is 296 wide
    // and 68 high, ending at the header's lower edge of 80.
    labelTableHeader_->setFrame({12, 12, width - 24, kHeaderHeight - 12});
    labelTableHeader_->textAlignment = kit::ui::TextAlignment::Center;
    labelTableHeader_->numberOfLines = 0;
    labelTableHeader_->font = kit::Font::systemFont(17);
    labelTableHeader_->textColor = ThemeSettings::getTableHeaderTextColor();
    labelTableHeader_->backgroundColor = kit::Color::clearColor();
    tableHeader_->addSubview(labelTableHeader_);
    tableTovikUsers_->tableHeaderView = tableHeader_;

    view()->backgroundColor = ThemeSettings::getBackgroundColor();
    // The buttons belong to the screen's own navigation item, so a strong pointer in their
    // closures would keep the screen alive in a cycle.
    const std::weak_ptr<TovikContactsViewController> weak = self();
    navigationItem()->hidesBackButton = true;
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});
}

// Starts listening to the hub, which viewWillDisappear and closeWindow undo, and settles the
// header: it carries the "no users" text and is shown only for an empty list.
void TovikContactsViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    Tovik::setVisibleScreen(kScreenCode);
    AnalyticsTrackerImpl::get().trackPageView("/TovikContacts");
    Tovik::getClient()->addListener(std::static_pointer_cast<EventListener>(self()));
    if (!arrayTovikUsers().empty()) {
        tableHeader_->removeFromSuperview();
        tableTovikUsers_->tableHeaderView = nullptr;
    } else {
        labelTableHeader_->text = SystemHelper::localize("tovik_users_empty");
        tableTovikUsers_->tableHeaderView = tableHeader_;
        navigationItem()->setRightBarButtonItem(nullptr);
    }
    tableTovikUsers_->reloadData();
}

void TovikContactsViewController::viewWillDisappear(bool animated) {
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
    ViewController::viewWillDisappear(animated);
}

// Returns a copy made under the lock, so callers can walk it without holding usersLock_; changes
// to the copy don't reach the rows.
std::vector<AddressBookEntry> TovikContactsViewController::arrayTovikUsers() {
    std::lock_guard<std::mutex> hold(usersLock_);
    return arrayTovikUsers_;
}

// ---- Rows ----

int64_t TovikContactsViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    std::lock_guard<std::mutex> hold(usersLock_);
    return static_cast<int64_t>(arrayTovikUsers_.size());
}

std::shared_ptr<kit::ui::TableViewCell> TovikContactsViewController::cellForRowAtIndexPath(
    kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = std::make_shared<kit::ui::TableViewCell>(kit::ui::TableViewCellStyle::Subtitle, kCellIdentifier);
    // Held to the end of the method, because user below is a reference into the guarded vector.
    std::lock_guard<std::mutex> hold(usersLock_);
    // A row past the end of the current list gives a cell that is not filled in.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(arrayTovikUsers_.size())) return cell;
    const auto& user = arrayTovikUsers_[static_cast<std::size_t>(indexPath.row)];
    const std::string name = user.tovikUserName.value_or("");
    cell->textLabel->text = name;
    cell->textLabel->font = SystemHelper::fontForTitle();
    cell->textLabel->textColor = ThemeSettings::getTableCellTitleColor();
    const std::string email = user.emailAddress.value_or("");
    // The first of these that is there wins: email, phone number, display name. An entry with no
    // email and phone number "123" shows "123", even if it has a display name.
    cell->detailTextLabel->text =
        !email.empty() ? email : (user.phoneNumber ? *user.phoneNumber : user.getDisplayName().value_or(""));
    cell->detailTextLabel->font = SystemHelper::fontForDetail();
    cell->detailTextLabel->textColor = ThemeSettings::getTableCellDetailColor();
    cell->imageView->image = ThemeSettings::imageNamed(user.selected ? "cellSelected32.png" : "cellUnselected32.png");
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->accessibilityLabel =
        fmt::format("{}, {}", name, SystemHelper::localize(user.selected ? "label_selected" : "label_not_selected"));
    return cell;
}

// Flips the row's tick in the list itself, the only place where selection is kept. The inner block
// frees the lock before the button and the table are refreshed, since anySelections and the row
// methods lock it again.
void TovikContactsViewController::didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    {
        std::lock_guard<std::mutex> hold(usersLock_);
        if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(arrayTovikUsers_.size())) return;
        auto& user = arrayTovikUsers_[static_cast<std::size_t>(indexPath.row)];
        user.selected = !user.selected;
    }
    setRightNavigationButton();
    table.reloadData();
}

bool TovikContactsViewController::anySelections() {
    std::lock_guard<std::mutex> hold(usersLock_);
    for (const auto& user : arrayTovikUsers_)
        if (user.selected) return true;
    return false;
}

// Must run after each change of a tick, as the Add button exists only while at least one entry is
// ticked.
void TovikContactsViewController::setRightNavigationButton() {
    if (!anySelections()) {
        navigationItem()->setRightBarButtonItem(nullptr);
        return;
    }
    const std::weak_ptr<TovikContactsViewController> weak = self();
    navigationItem()->setRightBarButtonItem(UINavigationBarTovik::createNavButton(
        SystemHelper::localize("button_add"), kit::ui::BarButtonItem::Style::Done, [weak] {
            if (auto screen = weak.lock()) screen->addContacts();
        }));
}

// ---- Adding ----

void TovikContactsViewController::addContacts() {
    {
        std::lock_guard<std::mutex> hold(usersLock_);
        if (!arrayTovikUsers_.empty()) {
            tovikUsersToAdd_.clear();
            // From the bottom row up.
            for (auto i = arrayTovikUsers_.size(); i-- > 0;) {
                // Going down keeps the erase from shifting rows not yet visited. With A, B, C, D
                // and B and D ticked, D is taken at i = 3 and B at i = 1: the queue is D, B and
                // the list keeps A, C.
                if (!arrayTovikUsers_[i].selected) continue;
                tovikUsersToAdd_.push_back(arrayTovikUsers_[i]);
                arrayTovikUsers_.erase(arrayTovikUsers_.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    setBusy(true);
    // Called with the lock released: if nothing needs sending, this goes straight to closeWindow,
    // which locks the list again to save it.
    addNextTovikUser();
}

// Sends at most one request per call and drops names that need none. With "", a listed "ann" and
// "bob" queued, the first two are skipped and "bob" is sent; an emptied queue closes the screen.
void TovikContactsViewController::addNextTovikUser() {
    const auto list = Tovik::getContactList();
    while (!tovikUsersToAdd_.empty()) {
        const std::string name = tovikUsersToAdd_.front().tovikUserName.value_or("");
        // The name was copied out above, since this erase destroys the entry that held it.
        tovikUsersToAdd_.erase(tovikUsersToAdd_.begin());
        // A listed name would get no answer to wait for.
        if (name.empty() || (list && list->getUser(name))) continue;
        // Set before the request goes out, so an answer can't arrive while the flag is still false
        // and be ignored.
        waitingForAdd_ = true;
        Tovik::getClient()->addContact(name, false);
        return;
    }
    closeWindow();
}

void TovikContactsViewController::onEvent(const std::shared_ptr<const Event>& event) {
    switch (event->type()) {
        case EVENT_CONTACT_ADDED:
        case EVENT_ERROR:
            // Only the answer to this screen's own add moves the adding on.
            if (!waitingForAdd_) break;
            // Cleared before the next call, which sets it again for its own request; the other way
            // round, that request's answer would be ignored. After an error the user is not tried
            // again, having already left the queue.
            waitingForAdd_ = false;
            addNextTovikUser();
            break;
        case EVENT_SIGN_OUT_COMPLETED:
        case EVENT_KICKED:
            // No answer comes after signing out: the adding ends here.
            if (!waitingForAdd_) break;
            waitingForAdd_ = false;
            // Users still queued have already left the list, so the record closeWindow writes
            // doesn't contain them.
            tovikUsersToAdd_.clear();
            closeWindow();
            break;
        default: break;
    }
}

void TovikContactsViewController::setBusy(bool busy) {
    TovikAppDelegate::sharedInstance().showBusyHud(busy, SystemHelper::localize("hint_wait"));
}

// Ends the screen once, after the last answer, a sign-out, or at once when there was nothing to
// send. The record is written before the delegate is told, so the delegate finds it up to date.
// The screen doesn't pop itself here; that is left to the delegate.
void TovikContactsViewController::closeWindow() {
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    setBusy(false);
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
    saveTovikUserAddressBookList();
    if (const auto listener = delegate.lock()) listener->tovikContactsViewController(*this);
}

// Writes the names of the entries still in the list, so users taken by addContacts are absent. An
// entry without a name is written as an empty string.
void TovikContactsViewController::saveTovikUserAddressBookList() {
    std::vector<std::string> names;
    for (const auto& user : arrayTovikUsers()) names.push_back(user.tovikUserName.value_or(""));
    KnownAddressBookUsersFile::write(names);
}

// Pops the screen itself and doesn't call the delegate. Setting the flag first turns a later
// closeWindow into a no-op, so nothing is saved after going back.
void TovikContactsViewController::onBackPressed() {
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace tovik
