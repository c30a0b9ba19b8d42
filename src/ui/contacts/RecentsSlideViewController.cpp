/*
 * Drives the compact recents table: rows are read from the hub into a shared list, filtered,
 * sorted and handed to the table as cells. Hub events and the appearance callbacks lead to
 * updateContactList, which reads the rows anew, or to reloadData, which only sorts and redraws the
 * ones it has. The message being heard is tracked by a contact, which the sort moves to the top,
 * and by a weak reference to the cell that shows it. Taps go back to the hub through talkNow.
 */
#include "ui/contacts/RecentsSlideViewController.h"

#include <algorithm>

#include "config/ThemeSettings.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/Profile.h"
#include "contacts/ProfileList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "hub/Recents.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ContactEvents.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/ui/ImageLoading.h"
#include "ui/common/ScreenCreations.h"
#include "ui/common/SignInStateButton.h"
#include "ui/contacts/RecentsTableViewCell.h"
#include "voice/MessageManager.h"

namespace tovik {

namespace {

std::string nameOf(const std::shared_ptr<Contact>& contact) {
    return contact ? contact->name().value_or("") : std::string();
}

}  // namespace

RecentsSlideViewController::RecentsSlideViewController() { ScreenCreations::add("RecentsSlideViewController init"); }

std::shared_ptr<RecentsSlideViewController> RecentsSlideViewController::self() {
    return std::static_pointer_cast<RecentsSlideViewController>(shared_from_this());
}

void RecentsSlideViewController::viewDidLoad() {
    Tovik::getClient()->addListener(std::static_pointer_cast<EventListener>(self()));
    const double width = kit::Screen::bounds().width();
    SystemHelper::adjustWidth(view().get());
    tableRecents_ = std::make_shared<kit::ui::TableView>();
    tableRecents_->setFrame({kLeftOffset, 0, width - kLeftOffset, view()->frame().height()});
    tableRecents_->autoresizingMask = kit::ui::AutoresizingFlexibleHeight;
    // The side menu keeps the status bar over every panel: the first row starts below it.
    SystemHelper::adjustForStatusbar(tableRecents_.get(), true);
    tableRecents_->separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    registerRecentsCells(*tableRecents_);
    tableRecents_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    tableRecents_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
    view()->addSubview(tableRecents_);
    // This first fill takes the rows unfiltered; the filter comes with updateContactList, which
    // viewDidAppear calls.
    loadRecents();
    updateThemeDetails();
}

void RecentsSlideViewController::viewWillAppear(bool) {
    updateThemeDetails();
    allEvents_ = true;
    // Signed out, the rows are refreshed before the panel shows; viewDidAppear refreshes them
    // again in either state.
    if (!Tovik::getClient()->signedIn()) updateContactList();
}

void RecentsSlideViewController::viewDidAppear(bool) {
    allEvents_ = true;
    updateContactList();
}

void RecentsSlideViewController::viewDidDisappear(bool) {
    // From here on the events that depend on allEvents_ are dropped; the refresh in viewDidAppear
    // makes up for them.
    allEvents_ = false;
    stopAnimationReceiving();
}

void RecentsSlideViewController::updateThemeDetails() {
    view()->backgroundColor = kit::Color::blackColor();
    if (!tableRecents_) return;
    tableRecents_->separatorColor = ThemeSettings::getTableSeparatorColor();
    tableRecents_->separatorInset = {0, 0, 0, 0};
    tableRecents_->backgroundColor = ThemeSettings::getBackgroundColor();
}

// ===== The list =====

void RecentsSlideViewController::loadRecents() {
    // The local pointer is declared before the guard, so the list cannot be destroyed before its
    // lock is released.
    const auto list = list_;
    std::lock_guard lock(list->lock);
    list->rows = Recents::getRecents();
    reloadData();
}

void RecentsSlideViewController::updateContactList() {
    // A call that finds another refresh holding the lock gives up instead of waiting, and the rows
    // stay as that refresh leaves them. The lock is held until after the reload at the end.
    std::unique_lock guard(listLock_, std::try_to_lock);
    if (!guard.owns_lock()) {
        TLOG_ERROR("[RSVC]: ContactList already locked <<<<<----------------");
        return;
    }
    {
        const auto list = list_;
        std::lock_guard lock(list->lock);
        list->rows = Recents::getRecents();
        const auto contactList = Tovik::getClient()->getContactList();
        // Without a contact list only the availability test applies. A row with no contact is
        // looked up under the empty name.
        std::erase_if(list->rows, [&](const RecentEntry& row) {
            return !Recents::isAvailable(row) ||
                   (contactList && contactList->getTrendingChannel(nameOf(row.contact)) != nullptr);
        });
    }
    reloadData();
}

// Dated rows newest first, rows without a date after them: the tab's order, which
// is a strict weak order for the sort.
void RecentsSlideViewController::reloadData() {
    // Each reload can reorder the rows, so an index found before it may belong to another contact
    // afterwards. With no active contact the plain order stands.
    list_->sortWithHeardOnTop(activeContact_);
    if (tableRecents_) tableRecents_->reloadData();
}

int64_t RecentsSlideViewController::indexOfContact(const std::string& name) const {
    return list_->indexOfContact(name);
}

int64_t RecentsSlideViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    std::lock_guard lock(list_->lock);
    return static_cast<int64_t>(list_->rows.size());
}

