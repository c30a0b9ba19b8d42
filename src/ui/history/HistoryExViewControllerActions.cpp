// What the history screen does when the user acts on its rows: the swipe that opens a
// vote row and its buttons, row taps (ticking in a selection mode, playing, opening
// the picture viewer, the map or the alert composer) and the row's own buttons.
#include "app/TovikAppDelegate.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "history/History.h"
#include "history/HistoryItemAudio.h"
#include "history/HistoryItemAudioIn.h"
#include "history/HistoryItemChannelAction.h"
#include "history/HistoryItemConversationAction.h"
#include "history/HistoryItemLocation.h"
#include "history/HistoryItemMedia.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableView.h"
#include "signin/AccountManager.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/common/Slydeck.h"
#include "ui/history/HistoryExViewController.h"
#include "ui/history/LocationViewController.h"
#include "ui/profile/UserProfileViewController.h"
#include "ui/talk/AlertMessageViewController.h"
#include "wire/TovikProtocol.h"

namespace tovik {

namespace {

// A fixed text: the limit is the sharing service's, not a translated message.
constexpr const char* kSelectionLimitText = "Selection is limited to 20 items";

// Whose profile a row's profile picture opens: ours, a user's by name, or none (no name).
struct RowPerson {
    // When this is set the name stays empty; showUs takes the name from the active account
    // instead.
    bool us = false;
    std::string name;
};

// Works by elimination, so the order of the tests matters: moderation rows first, then
// conversation rows, then the four ordinary kinds, outgoing before incoming. An empty result
// leaves the picture without a profile to open.
RowPerson personOfEntry(const std::shared_ptr<HistoryItem>& entry) {
    const auto author = entry->author();
    const std::string authorName = author ? author->name() : std::string();
    // Moderation rows are about the member acted upon, whoever acted.
    if (const auto action = std::dynamic_pointer_cast<HistoryItemChannelAction>(entry))
        return {false, action->member().value_or("")};
    // A leave, or any conversation row with direction 1, is about its author; the remaining
    // conversation rows count as ours.
    if (const auto conversation = std::dynamic_pointer_cast<HistoryItemConversationAction>(entry)) {
        if (entry->isConversationLeave() || conversation->direction() == 1) return {false, authorName};
        return {true, {}};
    }
    if (!entry->isAudio() && !entry->isMedia() && !entry->isAlert() && !entry->isLocation()) return {};
    if (!entry->isIncoming()) return {true, {}};
    // For incoming voice the author's name wins and from() fills in only when there is none.
    if (const auto voice = std::dynamic_pointer_cast<HistoryItemAudioIn>(entry))
        return {false, authorName.empty() ? voice->from().value_or("") : authorName};
    if (entry->isMedia()) return {false, authorName.empty() ? entry->contactName().value_or("") : authorName};
    // A channel alert relies on its author alone. Without one the name stays empty and the tap
    // opens nothing, because the contact name is not used as a substitute here.
    if (entry->isAlert() && entry->contactChannel()) return {false, authorName};
    // Reached by incoming locations, by alerts outside channels and by incoming audio that is not
    // a HistoryItemAudioIn.
    return {false, entry->contactName().value_or("")};
}

// A row can be voted on only if its entry has a vid. Audio must also have no sub-channel; an entry
// that is not audio must be media.
bool votable(const std::shared_ptr<HistoryItem>& entry) {
    if (History::getVidFromItem(entry).empty()) return false;
    if (const auto voice = std::dynamic_pointer_cast<HistoryItemAudio>(entry))
        return voice->subChannel().value_or("").empty();
    return entry->isMedia();
}

}  // namespace

// ---- The vote row ---------------------------------------------------------------------------------

std::string HistoryExViewController::voteAction(VoteCellAction action, int32_t voteState) {
    // The same vote again withdraws it.
    switch (action) {
        // With voteState 1, Like returns removeVote(); with 0 or 2 it returns like(). Unlike
        // mirrors this around state 2.
        case VoteCellAction::Like: return voteState == 1 ? TovikProtocol::removeVote() : TovikProtocol::like();
        case VoteCellAction::Unlike: return voteState == 2 ? TovikProtocol::removeVote() : TovikProtocol::unlike();
        // The empty string means there is no vote to send, which voteTableViewCell checks before
        // calling the client.
        case VoteCellAction::Profile: return {};
    }
    return {};
}

// Stops at the first open row, so it relies on at most one row having voteActive set. It leaves
// voteRow_ and the table alone: callers use the returned index to redraw the row and must update
// voteRow_ themselves.
int HistoryExViewController::clearVoteSelection() {
    for (size_t row = 0; row < arrayItems_.size(); ++row) {
        if (!arrayItems_[row]->voteActive) continue;
        arrayItems_[row]->voteActive = false;
        return static_cast<int>(row);
    }
    return kNotFound;
}

void HistoryExViewController::unSelectVote() {
    const int closed = clearVoteSelection();
    voteRow_ = -1;
    if (closed != kNotFound && tableHistory_) tableHistory_->reloadRowsAtIndexPaths({{0, closed}});
}

void HistoryExViewController::handleSwipeLeft(kit::ui::GestureRecognizer& recognizer) {
    // Voting belongs to conversations other than one-to-one ones and needs the contact online, so
    // elsewhere, in a selection mode or in a mesh build the swipe does nothing.
    if (editMode_ || !contact_ || contact_->cType() == ContactTypeUser || !contact_->isOnline() || Version::isMesh())
        return;
    const auto path = tableHistory_->indexPathForRowAtPoint(recognizer.locationInView(tableHistory_.get()));
    if (!path || !isValidRow(static_cast<int>(path->row))) return;
    const int row = static_cast<int>(path->row);
    const auto& item = arrayItems_[row];
    // A second swipe on the open row closes it again without looking for other open rows.
    if (item->voteActive) {
        item->voteActive = false;
        tableHistory_->reloadRowsAtIndexPaths({{0, row}});
        voteRow_ = -1;
        return;
    }
    if (!votable(item->hi)) return;
    // The old row has to be closed before the new one is flagged. With row 5 open and a swipe on
    // row 2, this returns 5 and both rows are redrawn; had row 2 been flagged first, the scan
    // would have found and cleared row 2 and left 5 open.
    const int previous = clearVoteSelection();
    item->voteActive = true;
    std::vector<kit::ui::IndexPath> rows{{0, row}};
    if (previous != kNotFound) rows.push_back({0, previous});
    tableHistory_->reloadRowsAtIndexPaths(rows);
    voteRow_ = row;
}

void HistoryExViewController::voteTableViewCell(VoteTableViewCell& cell, VoteCellAction action,
                                                const std::shared_ptr<void>&) {
    // The cell's tag serves as its row number, so it is checked against the current list before
    // use.
    const int row = cell.tag;
    if (!isValidRow(row)) return;
    const auto& item = arrayItems_[row];
    const auto& entry = item->hi;
    if (!std::dynamic_pointer_cast<HistoryItemAudio>(entry) && !std::dynamic_pointer_cast<HistoryItemMedia>(entry))
        return;
    const std::string vid = History::getVidFromItem(entry);
    if (vid.empty()) return;
    const std::string vote = voteAction(action, History::getHvaFromItem(entry));
    // Profile yields an empty vote: nothing goes to the client, but the row is still closed below.
    if (!vote.empty() && contact_) Tovik::getClient()->channelVote(contact_->name().value_or(""), vid, vote);
    item->voteActive = false;
    tableHistory_->reloadRowsAtIndexPaths({{0, row}});
    voteRow_ = -1;
}

// ---- Row taps --------------------------------------------------------------------------------------------

void HistoryExViewController::didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, false);
    resetPendingMessages();
    const int row = static_cast<int>(indexPath.row);
    if (!isValidRow(row)) return;
    // The shared pointer is copied, so the item outlives the tap's work even if arrayItems_ is
    // replaced meanwhile; entry refers into it.
    const auto item = arrayItems_[row];
    const auto& entry = item->hi;
    if (editMode_) {
        // Sharing accepts audio only, while the other selection modes accept every row.
        const bool selectable = editType_ != kEditShare || History::isAudio(entry);
        if (!selectable) {
            item->selected = false;
        } else if (selectionCount() < kMaxSharedItems || editType_ != kEditShare || item->selected) {
            // The limit binds only in share mode and only for new ticks: once kMaxSharedItems rows
            // are ticked, a ticked row can still be unticked, whereas an unticked one gets the
            // alert.
            item->selected = !item->selected;
        } else {
            alertMessage(kSelectionLimitText);
        }
        reloadTable();
        return;
    }
    // Any tap closes an open vote row. A tap on that same row ends here; a tap on another row goes
    // on to act on the row tapped.
    if (isValidRow(voteRow_)) {
        const int open = voteRow_;
        arrayItems_[open]->voteActive = false;
        voteRow_ = -1;
        tableHistory_->reloadRowsAtIndexPaths({{0, open}});
        if (open == row) return;
    }
    if (entry->isAudio()) {
        autoPlay_ = true;
        activateRow(row);
    } else {
        // The previous row is cleared before the new one is recorded; in the opposite order the
        // clearing could undo the marks set below.
        clearActiveRow();
        stopPlayback();
        // These marks belong together: saveActiveItem finds the item through activeRow_, and
        // restoreActiveItem carries its active flag over to the rebuilt list.
        selectedHistoryItem_ = item;
        item->active = true;
        activeRow_ = row;
    }
    if (entry->isAlert()) {
        setMessageRead(entry, row);
        openAlertComposer();
        // The composer may decline to open, for instance for an unreachable user, so the row's new
        // state is drawn either way.
        reloadTable();
    } else if (entry->isMedia()) {
        resetPendingMessages();
        setMessageRead(entry, row);
        openMediaViewer(*item);
    } else if (entry->isLocation()) {
        setMessageRead(entry, row);
        // Makes getHistory's delayed second pass skip its scroll to the bottom once, so that the
        // list keeps its place.
        savePosition_ = true;
        const auto map = LocationViewController::initWithContact(
            contact_, std::nullopt, std::dynamic_pointer_cast<HistoryItemLocation>(entry));
        if (const auto stack = navigationController()) stack->pushViewController(map, true);
    } else {
        reloadTable();
    }
}

