// What the user does on the recents tab: rows tapped, their buttons, edit mode, the
// leave prompt of a conversation, creating a conversation, and the screens opened
// from here coming back.
#include "ui/contacts/RecentsViewController.h"

#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "history/History.h"
#include "history/HistoryItemMedia.h"
#include "hub/Recents.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "media/ImageMessage.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/history/HistoryExViewController.h"
#include "ui/history/LocationViewController.h"
#include "ui/profile/ProfileTabBarHelper.h"
#include "ui/talk/TalkViewController.h"
#include "wire/TovikProtocol.h"

namespace tovik {

namespace {

// A missing contact and a contact without a name both give "", so the lookups by name below need
// no null checks of their own.
std::string nameOf(const std::shared_ptr<Contact>& contact) {
    return contact ? contact->name().value_or("") : std::string();
}

constexpr double kTrendingTalkDelaySeconds = 0.5;
// The list catches up this long after a row's swipe delete button went.
constexpr double kSwipeEndReloadSeconds = 0.5;
// The profile tab of a channel's tab bar, and the history tab.
constexpr int kProfileTab = 1;
// Counted from 0 in the tab bar; users and channels share this index, so both kinds of tab bar
// need their history at the same place.
constexpr int kHistoryTab = 3;
// The channel profile's mode for a channel of the contact list.

}  // namespace

// Every way into a talk from this screen ends here. A null contact or a screen outside a
// navigation controller opens nothing, so callers may pass on a contact they have not checked.
void RecentsViewController::openTalkScreen(const std::shared_ptr<Contact>& contact, bool animated) {
    const auto navigation = navigationController();
    if (!navigation || !contact) return;
    auto talk = TalkViewController::initWithContact(contact);
    talk->setDelegate(std::static_pointer_cast<TalkViewDelegate>(self()));
    pushFast(*navigation, talk, animated);
}

// Neither tab bar member is set on this path. The screen still reports through
// historyViewDelegate, and the clean-up in tabBarScreenClosed passes over the empty members.
void RecentsViewController::pushHistory(const std::shared_ptr<Contact>& contact) {
    const auto navigation = navigationController();
    if (!navigation) return;
    auto history = HistoryExViewController::initWithContact(contact);
    history->setDelegate(std::static_pointer_cast<HistoryViewExDelegate>(self()));
    history->fromTalkScreen = true;
    pushFast(*navigation, history, true);
}

// The navigation bar is hidden before the push and stays hidden while the tabs show.
// tabBarScreenClosed and userProfileViewController show it again, so any new way of closing a tab
// bar has to do the same.
void RecentsViewController::pushTabBar(const std::shared_ptr<kit::ui::TabBarController>& tabs) {
    const auto navigation = navigationController();
    if (!navigation) return;
    navigation->setNavigationBarHidden(true, false);
    pushFast(*navigation, tabs, true);
}

// Finds the row by the cell's contact name, not by its position, so a cell drawn before the list
// was reordered still gives its own contact's row. The entry is returned as a copy, which the
// button handlers use after the lock is released.
std::optional<RecentEntry> RecentsViewController::rowOfCell(const RecentsBaseTableViewCell& cell) const {
    if (editing()) return std::nullopt;
    const auto index = indexOfContact(cell.contactName);
    const auto& list = activeRecentsArray();
    std::lock_guard lock(list->lock);
    // The index was found before this lock was taken, so the range is checked again here; -1 means
    // that the name is not in the list.
    if (index < 0 || static_cast<size_t>(index) >= list->rows.size()) return std::nullopt;
    return list->rows[static_cast<size_t>(index)];
}

// ===== Rows =====

void RecentsViewController::didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    const auto list = activeRecentsArray();
    // A unique_lock rather than a lock_guard, because it has to be released early: talkNow below
    // locks the same list again.
    std::unique_lock lock(list->lock);
    const auto index = static_cast<size_t>(indexPath.row);
    // One test covers both ends of the range: a row of -1 turns into the largest size_t and fails
    // like a row past the end.
    if (index >= list->rows.size()) return;
    table.deselectRowAtIndexPath(indexPath, false);
    const RecentEntry row = list->rows[index];
    lock.unlock();
    const auto contactList = Tovik::getClient()->getContactList();
    // A contact of the contact list is settled in this block: it opens its talk when the row is
    // available and otherwise nothing happens. Only a contact that is not listed goes on to the
    // trending lookup.
    if (contactList && contactList->find(row.contact)) {
        if (Recents::isAvailable(row)) talkNow(indexPath.row, true);
        return;
    }
    if (auto trending = contactList ? contactList->getTrendingChannel(nameOf(row.contact)) : nullptr) {
        // Remembered because the channel's tab bar reports only a result number when it closes;
        // addTrendingChannelComplete takes the channel from here.
        addingTrendingChannel_ = trending;
        showTrendingChannel(trending);
    }
}

