/*
 * Lists the account's ignored users as tickable rows, with names and pictures, and unblocks those
 * the user unticks. Names are copied when the view loads and become sorted rows on each
 * appearance; taps flip rows and show or hide Done. Unlike a plain close, Done with changes is
 * finished by an event: unBlockUsers sends the request and shows the busy indicator, and onEvent
 * later hides it and closes. The screen hears hub events only between viewWillAppear and
 * viewWillDisappear. Both ways out share returningToDelegate_, so only the first takes effect.
 */
#include "ui/profile/BlockedContactsViewController.h"

#include <algorithm>

#include <fmt/format.h>

#include "app/AnalyticsTrackerImpl.h"
#include "app/TovikAppDelegate.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/ProfileList.h"
#include "contacts/UserProfile.h"
#include "foundation/SystemHelper.h"
#include "foundation/Utils.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/ui/ImageLoading.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NibRegistry.h"
#include "ui/contacts/ContactNibs.h"
#include "ui/contacts/LocalBlockedUserTableViewCell.h"
#include "ui/profile/BlockedListLook.h"

namespace tovik {

// Upper case puts "anna" before "Bob", as ANNA sorts before BOB; compared as they stand, "Bob"
// would come first, since capitals have lower character codes. Names differing only in case count
// as equal here, though operator== tells them apart.
bool blockedContactNameLess(const BlockedContactEntry& a, const BlockedContactEntry& b) {
    return Utils::toUpperCase(a.user) < Utils::toUpperCase(b.user);
}

// The table can outlive the screen if someone else holds it, so it is detached here; it is null
// when the view never loaded.
BlockedContactsViewController::~BlockedContactsViewController() {
    if (table_) {
        table_->dataSource.reset();
        table_->setDelegate(nullptr);
    }
}

// Needs a shared_ptr that owns the screen, so it is of no use in the constructor or destructor.
std::shared_ptr<BlockedContactsViewController> BlockedContactsViewController::self() {
    return std::dynamic_pointer_cast<BlockedContactsViewController>(shared_from_this());
}

void BlockedContactsViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    registerContactNibs();
    // Captured weakly, so the back handler doesn't extend the screen's life.
    const std::weak_ptr<BlockedContactsViewController> weak = self();
    table_ = BlockedListLook::setUp(*this, "label_blocked_contacts", tableHeader_, labelTableHeader_, [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    });
    table_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    table_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
    // Without a contact list the names stay empty, and the screen shows its empty text.
    if (const auto list = Tovik::getContactList()) blockedContacts_ = list->getIgnores()->getArray();
}

void BlockedContactsViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    Tovik::getClient()->addListener(std::static_pointer_cast<EventListener>(self()));
}

// Undoes the registration made in viewWillAppear; the two must stay paired, or the hub would be
// left with a listener for a screen no longer shown.
void BlockedContactsViewController::viewWillDisappear(bool animated) {
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
    ViewController::viewWillDisappear(animated);
}

void BlockedContactsViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    Tovik::setVisibleScreen(kVisibleScreenCode);
    AnalyticsTrackerImpl::get().trackPageView(
        fmt::format("/Talk/{}/ChannelUsers/BlockedContacts", channel ? channel->name().value_or("") : ""));
    getBlockedUsers();
}

// Starts again from the names read at load, with every row ticked, so unconfirmed choices don't
// survive a new appearance.
void BlockedContactsViewController::getBlockedUsers() {
    std::size_t count = 0;
    {
        std::lock_guard<std::mutex> hold(rowsLock_);
        arrayBlockedUsers_.clear();
        for (const auto& name : blockedContacts_) arrayBlockedUsers_.push_back({name, true});
        // The stable sort keeps users whose names differ only in case in the order of the ignore
        // list.
        std::stable_sort(arrayBlockedUsers_.begin(), arrayBlockedUsers_.end(), blockedContactNameLess);
        count = arrayBlockedUsers_.size();
    }
    if (count > 0) {
        // Three blocked users add " (3)" to the text; the number counts all rows and doesn't
        // follow the ticks.
        labelTableHeader_->text = SystemHelper::localize("blocked_requests_info") + fmt::format(" ({})", count);
    } else {
        labelTableHeader_->text = SystemHelper::localize("blocked_channel_users_empty");
        showDoneButton(false);
    }
    table_->reloadData();
}

// A copy, so it stays valid after the lock is released and later taps don't change it.
std::vector<BlockedContactEntry> BlockedContactsViewController::rows() {
    std::lock_guard<std::mutex> hold(rowsLock_);
    return arrayBlockedUsers_;
}

int64_t BlockedContactsViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    std::lock_guard<std::mutex> hold(rowsLock_);
    return static_cast<int64_t>(arrayBlockedUsers_.size());
}