// Opens the composer only for a User that is not the echo contact; channels fail the cast and
// return quietly.
void HistoryExViewController::openAlertComposer() {
    const auto user = std::dynamic_pointer_cast<User>(contact_);
    if (!user || user->isEcho()) return;
    const auto hub = Tovik::getClient();
    // An online user can be written to at once. An offline one qualifies only while we are signed
    // out, history is available and the user is authorized.
    const bool reachable = user->isOnline() || (!hub->signedIn() && hub->isHistoryAvailable() && user->authorized());
    if (!reachable) return;
    if (hub->maxOfflineAlertsFor(user)) {
        alertMessage(SystemHelper::localize("max_offline_alerts_for_contact"));
        return;
    }
    const auto composer = AlertMessageViewController::initWithContact(user);
    composer->setDelegate(std::static_pointer_cast<::tovik::AlertViewDelegate>(self()));
    const auto stack = SafeNavigationController::initWithRootViewController(composer);
    savePosition_ = true;
    // The menu controller presents the composer when its view is in a window, otherwise this
    // screen does. alertMessageViewController repeats the test to dismiss it, so change both
    // together.
    if (const auto& menu = TovikAppDelegate::sharedInstance().menuController(); menu && menu->view()->window()) {
        menu->presentViewController(stack, true);
    } else {
        presentViewController(stack, true);
    }
}

