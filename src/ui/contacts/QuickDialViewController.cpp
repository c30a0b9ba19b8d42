/*
 * Offers a searchable list of reachable contacts and hands the chosen one to a delegate. Loading
 * takes a sorted snapshot of the contact list; typing fills a second list with the matches, and
 * filteredList_ decides which of the two the table reads through shownList. A tap chooses a row,
 * and so does typing that leaves a single fitting name. The table frame is saved on appearing,
 * before the keyboard opens, and serves to shrink and restore the table. returningToDelegate_
 * allows one exit, by choice or by going back.
 */
#include "ui/contacts/QuickDialViewController.h"

#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "hub/Tovik.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NotificationCenter.h"
#include "ui/contacts/ContactMeshTableViewCell.h"
#include "ui/contacts/ContactNibs.h"

namespace tovik {

namespace {

// Looks for the prefix at position 0 only. Case matters, and an empty prefix matches every name.
bool startsWith(const std::string& whole, const std::string& prefix) { return whole.rfind(prefix, 0) == 0; }

bool isStandby(const Contact& contact) { return contact.status() == 6; }
bool isOffline(const Contact& contact) { return contact.status() == 0; }

}  // namespace

// Detaches the table explicitly, since others may still hold it after the screen is gone.
QuickDialViewController::~QuickDialViewController() {
    if (keyboardObserver_ != 0) kit::ui::NotificationCenter::defaultCenter().removeObserver(keyboardObserver_);
    if (tableContacts_) {
        tableContacts_->dataSource.reset();
        tableContacts_->setDelegate(nullptr);
    }
}

std::shared_ptr<QuickDialViewController> QuickDialViewController::self() {
    return std::dynamic_pointer_cast<QuickDialViewController>(shared_from_this());
}

void QuickDialViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    registerContactNibs();
    title = SystemHelper::localize("title_quickdial");
    navigationItem()->title = title;
    hidesBottomBarWhenPushed = true;
    filteredList_ = false;
    // The stack sizes the view after loading: parts made here follow it.
    if (view()->bounds().width() <= 0) view()->setFrame(kit::Screen::bounds());
    const auto bounds = view()->bounds();
    searchBar_ = std::make_shared<kit::ui::SearchBar>();
    searchBar_->setFrame({0, 0, bounds.width(), kit::ui::SearchBar::kHeight});
    searchBar_->delegate = self();
    searchBar_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth;
    view()->addSubview(searchBar_);
    tableContacts_ = std::make_shared<kit::ui::TableView>();
    tableContacts_->setFrame(
        {0, kit::ui::SearchBar::kHeight, bounds.width(), bounds.height() - kit::ui::SearchBar::kHeight});
    tableContacts_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    tableContacts_->dataSource = self();
    tableContacts_->setDelegate(self());
    tableContacts_->registerNib(ContactMeshTableViewCell::kNibName, ContactMeshTableViewCell::kNibName);
    view()->addSubview(tableContacts_);
    // The snapshot is taken while loading, so the table has its rows before it is first shown.
    updateContactList();
    view()->backgroundColor = ThemeSettings::getBackgroundColor();
    tableContacts_->backgroundColor = kit::Color::clearColor();
    tableContacts_->separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    tableContacts_->separatorColor = ThemeSettings::getTableSeparatorColor();
    tableContacts_->separatorInset = {0, 0, 0, 0};
    std::weak_ptr<QuickDialViewController> weak = self();
    navigationItem()->hidesBackButton = true;
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});
}

void QuickDialViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    searchBar_->barStyle = kit::ui::SearchBar::BarStyle::Default;
    searchBar_->tintColor = ThemeSettings::getBackgroundColor();
    searchBar_->backgroundColor = ThemeSettings::getBackgroundColor();
}

void QuickDialViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    Tovik::setVisibleScreen(kScreenCode);
    // Has to precede becomeFirstResponder below: once the keyboard has shortened the table, the
    // full frame could no longer be read from it.
    originalTableFrame_ = tableContacts_->frame();
    // An id of 0 stands for no observer. The check keeps a repeated appearance from registering
    // twice.
    if (keyboardObserver_ == 0) {
        std::weak_ptr<QuickDialViewController> weak = self();
        keyboardObserver_ = kit::ui::NotificationCenter::defaultCenter().addObserver(
            kit::ui::Keyboard::kDidShowNotification, [weak](const kit::ui::Notification& notice) {
                const auto* keyboard = std::any_cast<kit::ui::KeyboardNotice>(&notice.payload);
                if (auto screen = weak.lock(); screen && keyboard) screen->keyboardDidShow(keyboard->frameEnd);
            });
    }
    searchBar_->becomeFirstResponder();
}

void QuickDialViewController::viewWillDisappear(bool animated) {
    // Resetting the id to 0 lets the next viewDidAppear register again, and the destructor then
    // has nothing left to remove.
    if (keyboardObserver_ != 0) kit::ui::NotificationCenter::defaultCenter().removeObserver(keyboardObserver_);
    keyboardObserver_ = 0;
    ViewController::viewWillDisappear(animated);
}

void QuickDialViewController::keyboardDidShow(kit::Rect keyboardFrame) {
    // A keyboard that ends its slide in after Done has ended the search must not
    // shorten the table Done gave its frame back; a second notice must not shorten
    // it twice.
    if (!searchBar_->searchField()->isFirstResponder()) return;
    // Starts from the saved frame, not the current one: with a saved height of 500 and a keyboard
    // of 216 the table gets 284, however often the notice comes.
    auto frame = originalTableFrame_;
    frame.size.height -= keyboardFrame.height();
    tableContacts_->setFrame(frame);
}

// ---- The list ----

void QuickDialViewController::updateContactList() {
    std::lock_guard lock(contactsMutex_);
    arrayContacts_.clear();
    const auto list = Tovik::getContactList();
    if (!list) return;
    const auto contacts = list->getContacts()->getArray();
    // Each pass appends the contacts its test accepts, so the order of the passes is the order of
    // the groups. A standby user A, an active user B and an online channel C come out as C, B, A.
    // The tests exclude one another, so nobody appears twice, and offline contacts match none.
    const auto pass = [&](const std::function<bool(const Contact&)>& taken) {
        for (const auto& contact : contacts) {
            if (contact && taken(*contact)) arrayContacts_.push_back(contact);
        }
    };
    pass([](const Contact& c) { return c.cType() == ContactTypeGroupChannel && c.isOnline(); });
    pass([](const Contact& c) { return c.cType() == ContactTypeChannel && c.isOnline(); });
    pass([](const Contact& c) { return c.cType() == ContactTypeUser && !isOffline(c) && !isStandby(c); });
    pass([](const Contact& c) { return c.cType() == ContactTypeUser && isStandby(c); });
}

// Returns a copy made under the lock, so a caller can walk it while the snapshot is refilled.
std::vector<std::shared_ptr<Contact>> QuickDialViewController::arrayContacts() const {
    std::lock_guard lock(contactsMutex_);
    return arrayContacts_;
}

// Only appends, in snapshot order; callers must empty arryOfItems_ first or old matches would
// remain.
void QuickDialViewController::searchTableView() {
    const std::string text = searchBar_->text();
    for (const auto& contact : arrayContacts()) {
        if (startsWith(contact->displayName(), text)) arryOfItems_.push_back(contact);
    }
}

// Chooses the contact without a tap once a single match is left. If that is "Anna Berg", typing
// "Ann" does nothing, because "Ann " does not begin the name, while "Anna" closes the screen.
// Trimming keeps a typed trailing space from becoming two.
void QuickDialViewController::checkExactMatch(const std::string& typed) {
    if (arryOfItems_.size() != 1) return;
    const auto& only = arryOfItems_.front();
    // The typed words must end where a word of the name ends.
    if (startsWith(only->displayName(), text::trim(typed) + " ")) closeWindow(only);
}