// Takes a row of the shown list, so the same number can mean another contact under All than under
// Missed. The contact is copied out under the lock, and the screen is opened after its release.
void RecentsViewController::talkNow(int64_t row, bool animate) {
    const auto& list = activeRecentsArray();
    std::shared_ptr<Contact> contact;
    {
        std::lock_guard lock(list->lock);
        if (row < 0 || static_cast<size_t>(row) >= list->rows.size()) return;
        contact = list->rows[static_cast<size_t>(row)].contact;
    }
    // The contact list's own object is preferred to the one held in the row; the row's contact is
    // used only when the list does not know it.
    if (auto listed = Tovik::getClient()->getContactList()->find(contact)) contact = listed;
    openTalkScreen(contact, animate);
}

// Differs from showChannel in the first of the two flags and in opening on the profile tab instead
// of the history. The member keeps the tab bar so that tabBarScreenClosed can clear it.
void RecentsViewController::showTrendingChannel(const std::shared_ptr<Channel>& channel) {
    tabChannelController_ = std::make_shared<kit::ui::TabBarController>();
    ProfileTabBarHelper::getInstance().setupChannelTabController(*tabChannelController_, channel, self(), true, false,
                                                                 kProfileTab);
    pushTabBar(tabChannelController_);
}

// Runs after the tab bar closed with result 1. The talk opens only if the contact list now has a
// channel of that name, and with the list's object, not the remembered trending one.
void RecentsViewController::addTrendingChannelComplete() {
    if (!addingTrendingChannel_) return;
    addingTrendingChannel_->setStatus(ContactStatusOffline);
    if (auto listed = Tovik::getClient()->getContactList()->getChannel(nameOf(addingTrendingChannel_)))
        openTalkScreen(listed, false);
}

void RecentsViewController::alertMessage(const std::string& text) {
    kit::ui::AlertView::make(SystemHelper::localize("alert_information"), text, {},
                             SystemHelper::localize("button_dismiss"), {})
        ->show();
}

// ===== Row buttons =====

void RecentsViewController::recentsBaseCellHistoryPressed(RecentsBaseTableViewCell& cell) {
    const auto row = rowOfCell(cell);
    if (!row) return;
    if (row->contact->cType() == ContactTypeUser)
        showUser(row->contact);
    else if (Recents::isAvailable(*row))
        showChannel(row->contact);
}

void RecentsViewController::showUser(const std::shared_ptr<Contact>& user) {
    const auto navigation = navigationController();
    if (!navigation) return;
    if (Version::isMesh()) {
        pushHistory(user);
        return;
    }
    tabUserController_ = std::make_shared<kit::ui::TabBarController>();
    ProfileTabBarHelper::getInstance().setupUserTabController(*tabUserController_, user, self(), false, kHistoryTab);
    pushTabBar(tabUserController_);
}