std::shared_ptr<kit::ui::TableViewCell> BlockedContactsViewController::cellForRowAtIndexPath(
    kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<LocalBlockedUserTableViewCell>(
        table.dequeueReusableCellWithIdentifier(LocalBlockedUserTableViewCell::kNibName));
    using Cell = LocalBlockedUserTableViewCell;
    // With no reusable cell of this type, a new one is loaded from its nib; the names must have
    // been registered by then, which viewDidLoad sees to.
    if (!cell) cell = kit::ui::NibRegistry::load<Cell>(Cell::kNibName);
    std::lock_guard<std::mutex> hold(rowsLock_);
    // A row number that no longer fits returns the cell unfilled rather than reading outside the
    // vector.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(arrayBlockedUsers_.size())) return cell;
    const auto& entry = arrayBlockedUsers_[static_cast<std::size_t>(indexPath.row)];
    const auto profiles = Tovik::getProfileList();
    const auto profile = profiles ? profiles->getUserProfile(entry.user) : nullptr;
    // Asks the hub for a missing profile only if all pictures are to be shown, the profile wasn't
    // requested before and this isn't a mesh version. The row is filled in right away without it.
    if (!profile && profiles && TovikConfig::get()->showAllPictures() &&
        !profiles->profileWasRequested(entry.user, 0) && !Version::isMesh()) {
        Tovik::getClient()->getUserProfileMetaData(entry.user);
    }
    cell->labelName->text = SystemHelper::getDisplayUserName(entry.user, false);
    cell->detailTextLabel->textColor = ThemeSettings::getTableCellDetailColor();
    cell->textLabel->textColor = ThemeSettings::getTableCellTitleColor();
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->backgroundColor = kit::Color::clearColor();
    cell->imageSelection->image = BlockedListLook::tick(entry.selected);
    cell->accessibilityLabel = BlockedListLook::spokenLabel(entry.user, entry.selected);
    const auto placeholder = ThemeSettings::imageNamed("UserPlaceholder.png");
    if (profile && !profile->pictureThumbnailUrl().empty() && profile->showPicture()) {
        kit::ui::ImageLoading::setImageWithURL(cell->imageProfile, profile->pictureThumbnailUrl(), placeholder);
    } else {
        // Also replaces the picture a reused cell still has from another user.
        cell->imageProfile->image = placeholder;
    }
    return cell;
}

void BlockedContactsViewController::didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    {
        std::lock_guard<std::mutex> hold(rowsLock_);
        if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(arrayBlockedUsers_.size())) return;
        auto& entry = arrayBlockedUsers_[static_cast<std::size_t>(indexPath.row)];
        entry.selected = !entry.selected;
    }
    showDoneButton(hasChanged());
    table.reloadData();
}

// True while at least one row is unticked, so ticking the last such row again hides Done.
bool BlockedContactsViewController::hasChanged() {
    std::lock_guard<std::mutex> hold(rowsLock_);
    return std::any_of(arrayBlockedUsers_.begin(), arrayBlockedUsers_.end(),
                       [](const BlockedContactEntry& entry) { return !entry.selected; });
}

void BlockedContactsViewController::showDoneButton(bool show) {
    const std::weak_ptr<BlockedContactsViewController> weak = self();
    BlockedListLook::showDoneButton(*this, show, [weak] {
        if (auto screen = weak.lock()) screen->unBlockUsers();
    });
}

void BlockedContactsViewController::unBlockUsers() {
    std::vector<std::string> names;
    {
        std::lock_guard<std::mutex> hold(rowsLock_);
        for (const auto& entry : arrayBlockedUsers_)
            if (!entry.selected) names.push_back(entry.user);
    }
    // With nothing to unblock no request is sent, so the screen closes here instead of waiting for
    // an event.
    if (names.empty()) {
        closeWindow();
        return;
    }
    // Shown before the request goes out, so that even an immediate answer finds the busy state set
    // and can clear it.
    showBusy(true);
    Tovik::getClient()->unblockContacts(names);
}

void BlockedContactsViewController::onEvent(const std::shared_ptr<const Event>& event) {
    switch (event->type()) {
        // The rows keep their ticks, so the user can press Done again.
        case EVENT_ERROR: showBusy(false); break;
        case EVENT_USERS_UNBLOCKED:
            showBusy(false);
            closeWindow();
            break;
        // Cells look up their profile each time they are filled, so a reload is enough to show new
        // pictures.
        case EVENT_PROFILELIST_UPATED: table_->reloadData(); break;
        default: break;
    }
}

// Acts only on a change, so an error event that arrives while the screen isn't waiting leaves the
// app's shared indicator alone.
void BlockedContactsViewController::showBusy(bool busy) {
    if (busy == isBusy_) return;
    isBusy_ = busy;
    TovikAppDelegate::sharedInstance().showBusyHud(busy, busy ? SystemHelper::localize("hint_wait") : std::string());
}

void BlockedContactsViewController::closeWindow() {
    if (returningToDelegate_) return;
    // Set before the delegate hears of it, so a second unblocked event or a back press during the
    // call does nothing.
    returningToDelegate_ = true;
    if (const auto listener = delegate.lock()) listener->blockedContactsViewController(*this);
}

// Pops the screen itself and doesn't tell the delegate; a closeWindow that follows is ignored.
void BlockedContactsViewController::onBackPressed() {
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace tovik