std::shared_ptr<kit::ui::TableViewCell> RecentsSlideViewController::cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                                        kit::ui::IndexPath indexPath) {
    const bool mesh = Version::isMesh();
    auto cell = dequeueRecentsCell(table);
    const auto list = list_;
    std::lock_guard lock(list->lock);
    const auto index = static_cast<size_t>(indexPath.row);
    // The cast turns a negative row into a huge index, so one comparison covers both ends: with 3
    // rows, -1 and 3 are both refused. The cell then goes back as it was dequeued.
    if (index >= list->rows.size()) {
        TLOG_ERROR("[RSVC]: count:{} < indexPath:{}", list->rows.size(), indexPath.row);
        return cell;
    }
    // This reference points into the list and holds only while the lock is held, which is why the
    // lock spans the rest of the method.
    const RecentEntry& row = list->rows[index];
    cell->showButtonHistory(false);
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::Default;
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
    const auto& client = Tovik::getClient();
    const auto contactList = client->getContactList();
    auto contact = row.contact;
    if (!contact) return cell;
    // Signed in, the contact list's own object replaces the row's, looked up by name and type;
    // failing that, a trending channel of the same name does. If neither is found, the row's
    // contact stays. Otherwise the row's contact is used and gets a profile only when it has none.
    if (client->signedIn() && contactList) {
        if (auto listed = contactList->getContact(nameOf(contact), contact->cType())) {
            contact = listed;
        } else if (auto trending = contactList->getTrendingChannel(nameOf(contact))) {
            trending->setProfile(Tovik::getProfileList()->getChannelProfile(nameOf(trending)));
            contact = trending;
        }
    } else if (!contact->profile()) {
        contact->setProfile(Tovik::getProfileList()->getProfile(nameOf(contact), contact->cType()));
    }
    cell->contactName = nameOf(contact);
    cell->labelTitleText->text = contact->displayName();
    // An alert text takes the place of the time: a row with an alert never shows how long ago it
    // was.
    cell->setDetailText(row.alertMessage.empty() ? SystemHelper::timeDifference(row.dateFix()) : row.alertMessage);
    cell->setPendingCount(contact->getPendingMessagesCount());
    cell->imageStatus->image = ThemeSettings::imageNamed(
        contactList && contactList->find(contact) ? SystemHelper::iconForContact(contact.get()) : "unknown.png");
    cell->imageDirection->image = ThemeSettings::imageNamed(row.inComing ? "message_in.png" : "message_out.png");
    // In the mesh edition this is null, so the picture and its button are skipped; the cast gives
    // null for a plain row as well.
    if (auto consumer = mesh ? nullptr : std::dynamic_pointer_cast<RecentsTableViewCell>(cell)) {
        const auto placeholder = ThemeSettings::imageNamed(contact->cType() == ContactTypeUser ? "UserPlaceholder.png"
                                                                                               : "ChannelPlaceholder.png");
        const auto profile = contact->profile();
        // The order decides: an echo contact gets the application icon even if its profile has a
        // picture, and a hidden picture gives the placeholder even if it has a URL. Only the last
        // case starts an image load.
        if (contact->isEcho())
            consumer->imageProfile->image = ThemeSettings::imageNamed("TovikIcon.png");
        else if (!profile || profile->pictureThumbnailUrl().empty() || profile->hidePicture())
            consumer->imageProfile->image = placeholder;
        else
            kit::ui::ImageLoading::setImageWithURL(consumer->imageProfile, profile->pictureThumbnailUrl(), placeholder);
        if (std::dynamic_pointer_cast<Channel>(contact)) {
            consumer->buttonProfile->isAccessibilityElement = true;
            consumer->buttonProfile->accessibilityLabel =
                SystemHelper::localize(contact->isOnline() ? "menu_disconnect_channel" : "menu_connect_channel") + " " +
                nameOf(contact);
        }
    }
    cell->delegate = std::static_pointer_cast<RecentsBaseTableViewCellDelegate>(self());
    return cell;
}