void HistoryExViewController::openMediaViewer(const HistoryTableItem& item) {
    const auto media = std::dynamic_pointer_cast<HistoryItemMedia>(item.hi);
    if (!media) return;
    const auto viewer = MediaViewController::initWithContact(contact_, media->mediaGuid());
    savePosition_ = true;
    viewer->setDelegate(std::static_pointer_cast<MediaViewControllerDelegate>(self()));
    if (const auto stack = navigationController()) stack->pushViewController(viewer, true);
}

// Takes the composer down through the controller picked by the same test that openAlertComposer
// used to present it.
void HistoryExViewController::alertMessageViewController(AlertMessageViewController&) {
    if (const auto& menu = TovikAppDelegate::sharedInstance().menuController(); menu && menu->view()->window()) {
        menu->dismissViewControllerAnimated(true);
    } else {
        dismissViewControllerAnimated(true);
    }
}

// ---- A row's own buttons and its person ------------------------------------------------------------------

void HistoryExViewController::historyTableViewCell(HistoryTableViewCell& cell, HistoryCellAction action,
                                                   const std::shared_ptr<void>&) {
    const int row = cell.tag;
    if (!isValidRow(row)) return;
    switch (action) {
        case HistoryCellAction::Profile:
            accessoryButtonTappedForRowWithIndexPath(*tableHistory_, {0, row});
            break;
        case HistoryCellAction::ImageMessage:
            // A picture opens straight in the viewer, without becoming the active row; on any
            // other row the button counts as a row tap.
            if (arrayItems_[row]->hi->isMedia()) {
                resetPendingMessages();
                openMediaViewer(*arrayItems_[row]);
            } else {
                didSelectRowAtIndexPath(*tableHistory_, {0, row});
            }
            break;
        case HistoryCellAction::Selection:
            // Ticking goes through the row tap, which keeps the selection limit and the audio-only
            // rule in one place.
            didSelectRowAtIndexPath(*tableHistory_, {0, row});
            break;
        case HistoryCellAction::Url:
            if (cell.url()) TovikAppDelegate::sharedInstance().gotoUrl(*cell.url());
            break;
    }
}