// Takes one of three ways: a conversation gone from the contact list gets its history alone, a
// listed channel gets the tab bar with the list's object, and an unlisted one gets the tab bar
// with a channel made from its name.
void RecentsViewController::showChannel(const std::shared_ptr<Contact>& contact) {
    const auto navigation = navigationController();
    if (!navigation) return;
    const auto contactList = Tovik::getContactList();
    if (std::dynamic_pointer_cast<Conversation>(contact) && !contactList->getConversation(nameOf(contact))) {
        pushHistory(contact);
        return;
    }
    auto channel = contactList->getChannel(nameOf(contact));
    if (!channel) channel = Channel::initWithName(contact->name());
    tabChannelController_ = std::make_shared<kit::ui::TabBarController>();
    ProfileTabBarHelper::getInstance().setupChannelTabController(*tabChannelController_, channel, self(), false, false,
                                                                 kHistoryTab);
    pushTabBar(tabChannelController_);
}

// Works in two steps: first it builds a message to learn whether there is a picture to show, then
// it opens the viewer. With history available the viewer finds the picture by its guid; without
// it, the viewer is handed the message itself.
void RecentsViewController::recentsBaseCellImageMessagePressed(RecentsBaseTableViewCell& cell) {
    const auto row = rowOfCell(cell);
    if (!row) return;
    if (!TovikConfig::get()->allowImageMessage()) {
        alertMessage(SystemHelper::localize("image_removed"));
        return;
    }
    const auto& client = Tovik::getClient();
    const auto history = client->getHistory();
    auto item = history ? history->getMediaMessageUsingGuid(row->mediaGuid, row->contact) : nullptr;
    const bool historyAvailable = client->isHistoryAvailable();
    std::shared_ptr<ImageMessage> message;
    if (item && historyAvailable) {
        auto image = item->getImage();
        // The thumbnail stands in when the full image is not there, so a history item with only a
        // thumbnail still passes the check for a picture below.
        message = std::make_shared<ImageMessage>(image ? image : item->getThumbnailImage(), item->mediaSource());
    } else {
        message = std::make_shared<ImageMessage>(row->mediaGuid);
        message->setContact(row->contact);
        message->setImageSource("camera");
        const auto thumbnail = message->getThumbnailImage();
        const auto image = message->getImage();
        message->setThumbnailImage(thumbnail);
        // Same fallback as for a history item: with a thumbnail but no full image, the thumbnail
        // is set as both.
        message->setImage(image ? image : thumbnail);
    }
    message->setContact(row->contact);
    message->setMessageGuid(row->mediaGuid);
    // Checked before the message is marked read, so a picture that cannot be shown leaves the
    // pending count as it was.
    if (!message->image() && !message->thumbnailImage()) {
        alertMessage(SystemHelper::localize("image_removed"));
        return;
    }
    // The count goes down only when setMessageRead returns true. A row without a history item
    // leaves it alone.
    if (item && SystemHelper::setMessageRead(item)) row->contact->decrementPendingMessageCount();
    const auto navigation = navigationController();
    if (!navigation) return;
    std::shared_ptr<MediaViewController> viewer;
    if (historyAvailable) {
        if (!history->getMediaMessageUsingGuid(row->mediaGuid, row->contact)) {
            TLOG_ERROR("[RVC] current image not in history, don't show");
            return;
        }
        viewer = MediaViewController::initWithContact(row->contact, message->messageGuid());
    } else {
        // Without history the viewer has only this message to go by, so name, time, type,
        // direction and author are copied from the row.
        message->setContactName(nameOf(row->contact));
        message->setTimeAquired(row->date);
        message->setContentType(TovikProtocol::contentTypeJpeg());
        message->setDirection(row->inComing ? ImageMessage::Incoming : ImageMessage::Outgoing);
        message->setChannelUser(row->author);
        viewer = MediaViewController::initWithContact(row->contact, message);
    }
    viewer->setDelegate(std::static_pointer_cast<MediaViewControllerDelegate>(self()));
    navigation->pushViewController(viewer, true);
}

