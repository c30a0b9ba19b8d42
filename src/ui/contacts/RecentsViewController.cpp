/*
 * Fills and reorders the recents tab, which switches between all rows and the missed ones. The
 * full list is read from the hub; the missed list is derived from it, so it has to be rebuilt
 * after the full list changes. Both are shared objects with their own locks, and the table
 * callbacks read whichever one the filter selects. Refreshes end in reloadData, which does nothing
 * while rows are being edited. The rest configures the cells from contact, history and edition,
 * and follows the scrolling to show or hide the transparent header and footer.
 */
#include "ui/contacts/RecentsViewController.h"

#include <algorithm>

#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/Crosslink.h"
#include "contacts/Profile.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "history/History.h"
#include "history/HistoryItem.h"
#include "history/HistoryItemMedia.h"
#include "hub/Recents.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ContactEvents.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/ui/ImageLoading.h"
#include "kit/ui/NavigationController.h"
#include "media/ImageMessage.h"
#include "ui/common/CrosslinkLogo.h"
#include "ui/common/ScreenCreations.h"
#include "ui/common/StatusHeaderView.h"
#include "ui/contacts/RecentsTableViewCell.h"
#include "ui/talk/TalkViewController.h"
#include "voice/MessageManager.h"

namespace tovik {

namespace {

std::string nameOf(const std::shared_ptr<Contact>& contact) {
    return contact ? contact->name().value_or("") : std::string();
}

}  // namespace

RecentsViewController::RecentsViewController() {
    ScreenCreations::add("RecentsViewController init");
    // Held until the first loadRecents that finds the view loaded, which uses it up.
    initialTableOffset_ = TovikConfig::get()->getRecentTableOffset();
}

RecentsViewController::~RecentsViewController() {
    // The table is shared and may outlive the screen, so its links back to the screen are cut
    // here.
    if (tableRecents_) {
        tableRecents_->dataSource.reset();
        tableRecents_->setDelegate(nullptr);
    }
    if (accountSwitchObserver_) kit::ui::NotificationCenter::defaultCenter().removeObserver(accountSwitchObserver_);
}

std::shared_ptr<RecentsViewController> RecentsViewController::self() {
    return std::static_pointer_cast<RecentsViewController>(shared_from_this());
}

bool RecentsViewController::foreground() const { return !Tovik::getClient()->background(); }

// ===== The lists =====

const std::shared_ptr<RecentsRows>& RecentsViewController::activeRecentsArray() const {
    // Filter 1 selects the missed rows; every other value selects the full list.
    return listFilter_ == 1 ? arrayMissed_ : arrayRecents_;
}

void RecentsViewController::loadRecents() {
    // The rows must not change under an edit in progress; the saved offset waits for a later load
    // as well.
    if (editing()) return;
    const auto list = arrayRecents_;
    std::lock_guard lock(list->lock);
    list->rows = Recents::getRecents();
    reloadData();
    // The saved offset is applied once at most, and only if the content is taller than it. An
    // offset of 400 is restored in content 900 high; in content 300 high the table stays put. It
    // is cleared in both cases, but kept if the view is not loaded yet.
    if (initialTableOffset_ > 0 && isViewLoaded()) {
        if (tableRecents_->contentSize.height > initialTableOffset_) {
            tableRecents_->setContentOffset({0, initialTableOffset_}, false);
            lastTableContentOffset_ = initialTableOffset_;
        }
        initialTableOffset_ = 0;
    }
}

void RecentsViewController::updateContactList() {
    if (editing()) return;
    // An overlapping refresh is skipped rather than queued.
    std::unique_lock guard(listLock_, std::try_to_lock);
    if (!guard.owns_lock()) {
        TLOG_ERROR("[RVC]: ContactList already locked <<<<<----------------");
        return;
    }
    {
        const auto list = arrayRecents_;
        std::lock_guard lock(list->lock);
        list->rows = Recents::getRecents();
        // While a cell is marked as receiving, this sort is left out; reloadData below orders the
        // full list anyway, with the heard row on top.
        if (recentsBaseTableViewCell_.expired()) sortNewestFirst(list->rows);
    }
    // Runs after the full list is refilled, since the missed rows are picked from it, and before
    // the reload that shows them.
    if (segmentedControl_ && segmentedControl_->selectedSegmentIndex() == 1) refreshMissed();
    reloadData();
}

void RecentsViewController::refreshMissed() {
    const auto list = arrayRecents_;
    std::lock_guard lock(list->lock);
    {
        // The lock on the missed list is always taken while the full list's lock is held. Code
        // that needs both must keep this order, or two threads could block each other.
        std::lock_guard missedLock(arrayMissed_->lock);
        arrayMissed_->rows.clear();
    }
    if (auto right = navigationItem()->rightBarButtonItem()) right->enabled = false;
    // The new rows are collected apart and moved in at the end; until then the missed list is
    // empty rather than half filled.
    std::vector<RecentEntry> missed;
    for (const auto& row : list->rows)
        if (row.contact && row.contact->getPendingMessagesCount() > 0) missed.push_back(row);
    // This is the missed list's only sort, as reloadData orders just the full one. While a cell is
    // marked as receiving, the rows keep the order they had in the full list.
    if (recentsBaseTableViewCell_.expired()) sortNewestFirst(missed);
    std::lock_guard missedLock(arrayMissed_->lock);
    arrayMissed_->rows = std::move(missed);
}

void RecentsViewController::reloadData() {
    if (editing()) return;
    enableDisableRightButton();
    arrayRecents_->sortWithHeardOnTop(activeContact_);
    if (tableRecents_) tableRecents_->reloadData();
}

int64_t RecentsViewController::indexOfContact(const std::string& name) const {
    // The result counts rows of the list being shown, so it must not be used on the other list.
    return activeRecentsArray()->indexOfContact(name);
}

// Searches the full list even while the missed rows are shown, and compares whole contacts with
// isEqual where indexOfContact compares names.
bool RecentsViewController::hasContact(const std::shared_ptr<Contact>& contact) const {
    if (!contact) return false;
    std::lock_guard lock(arrayRecents_->lock);
    return std::any_of(arrayRecents_->rows.begin(), arrayRecents_->rows.end(),
                       [&](const RecentEntry& row) { return row.contact && row.contact->isEqual(*contact); });
}

bool RecentsViewController::shouldRefreshContactStatus(const ContactChangeEvent& event) const {
    std::lock_guard lock(arrayRecents_->lock);
    return std::any_of(arrayRecents_->rows.begin(), arrayRecents_->rows.end(),
                       [&](const RecentEntry& row) { return event.containsContact(row.contact); });
}

void RecentsViewController::segmentSelection() {
    listFilter_ = segmentedControl_->selectedSegmentIndex();
    {
        // refreshMissed takes this lock again on the same thread, which works because the lock is
        // re-entrant.
        std::lock_guard lock(arrayRecents_->lock);
        if (listFilter_ == 1) {
            if (auto right = navigationItem()->rightBarButtonItem()) right->enabled = false;
            // Editing ends before the reload below, because reloadData returns at once while rows
            // are being edited and the table would go on showing the other list.
            stopEditing();
            showEditButton();
            refreshMissed();
        } else if (auto right = navigationItem()->rightBarButtonItem()) {
            right->enabled = true;
        }
    }
    reloadData();
    // The other list opens at its top: the offset the last one rested at means
    // nothing in it.
    if (tableRecents_) {
        tableRecents_->setContentOffset(tableRecents_->minimumContentOffset());
        lastTableContentOffset_ = static_cast<float>(tableRecents_->contentOffset().y);
    }
}

// ===== Rows =====

int64_t RecentsViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    const auto& list = activeRecentsArray();
    std::lock_guard lock(list->lock);
    return static_cast<int64_t>(list->rows.size());
}