// ===== Taps =====

void RecentsSlideViewController::didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    const auto& client = Tovik::getClient();
    // Taps are ignored while a sign-in or sign-out is under way; the row is not even deselected.
    if (client->signingIn() || client->signingOut()) return;
    // The row is copied out so that the list lock is released before the table and the hub are
    // called.
    std::optional<RecentEntry> row;
    {
        std::lock_guard lock(list_->lock);
        const auto index = static_cast<size_t>(indexPath.row);
        if (index >= list_->rows.size()) return;
        row = list_->rows[index];
    }
    table.deselectRowAtIndexPath(indexPath, false);
    const auto contactList = client->getContactList();
    // A contact that is not in the contact list, or a row that is unavailable, only loses its
    // highlight.
    if (contactList && contactList->find(row->contact) && Recents::isAvailable(*row)) talkNow(indexPath.row, true);
}

void RecentsSlideViewController::talkNow(int64_t row, bool) {
    std::shared_ptr<Contact> contact;
    {
        std::lock_guard lock(list_->lock);
        // The index comes from an earlier look at the list, so it is checked again under the lock;
        // a row out of range selects nothing.
        if (row < 0 || static_cast<size_t>(row) >= list_->rows.size()) return;
        contact = list_->rows[static_cast<size_t>(row)].contact;
    }
    Tovik::getClient()->selectContact(contact);
}

void RecentsSlideViewController::recentsBaseCellProfilePressed(RecentsBaseTableViewCell& cell) {
    const auto& client = Tovik::getClient();
    if (!client->signedIn()) return;
    // The cell knows its contact's name but not its row, and reloads may have moved the row since
    // the cell was filled. A name no longer listed gives -1 and the press is dropped.
    const auto row = indexOfContact(cell.contactName);
    if (row < 0) return;
    std::shared_ptr<Contact> contact;
    {
        std::lock_guard lock(list_->lock);
        // indexOfContact has released the lock by now, so the bound is tested again before the row
        // is read.
        if (static_cast<size_t>(row) >= list_->rows.size()) return;
        contact = list_->rows[static_cast<size_t>(row)].contact;
    }
    const auto contactList = client->getContactList();
    if (contactList && contactList->find(contact)) talkNow(row, true);
}

void RecentsSlideViewController::retrySignIn() { SignInStateButton::retrySignIn(); }

// The panel has no banner or bar buttons to bring up to date afterwards.
void RecentsSlideViewController::cancelReconnect() { SignInStateButton::cancelReconnect({}); }

// ===== The message being heard =====

void RecentsSlideViewController::onMessageStateChanged() {
    const auto& manager = Tovik::getClient()->getMessageManager();
    if (!manager) return;
    // Receiving is tested before sending, and each counts only with a contact that has a name. A
    // message received from a nameless contact falls through; if nothing is being sent either, it
    // is treated as idle and the mark is cleared.
    if (manager->isReceiving()) {
        const auto contact = manager->getIncomingContact();
        if (contact && !nameOf(contact).empty()) {
            // Off screen the state is still recognised, but nothing is marked or moved.
            if (allEvents_) startAnimationReceiving(contact, manager->getIncomingTime());
            return;
        }
    }
    if (manager->isSending()) {
        const auto contact = manager->getOutgoingContact();
        if (contact && !nameOf(contact).empty()) {
            if (allEvents_) stopAnimationReceiving();
            return;
        }
    }
    if (allEvents_) {
        stopAnimationReceiving();
        // Stopping only forgets the contact; it takes this sort to put its row back in its place
        // by date.
        reloadData();
    }
}

void RecentsSlideViewController::markReceiving(RecentsBaseTableViewCell& cell, const std::shared_ptr<Contact>& contact,
                                               int32_t seconds) {
    // Where the contact is not a user, the speaker is someone other than the contact itself, so
    // the author's name is given to the cell. The message manager is used without a test: it must
    // exist whenever this is called.
    if (contact->cType() != ContactTypeUser) {
        const auto author = Tovik::getClient()->getMessageManager()->getIncomingAuthor();
        cell.author = author ? author->name().value_or("") : std::string();
    }
    cell.secondsOnline = seconds;
    cell.showBusy(true);
    // Kept weakly, so the mark does not hold a cell the table has let go.
    recentsBaseTableViewCell_ = std::static_pointer_cast<RecentsBaseTableViewCell>(cell.shared_from_this());
}