void RecentsViewController::recentsBaseCellProfilePressed(RecentsBaseTableViewCell& cell) {
    const auto row = rowOfCell(cell);
    const auto navigation = navigationController();
    if (!row || !navigation) return;
    const auto& contact = row->contact;
    if (contact->cType() == ContactTypeUser) {
        std::shared_ptr<UserProfileViewController> profile;
        // A user of the contact list gets the plain profile, built from the list's object. Anyone
        // else gets the profile for adding a contact and is first marked as not authorized.
        if (auto user = Tovik::getContactList()->getUser(nameOf(contact))) {
            profile = UserProfileViewController::initWithContact(user);
            profile->noAction = true;
        } else {
            if (auto stranger = std::dynamic_pointer_cast<User>(contact)) stranger->setAuthorized(false);
            profile = UserProfileViewController::initWithAddContact(contact);
        }
        profile->setDelegate(std::static_pointer_cast<UserProfileViewControllerDelegate>(self()));
        profile->slideMenuButtonHidden = true;
        // Conversations open their talk from this button instead of a profile. The test stands
        // before the one for Channel, so a contact that passes both casts is treated as a
        // conversation.
        navigation->pushViewController(profile, true);
    } else if (std::dynamic_pointer_cast<Conversation>(contact)) {
        openTalkScreen(contact, true);
    } else if (auto channel = std::dynamic_pointer_cast<Channel>(contact)) {
        auto profile =
            ChannelProfileViewController::initWithChannel(channel, ChannelProfileViewController::kModeListed);
        profile->setDelegate(std::static_pointer_cast<ChannelProfileViewControllerDelegate>(self()));
        profile->fromTalkScreen = false;
        profile->slideMenuButtonHidden = true;
        navigation->pushViewController(profile, true);
    }
}

void RecentsViewController::recentsBaseCellLocationPressed(RecentsBaseTableViewCell& cell) {
    const auto row = rowOfCell(cell);
    const auto navigation = navigationController();
    if (!row || !navigation) return;
    navigation->pushViewController(LocationViewController::initWithContact(row->contact, *row, nullptr), true);
}

// ===== Edit mode =====

void RecentsViewController::stopEditing() {
    if (tableRecents_) tableRecents_->setEditing(false, false);
    tableInEditingMode_ = false;
}

// One button for both directions. It also ends a single row's swipe edit, because editing() is
// true for either state and willBeginEditingRowAtIndexPath puts up the same Done button.
void RecentsViewController::editButtonPressed() {
    if (editing()) {
        showEditButton();
        // Also takes away a swiped row's delete button, which ends that edit state.
        tableRecents_->setEditing(false, true);
        // Must be cleared before the two calls below, since a reload is held back for as long as
        // the screen counts as editing.
        tableInEditingMode_ = false;
        onMessageStateChanged();
        reloadData();
        return;
    }
    showDoneButton();
    tableRecents_->setEditing(true, true);
    tableInEditingMode_ = true;
    stopAnimationReceiving();
}

void RecentsViewController::willBeginEditingRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) {
    singleCellEdit_ = true;
    showDoneButton();
    stopAnimationReceiving();
}

void RecentsViewController::didEndEditingRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) {
    singleCellEdit_ = false;
    showEditButton();
    // A hidden screen schedules no reload. The block below holds the screen weakly, so a reload
    // still waiting does not keep a closed screen alive.
    if (!visible()) return;
    const std::weak_ptr<RecentsViewController> weak = self();
    kit::DispatchQueue::main()->after(kSwipeEndReloadSeconds, [weak] {
        if (auto screen = weak.lock()) screen->reloadData();
    });
}