void QuickDialViewController::onButtonDone() {
    searchBar_->setText(std::string());
    // Gives up focus before the frame is restored below, because keyboardDidShow ignores notices
    // once the field is no longer first responder.
    searchBar_->resignFirstResponder();
    filteredList_ = false;
    navigationItem()->setRightBarButtonItem(nullptr);
    tableContacts_->setFrame(originalTableFrame_);
    tableContacts_->reloadData();
}

// Reports the choice at most once: a typed match and a tap close together cannot both reach the
// delegate. The screen does not pop itself.
void QuickDialViewController::closeWindow(const std::shared_ptr<Contact>& contact) {
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    if (auto listener = delegate_.lock()) listener->quickDialViewController(*this, contact);
}

// Leaves without telling the delegate, and the flag keeps a later match from reporting a contact.
void QuickDialViewController::onBackPressed() {
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    if (auto stack = navigationController()) stack->popViewControllerAnimated(true);
}

// ---- Search ----

void QuickDialViewController::searchBarTextDidBeginEditing(kit::ui::SearchBar&) {
    // Editing starts with the whole list shown, until textDidChange receives some text.
    filteredList_ = false;
    arryOfItems_.clear();
    std::weak_ptr<QuickDialViewController> weak = self();
    navigationItem()->setRightBarButtonItem(UINavigationBarTovik::createNavButton(
        SystemHelper::localize("button_done"), kit::ui::BarButtonItem::Style::Done, [weak] {
            if (auto screen = weak.lock()) screen->onButtonDone();
        }));
}

// Empty text switches back to the whole list. The matches are emptied even then, so
// checkExactMatch finds none and cannot close the screen.
void QuickDialViewController::textDidChange(kit::ui::SearchBar&, const std::string& typed) {
    arryOfItems_.clear();
    filteredList_ = !typed.empty();
    if (filteredList_) searchTableView();
    tableContacts_->reloadData();
    // Comes last because it may close the screen; the table already shows the new matches by then.
    checkExactMatch(typed);
}

void QuickDialViewController::searchBarSearchButtonClicked(kit::ui::SearchBar&) {
    arryOfItems_.clear();
    searchTableView();
}

// ---- Rows ----

const std::vector<std::shared_ptr<Contact>>& QuickDialViewController::shownList() const {
    return filteredList_ ? arryOfItems_ : arrayContacts_;
}

int64_t QuickDialViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    return static_cast<int64_t>(shownList().size());
}

std::shared_ptr<kit::ui::TableViewCell> QuickDialViewController::cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                                       kit::ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<ContactMeshTableViewCell>(
        table.dequeueReusableCellWithIdentifier(ContactMeshTableViewCell::kNibName));
    const auto& list = shownList();
    // A path outside the list still gets a cell, and a failed dequeue falls back to a plain one.
    if (!cell || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= list.size())
        return cell ? cell : std::make_shared<kit::ui::TableViewCell>();
    const auto& contact = list[static_cast<std::size_t>(indexPath.row)];
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::Blue;
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
    // Reused cells keep earlier settings, so the accessory is cleared explicitly for each row.
    cell->accessoryView = nullptr;
    cell->labelTitleText->text = contact->displayName();
    cell->setDetailText(SystemHelper::statusTextForContact(*contact));
    cell->imageStatus->image = ThemeSettings::imageNamed(SystemHelper::iconForContact(contact.get()));
    cell->tag = contact->cType();
    return cell;
}

void QuickDialViewController::didSelectRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) {
    const auto& list = shownList();
    // A tap on a row the current list no longer has is ignored instead of reading past its end.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= list.size()) return;
    closeWindow(list[static_cast<std::size_t>(indexPath.row)]);
}

}  // namespace tovik