void RecentsSlideViewController::startAnimationReceiving(const std::shared_ptr<Contact>& contact, int32_t seconds) {
    const auto name = nameOf(contact);
    // The row must already be listed: a contact that is missing is neither marked nor made active.
    const auto row = indexOfContact(name);
    if (row < 0) {
        TLOG_INFO("[RSVC] startAnimationReceiving - Contact not found: {}", name);
        return;
    }
    // A row the table has no cell for yet (scrolled off, or between a reload and the
    // next layout) still moves up; its cell takes the look as it is displayed.
    const auto cell = std::dynamic_pointer_cast<RecentsBaseTableViewCell>(tableRecents_->cellForRowAtIndexPath({0, row}));
    // A row being edited is left where it is: returning here also skips the move to the top.
    if (cell && cell->editing) return;
    if (cell) markReceiving(*cell, contact, seconds);
    // Set before the reload, because the sort reads it to pick the top row. The cell was fetched
    // earlier for the same reason: after the sort, the index may belong to another contact.
    activeContact_ = contact;
    reloadData();
}

// Clears the cell's busy look and the active contact together. It does not redraw, so the row
// stays on top until the next reload; a cell that is already gone is skipped.
void RecentsSlideViewController::stopAnimationReceiving() {
    if (auto cell = recentsBaseTableViewCell_.lock()) cell->showBusy(false);
    recentsBaseTableViewCell_.reset();
    activeContact_.reset();
}

void RecentsSlideViewController::willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell,
                                                 kit::ui::IndexPath indexPath) {
    // Marks a cell that comes on screen while its contact is being heard, which
    // startAnimationReceiving could not do when the table had no cell for the row.
    if (Tovik::getClient()->background()) return;
    auto* row = dynamic_cast<RecentsBaseTableViewCell*>(&cell);
    if (!row || row->editing) return;
    std::lock_guard lock(list_->lock);
    if (static_cast<size_t>(indexPath.row) >= list_->rows.size()) return;
    const auto& manager = Tovik::getClient()->getMessageManager();
    const auto incoming = manager ? manager->getIncomingContact() : nullptr;
    const auto& contact = list_->rows[static_cast<size_t>(indexPath.row)].contact;
    if (!incoming || !contact || !contact->isSame(incoming)) return;
    markReceiving(*row, incoming, manager->getIncomingTime());
    // Only recorded here, with no reload from within the display callback; the row moves up at the
    // next one.
    activeContact_ = incoming;
}

// ===== Events =====

void RecentsSlideViewController::onEvent(const std::shared_ptr<const Event>& event) {
    const bool front = !Tovik::getClient()->background();
    switch (event->type()) {
        case EVENT_SIGN_IN_STARTED:
        case EVENT_SIGN_IN_COMPLETED:
        // These refresh the list even off screen, unlike the contact list and status events below,
        // which wait for the panel to be visible.
        case EVENT_LOAD_RECENTS: updateContactList(); break;
        case EVENT_ERROR: stopAnimationReceiving(); break;
        case EVENT_CONTACT_LIST_CHANGED:
        case EVENT_ONLINE_STATUS_CHANGED:
        case EVENT_CALL_ALERT:
            if (allEvents_) updateContactList();
            break;
        case EVENT_SIGN_OUT_STARTED:
            // Stopping first clears the active contact, so the refresh that follows sorts purely
            // by date.
            stopAnimationReceiving();
            updateContactList();
            break;
        case EVENT_SIGN_OUT_COMPLETED: {
            std::lock_guard lock(screenSync_);
            stopAnimationReceiving();
            updateContactList();
            break;
        }
        case EVENT_KICKED: {
            std::lock_guard lock(screenSync_);
            stopAnimationReceiving();
            break;
        }
        case EVENT_MESSAGE_STATE_CHANGED:
            if (front) {
                // The refresh comes first so that a contact newly added to the recents has a row
                // by the time startAnimationReceiving looks for it.
                updateContactList();
                onMessageStateChanged();
            }
            break;
        case EVENT_PENDING_MESSAGES_UPDATE:
            // Pending counts are read from the contacts as cells are filled, so redrawing is
            // enough and the rows need not be read again.
            if (allEvents_) reloadData();
            break;
        case EVENT_PROFILELIST_UPATED: reloadData(); break;
        case EVENT_THEME_CHANGE: updateThemeDetails(); break;
        case EVENT_CONTACTS_CHANGED:
            if (allEvents_ && tableRecents_) {
                const auto change = std::dynamic_pointer_cast<const ContactChangeEvent>(event);
                std::lock_guard lock(list_->lock);
                // Redraws only if a changed contact is listed, and without sorting. An event of
                // another class casts to null and is ignored.
                if (change && std::any_of(list_->rows.begin(), list_->rows.end(),
                                          [&](const RecentEntry& row) { return change->containsContact(row.contact); }))
                    tableRecents_->reloadData();
            }
            break;
        default: break;
    }
}

}  // namespace tovik