// The caller holds the lock of arrayRecents_ and has checked the index. The index counts in the
// All list, so this may run only while the table shows that list; otherwise the table would delete
// a different row.
void RecentsViewController::removeRow(size_t index) {
    // Copied before the erase, which destroys the entry that holds it; Recents::removeEntry still
    // needs the contact afterwards.
    const auto contact = arrayRecents_->rows[index].contact;
    // The list shrinks before the table is told, so a row count asked for during the deletion
    // already fits. With 5 rows and index 2, the list holds 4 and the former row 3 is now row 2.
    arrayRecents_->rows.erase(arrayRecents_->rows.begin() + static_cast<std::ptrdiff_t>(index));
    Recents::removeEntry(contact);
    tableRecents_->deleteRowsAtIndexPaths({{0, static_cast<int64_t>(index)}});
}

// A user's or channel's row goes at once, but a conversation's row stays until
// clickedButtonAtIndex gets the answer. The list's lock is held only in the inner blocks and is
// free again when editButtonPressed and reloadData run.
void RecentsViewController::commitEditingStyle(kit::ui::TableView&, kit::ui::CellEditingStyle style,
                                               kit::ui::IndexPath indexPath) {
    if (style == kit::ui::CellEditingStyle::Delete) {
        {
            std::lock_guard lock(arrayRecents_->lock);
            const auto index = static_cast<size_t>(indexPath.row);
            if (index < arrayRecents_->rows.size()) {
                if (auto conversation = std::dynamic_pointer_cast<Conversation>(arrayRecents_->rows[index].contact)) {
                    // Set before the prompt is shown, because the prompt's answer brings only the
                    // alert and a button index.
                    conversationToDelete_ = conversation;
                    kit::ui::AlertView::make(SystemHelper::localize("title_leave_conversation"),
                                             SystemHelper::localize("message_leave_conversation"),
                                             std::static_pointer_cast<kit::ui::AlertViewDelegate>(self()),
                                             SystemHelper::localize("button_no"),
                                             {SystemHelper::localize("button_yes")})
                        ->show();
                } else {
                    removeRow(index);
                }
            }
            Recents::saveRecents(true);
        }
        bool empty = false;
        {
            std::lock_guard lock(arrayRecents_->lock);
            empty = arrayRecents_->rows.empty();
        }
        // Removing the last row in whole-table edit mode also ends that mode, as if Done had been
        // pressed. The button is disabled only after that call, which first brings back Edit.
        // After a swipe delete tableInEditingMode_ is false, so the other branch runs.
        if (empty && tableInEditingMode_) {
            editButtonPressed();
            if (auto right = navigationItem()->rightBarButtonItem()) right->enabled = false;
        } else if (auto right = navigationItem()->rightBarButtonItem()) {
            right->enabled = true;
        }
    }
    updateBadge();
    reloadData();
}

void RecentsViewController::clickedButtonAtIndex(kit::ui::AlertView& alert, int index) {
    // The title tells the leave prompt from other alerts, so it has to come from the same
    // localized key that commitEditingStyle used to build it.
    if (!text::equalsIgnoreCase(alert.title, SystemHelper::localize("title_leave_conversation")) ||
        !conversationToDelete_)
        return;
    // Taken out of the member before the answer is looked at, so No forgets the conversation too
    // and a second callback finds nothing to leave.
    const auto conversation = std::move(conversationToDelete_);
    conversationToDelete_.reset();
    // Button 0 is No, the cancel button; Yes goes on to leave the conversation.
    if (index == 0) return;
    Tovik::getClient()->leaveConversation(conversation);
    const auto row = indexOfContact(nameOf(conversation));
    // The conversation has been left by now, whatever the list shows. indexOfContact counts in the
    // shown list: under Missed a result of 0 could be row 4 of All, so a row is removed only with
    // filter 0.
    if (row < 0 || listFilter_ != 0) return;
    std::lock_guard lock(arrayRecents_->lock);
    removeRow(static_cast<size_t>(row));
    Recents::saveRecents(true);
}