std::shared_ptr<kit::ui::TableViewCell> RecentsViewController::cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                                   kit::ui::IndexPath indexPath) {
    auto cell = dequeueRecentsCell(table);
    const auto list = activeRecentsArray();
    std::lock_guard lock(list->lock);
    const auto row = static_cast<size_t>(indexPath.row);
    if (row >= list->rows.size()) {
        TLOG_ERROR("[RVC]: count:{} < indexPath:{}", list->rows.size(), indexPath.row);
        // The tag carries the row number even for a row past the end, where the cell is otherwise
        // left as dequeued.
        cell->tag = static_cast<int>(indexPath.row);
        return cell;
    }
    // The row is passed by reference into the list, so the lock has to stay held until the cell is
    // filled.
    configureCell(*cell, list->rows[row]);
    cell->tag = static_cast<int>(indexPath.row);
    return cell;
}

void RecentsViewController::configureCell(RecentsBaseTableViewCell& cell, const RecentEntry& row) {
    const auto& client = Tovik::getClient();
    cell.selectionStyle = kit::ui::TableViewCellSelectionStyle::Default;
    cell.accessoryType = kit::ui::TableViewCellAccessoryType::None;
    const bool historyAvailable = client->isHistoryAvailable();
    if (historyAvailable) {
        cell.showButtonHistory(true);
        cell.buttonHistory->setImage(ThemeSettings::imageNamed("history_tab_unsel.png"), kit::ui::ControlState::Normal);
        cell.buttonHistory->accessibilityLabel = SystemHelper::localize("title_history");
    }
    std::shared_ptr<HistoryItem> historyItem;
    const auto history = client->getHistory();
    // Stays null without an id or a history; the direction icon and the crosslink logo below both
    // depend on it.
    if (!row.historyId.empty() && history) historyItem = history->getHistoryItemUsingId(row.historyId);

    auto contact = row.contact;
    const auto contactList = client->getContactList();
    // Signed in, the object from the contact list or the trending channels stands in for the row's
    // own, so that its current state is shown.
    if (client->signedIn() && contact && contactList) {
        if (auto listed = contactList->getContact(nameOf(contact), contact->cType()))
            contact = listed;
        else if (auto trending = contactList->getTrendingChannel(nameOf(contact)))
            contact = trending;
    }
    // A row with no contact stops here, before any text, icon or delegate is set.
    if (!contact) return;
    contact->setProfile(contact->requestProfile());

    cell.contactName = nameOf(contact);
    cell.labelTitleText->text = contact->displayName();
    // An alert comes before a location, and a location before the time.
    if (!row.alertMessage.empty())
        cell.setDetailText(row.alertMessage);
    else if (row.isLocation)
        cell.setDetailText(SystemHelper::localize("send_location_default"));
    else
        cell.setDetailText(SystemHelper::timeDifference(row.dateFix()));

    // Only a row with a media id and neither an alert nor a location gets a picture.
    if (row.alertMessage.empty() && !row.isLocation && !row.mediaGuid.empty()) {
        if (TovikConfig::get()->allowImageMessage()) {
            std::shared_ptr<const kit::Image> picture;
            // With history at hand the thumbnail comes from the stored item; without it, an image
            // message is built from the id and the contact alone.
            if (historyAvailable && history) {
                if (auto item = history->getMediaMessageUsingGuid(row.mediaGuid, contact)) {
                    picture = item->getThumbnailImage();
                } else {
                    TLOG_WARN("[RVC] cellForRow - history item not available");
                    picture = ThemeSettings::imageNamed("image_removed.png");
                }
            } else {
                ImageMessage message(row.mediaGuid);
                message.setContact(contact);
                picture = message.getThumbnailImage();
            }
            // Either source may yield no thumbnail, in which case the removed-image icon is shown.
            cell.imageMessage->image = picture ? picture : ThemeSettings::imageNamed("image_removed.png");
            cell.buttonImageMessage->accessibilityLabel = SystemHelper::localize("label_view_image");
            cell.showImageMessage(true);
        } else {
            cell.imageMessage->image = ThemeSettings::imageNamed("image_removed.png");
        }
    }
    cell.setPendingCount(contact->getPendingMessagesCount());

    // The mesh edition takes its icon from the contact list for every row. Elsewhere the contact
    // must be listed and the row available, otherwise the row shows as offline.
    if ((contactList && contactList->find(contact) && Recents::isAvailable(row)) || Version::isMesh()) {
        const auto listed = contactList ? contactList->getContact(nameOf(contact), contact->cType()) : nullptr;
        cell.imageStatus->image = ThemeSettings::imageNamed(SystemHelper::iconForContact(listed.get()));
    } else {
        cell.imageStatus->image = ThemeSettings::imageNamed("offline.png");
    }

    // An incoming row always shows the incoming arrow. For an outgoing one the history item
    // supplies the state icon, and the plain outgoing arrow is used when there is none.
    if (row.inComing)
        cell.imageDirection->image = ThemeSettings::imageNamed("message_in.png");
    else if (historyItem)
        cell.imageDirection->image = ThemeSettings::imageNamed(historyItem->stateImage());
    else
        cell.imageDirection->image = ThemeSettings::imageNamed("message_out.png");

    if (!Version::isMesh()) {
        if (auto consumer = dynamic_cast<RecentsTableViewCell*>(&cell)) {
            const auto placeholder = ThemeSettings::imageNamed(contact->cType() == ContactTypeUser
                                                                   ? "UserPlaceholder.png"
                                                                   : "ChannelPlaceholder.png");
            const auto profile = contact->profile();
            // The first match wins: the echo contact has a fixed icon, and a conversation supplies
            // its own image before any profile is looked at.
            if (contact->isEcho()) {
                consumer->imageProfile->image = ThemeSettings::imageNamed("TovikIcon.png");
            } else if (auto conversation = std::dynamic_pointer_cast<Conversation>(contact)) {
                consumer->imageProfile->image = conversation->profileImage();
            } else if (!profile || profile->pictureThumbnailUrl().empty() || profile->hidePicture()) {
                consumer->imageProfile->image = placeholder;
            } else {
                kit::ui::ImageLoading::setImageWithURL(consumer->imageProfile, profile->pictureThumbnailUrl(), placeholder);
            }
            consumer->buttonProfile->isAccessibilityElement = true;
            consumer->buttonProfile->accessibilityLabel =
                SystemHelper::localize("lable_view_profile", "%contactname%", cell.labelTitleText->text);
        }
    }

    if (Version::isMesh() && historyItem) {
        // Each step may come up empty: the author may be of another kind, have no crosslink, or
        // the crosslink no logo. The logo view is shown only if a URL is left at the end.
        const auto author = std::dynamic_pointer_cast<ChannelUserCrosslink>(historyItem->author());
        const auto crosslink = author ? author->getCrosslink() : nullptr;
        const auto logo = crosslink ? crosslink->getLogoUrl() : std::nullopt;
        if (logo && !logo->empty()) {
            loadCrosslinkLogo(cell.imageCrosslink, *logo);
            cell.showImageCrosslink(true);
        }
    }
    // Independent of the detail text: a location row with an alert shows the alert text and the
    // location button together.
    if (row.isLocation) {
        cell.locationMessage->setImage(ThemeSettings::imageNamed("table__open_location.png"),
                                       kit::ui::ControlState::Normal);
        cell.showLocationMessage(true);
    }
    cell.delegate = std::static_pointer_cast<RecentsBaseTableViewCellDelegate>(self());
}

// ===== Scrolling =====

void RecentsViewController::scrollViewDidEndDragging(kit::ui::ScrollView& scroll, bool decelerate) {
    // If the table is still decelerating, the offset at this moment is not where it will rest, so
    // it is not recorded.
    if (!decelerate) lastTableContentOffset_ = static_cast<float>(scroll.contentOffset().y);
}

void RecentsViewController::scrollViewDidScroll(kit::ui::ScrollView& scroll) {
    if (!transparentHeader_ || !transparentFooter_) return;
    // While the status header is visible, both transparent bars stay hidden whatever the offset.
    if (statusHeader() && !statusHeader()->hidden) {
        transparentHeader_->hidden = true;
        transparentFooter_->hidden = true;
        return;
    }
    const double offset = scroll.contentOffset().y;
    // At the top, or pulled beyond it to a negative offset, the header hides and the footer keeps
    // its state.
    if (offset <= 0) {
        transparentHeader_->hidden = true;
        return;
    }
    transparentHeader_->hidden = false;
    // The footer hides once the end of the content is in view.
    transparentFooter_->hidden = scroll.showsContentEnd();
}

}  // namespace tovik