void HistoryExViewController::accessoryButtonTappedForRowWithIndexPath(kit::ui::TableView&,
                                                                       kit::ui::IndexPath indexPath) {
    const int row = static_cast<int>(indexPath.row);
    if (editMode_ || Version::isMesh() || !isValidRow(row)) return;
    // Three outcomes: our own profile, that of a named user, or nothing when the name is empty.
    const auto person = personOfEntry(arrayItems_[row]->hi);
    if (person.us)
        showUs();
    else if (!person.name.empty())
        showUser(userNamed(person.name));
}

// Prefers the contact list's own object. For an unknown name it builds a User marked as not
// authorized and does not add it to the list.
std::shared_ptr<User> HistoryExViewController::userNamed(const std::string& name) const {
    if (const auto list = Tovik::getContactList())
        if (auto listed = list->getUser(name)) return listed;
    auto stranger = User::initWithName(name);
    stranger->setAuthorized(false);
    return stranger;
}

void HistoryExViewController::showUs() {
    const auto account = AccountManager::getActiveAccount();
    if (account) showUser(userNamed(account->username()));
}

void HistoryExViewController::showUser(const std::shared_ptr<Contact>& user) {
    if (!user || user->cType() != ContactTypeUser) return;
    std::shared_ptr<UserProfileViewController> profile;
    const std::string name = user->name().value_or("");
    // Inside a channel the profile is shown for a channel member: the online one if the channel
    // has it, otherwise one built from the name and the roles the channel gives it. Elsewhere the
    // plain contact is enough.
    if (const auto channel = std::dynamic_pointer_cast<Channel>(contact_)) {
        auto member = channel->getOnlineUser(name);
        if (!member) member = ChannelUser::initWithName(name, channel->rolesForUser(name));
        profile = UserProfileViewController::initWithChannelUser(member, channel);
    } else {
        profile = UserProfileViewController::initWithContact(user);
    }
    profile->setDelegate(std::static_pointer_cast<UserProfileViewControllerDelegate>(self()));
    profile->slideMenuButtonHidden = true;
    profile->fromTalkScreen = true;
    savePosition_ = true;
    if (const auto stack = navigationController()) stack->pushViewController(profile, true);
}

void HistoryExViewController::userProfileViewController(UserProfileViewController&,
                                                        const std::shared_ptr<Contact>& contact, int results,
                                                        const nlohmann::json&) {
    const auto stack = navigationController();
    // Only result 1 leads on to a conversation with the contact; any other result just returns to
    // the history.
    if (results != 1) {
        if (stack) stack->popViewControllerAnimated(true);
        return;
    }
    // Popped without animation so that the profile is off the stack before talkToUser moves on.
    if (stack) stack->popViewControllerAnimated(false);
    talkToUser(contact);
}

}  // namespace tovik