// ===== Creating a conversation =====

void RecentsViewController::onButtonCreateConversation() {
    const auto navigation = navigationController();
    if (!Tovik::getClient()->signedIn() || !navigation) return;
    auto create = std::make_shared<CreateConversationViewController>();
    create->setDelegate(std::static_pointer_cast<CreateConversationViewDelegate>(self()));
    create->title = SystemHelper::localize("create_conversation");
    navigation->pushViewController(create, true);
}

void RecentsViewController::createConversationViewController(CreateConversationViewController&,
                                                             const std::shared_ptr<Conversation>& conversation) {
    const auto navigation = navigationController();
    if (!navigation) return;
    // Popped without animation, so that the only movement seen is the talk screen coming in. A
    // null conversation just leads back to the list.
    navigation->popViewControllerAnimated(false);
    if (conversation) openTalkScreen(conversation, true);
}

// ===== Screens coming back =====

void RecentsViewController::tabBarScreenClosed(int result) {
    const auto navigation = navigationController();
    if (!navigation) return;
    navigation->setNavigationBarHidden(false, false);
    if (result == 1) {
        navigation->popViewControllerAnimated(false);
        const std::weak_ptr<RecentsViewController> weak = self();
        // The pop is given time to finish before the talk screen is pushed. The weak pointer lets
        // the screen go away in the meantime, and then nothing opens.
        kit::DispatchQueue::main()->after(kTrendingTalkDelaySeconds, [weak] {
            if (auto screen = weak.lock()) screen->addTrendingChannelComplete();
        });
    } else {
        navigation->popViewControllerAnimated(true);
    }
    // The tab bar that was pushed, of whichever kind.
    for (auto* tabs : {&tabChannelController_, &tabUserController_}) {
        // Either member may be empty, and both are when a history was pushed without tabs, hence
        // the check.
        if (*tabs) ProfileTabBarHelper::getInstance().clearTabController(**tabs);
        tabs->reset();
    }
}

void RecentsViewController::historyViewDelegate(HistoryExViewController&, const std::shared_ptr<Contact>&, int result,
                                                bool) {
    tabBarScreenClosed(result);
}

void RecentsViewController::channelUsersViewController(ChannelUsersViewController&, const std::shared_ptr<Contact>&,
                                                       int result, bool) {
    tabBarScreenClosed(result);
}

void RecentsViewController::channelProfileViewController(ChannelProfileViewController&, int result) {
    tabBarScreenClosed(result);
}

void RecentsViewController::conversationProfileViewController(ConversationProfileViewController&, int) {
    // Always passes 0, so closing a conversation's profile never starts the talk of a trending
    // channel, whatever result the screen gave.
    tabBarScreenClosed(0);
}

// Serves the profile inside a user's tab bar as well as the one pushed by the row's profile
// button. In the second case this profile has no tab bar of its own to clear.
void RecentsViewController::userProfileViewController(UserProfileViewController&, const std::shared_ptr<Contact>&,
                                                      int, const nlohmann::json&) {
    const auto navigation = navigationController();
    if (!navigation) return;
    navigation->setNavigationBarHidden(false, false);
    navigation->popViewControllerAnimated(true);
    if (tabUserController_) ProfileTabBarHelper::getInstance().clearTabController(*tabUserController_);
    tabUserController_.reset();
}

void RecentsViewController::mediaViewController(MediaViewController&, const std::shared_ptr<Contact>& contact,
                                                int result, bool) {
    const auto navigation = navigationController();
    if (!navigation) return;
    // Result 1 goes from the picture to the contact's talk: the viewer leaves without animation
    // and the talk slides in over the list, so going back from it does not lead to the picture.
    // Any other result returns to the list.
    if (result == 1) {
        navigation->popViewControllerAnimated(false);
        openTalkScreen(contact, true);
    } else {
        navigation->popViewControllerAnimated(true);
    }
}

}  // namespace tovik
