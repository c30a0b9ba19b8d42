// What the signed-in user can do from a user's profile: the action rows of a
// channel's staff and the personal mute, the timed block and mute, the reply to a
// contact request, the report, adding the user, a text message and a call.
#include <algorithm>

#include <fmt/format.h>

#include "app/AnalyticsTrackerImpl.h"
#include "app/TovikAppDelegate.h"
#include "audio/CodecFactory.h"
#include "config/ThemeSettings.h"
#include "contacts/BlockedUserEntry.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/NotificationEvents.h"
#include "kit/clock/Clock.h"
#include "kit/graphics/Image.h"
#include "kit/log/Log.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/UrlOpener.h"
#include "ui/profile/UserProfileViewController.h"
#include "voice/MessageManager.h"

namespace tovik {

namespace {
constexpr double kStatusSeconds = 3;
// The side every action icon is drawn at: the images come at sizes of their own
// (the block sign is drawn large for the talk screen), and the rows' titles start
// where their icons end.
constexpr double kActionIconSide = 24;

// The image fitted into a square of kActionIconSide, its proportions kept.
std::shared_ptr<const kit::Image> actionIcon(const std::string& name) {
    // The longer side decides the scale: 48 by 24 gives a factor of 0.5 and becomes 24 by 12, and
    // 12 by 12 gives 2 and becomes 24 by 24.
    const auto image = ThemeSettings::imageNamed(name);
    // A missing image or one without area goes back unchanged. This must stay ahead of the
    // division below, where two zero sides would divide by zero.
    if (!image || image->size().width <= 0 || image->size().height <= 0) return image;
    const kit::Size size = image->size();
    const double factor = kActionIconSide / std::max(size.width, size.height);
    if (factor == 1) return image;
    return image->resized({size.width * factor, size.height * factor});
}
// The tags equal UserProfileRowBlock (11) and UserProfileRowChannelMute (15). Neither may become
// 0, which cellForRowAtIndexPathActions uses for a row without a duration button.
constexpr int kDurationButtonBlockTag = 11;
constexpr int kDurationButtonMuteTag = 15;
constexpr const char* kActionCell = "CellActions";
}  // namespace

// ---- The rows -------------------------------------------------------------------------------

void UserProfileViewController::setTableActionsArray() {
    // Clearing comes first and the reload runs on every path, so a signed-out user sees an empty
    // table instead of rows left from an earlier call.
    arrayValidActionRows.clear();
    if (Tovik::getClient()->signedIn()) {
        // Staff rows read channelUser_ without checking it again, both when drawn and when tapped.
        // This condition is what guarantees it is there, so staff rows must not be added outside
        // this branch.
        if (isChannelEntry_ && channel && channelUser_) {
            // The signed-in user's own profile gets no rows at all. Names are compared without
            // regard to case, so "Anna" and "anna" count as the same user.
            if (!text::equalsIgnoreCase(channelUser_->name(), myself)) {
                arrayValidActionRows.push_back(UserEntry::initWithCellName("", UserProfileRowPersonalMute));
                // The first matching role wins: the owner's rows are the widest set and a
                // moderator's the narrowest, so a user holding several roles gets one set only.
                // Without any role, just the personal mute remains.
                if (channel->isMine()) {
                    ownerActions();
                } else if (channel->isAdmin()) {
                    adminActions();
                } else if (channel->isModerator()) {
                    moderatorActions();
                }
            }
        } else if (isContactRequest_) {
            // Position and kind run in step: titles 0, 1 and 2 get the kinds 20, 21 and 22.
            // arrayActions therefore needs at least three titles, in the order accept, decline,
            // decline and block.
            for (int i = 0; i < 3; ++i)
                arrayValidActionRows.push_back(UserEntry::initWithCellName(arrayActions[static_cast<size_t>(i)],
                                                                           UserProfileRowAccept + i));
        }
    }
    tableActions->reloadData();
}

namespace {
// The titles are left empty because cellForRowAtIndexPathActions derives title and icon from the
// member's state when the row is drawn. Only the contact request rows carry a stored title.
void append(std::vector<std::shared_ptr<UserEntry>>& rows, std::initializer_list<int> types) {
    for (int type : types) rows.push_back(UserEntry::initWithCellName("", type));
}
}  // namespace

// Looks the member up by name in the channel's blocked users. With no channel or no channel member
// the answer is false, so callers need no check of their own.
bool UserProfileViewController::memberBlocked() const {
    return channel && channelUser_ && channel->isUserBlockedEx(channelUser_->name());
}

// The rows by the member's role: an admin, a moderator, a blocked member, any other.
void UserProfileViewController::ownerActions() {
    // Admin is tested before moderator, so a member who is both shows only the admin row. These
    // early returns also skip the trust row at the end.
    if (channelUser_->isAdmin()) return append(arrayValidActionRows, {UserProfileRowAdmin});
    if (channelUser_->isModerator()) return append(arrayValidActionRows, {UserProfileRowModerator});
    if (memberBlocked()) {
        append(arrayValidActionRows, {UserProfileRowChannelMute, UserProfileRowBlock});
    } else {
        // A plain member of a channel where isKurat() holds ends up with seven rows: personal
        // mute, channel mute, block, kick, moderator, admin and trust. A blocked one loses kick,
        // moderator and admin, and the block row turns into an unblock.
        append(arrayValidActionRows, {UserProfileRowChannelMute, UserProfileRowBlock, UserProfileRowKick,
                                      UserProfileRowModerator, UserProfileRowAdmin});
    }
    if (channel->isKurat()) append(arrayValidActionRows, {UserProfileRowTrust});
}

// Works like ownerActions but never offers the admin row. For another admin nothing is added,
// which leaves the personal mute alone, and a moderator can only have that role removed.
void UserProfileViewController::adminActions() {
    if (channelUser_->isAdmin()) return;
    if (channelUser_->isModerator()) return append(arrayValidActionRows, {UserProfileRowModerator});
    if (memberBlocked()) {
        append(arrayValidActionRows, {UserProfileRowChannelMute, UserProfileRowBlock});
    } else {
        append(arrayValidActionRows,
               {UserProfileRowChannelMute, UserProfileRowBlock, UserProfileRowKick, UserProfileRowModerator});
    }
    if (channel->isKurat()) append(arrayValidActionRows, {UserProfileRowTrust});
}

// The narrowest set: no role can be given or taken, and a fellow moderator gets no staff rows.
void UserProfileViewController::moderatorActions() {
    if (channelUser_->isModerator()) return;
    if (memberBlocked()) {
        append(arrayValidActionRows, {UserProfileRowChannelMute, UserProfileRowBlock});
    } else {
        append(arrayValidActionRows, {UserProfileRowChannelMute, UserProfileRowBlock, UserProfileRowKick});
    }
    if (channel->isKurat()) append(arrayValidActionRows, {UserProfileRowTrust});
}

std::shared_ptr<kit::ui::TableViewCell> UserProfileViewController::cellForRowAtIndexPathActions(
    kit::ui::TableView& table, int64_t row) {
    // The table still needs a cell for a row outside the array, so an empty one is returned
    // instead of reading past the end.
    if (row < 0 || static_cast<size_t>(row) >= arrayValidActionRows.size()) {
        TLOG_DEBUG("[UPVC] cellForRowAtIndexPathActions: indexPath.row >= arrayItems.count!");
        return std::make_shared<kit::ui::TableViewCell>();
    }
    // The same identifier serves the lookup and the creation, otherwise cells would never be found
    // for reuse.
    auto cell = table.dequeueReusableCellWithIdentifier(kActionCell);
    if (!cell) cell = std::make_shared<kit::ui::TableViewCell>(kit::ui::TableViewCellStyle::Default, kActionCell);
    cell->textLabel->font = SystemHelper::fontForTitle();
    cell->detailTextLabel->font = SystemHelper::fontForDetail();
    cell->textLabel->numberOfLines = 0;
    cell->textLabel->textColor = ThemeSettings::getTableCellTitleColor();
    cell->backgroundColor = ThemeSettings::getTableGroupBackgroundColor();
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::Default;
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
    // A reused cell may come from a row that had a duration button. Without clearing the accessory
    // type and view here, that button would show up on a row such as kick.
    cell->accessoryView = nullptr;

    const int type = arrayValidActionRows[static_cast<size_t>(row)]->rowType;
    // A contact request or other profile without a channel member falls back to username.
    const std::string member = channelUser_ ? channelUser_->name() : username;
    std::string key;
    std::string icon;
    int durationTag = 0;
    switch (type) {
        case UserProfileRowPersonalMute: {
            const auto list = Tovik::getContactList();
            // With no contact list the user counts as not muted, so the row offers to mute.
            // didSelectActionRow uses the same test, which keeps the title and the action in
            // agreement.
            const bool muted = list && list->isUserMuted(member);
            key = muted ? "menu_unmute_user" : "menu_mute_user";
            icon = muted ? "speaker_on.png" : "speaker_off.png";
            break;
        }
        case UserProfileRowBlock:
            // Only blocking can be timed, so the duration button goes with the block title and not
            // with the unblock one. The channel mute below follows the same pattern.
            if (memberBlocked()) {
                key = "menu_unblock_user";
                icon = "user.png";
            } else {
                key = "menu_block_user";
                icon = "block_user.png";
                durationTag = kDurationButtonBlockTag;
            }
            break;
        case UserProfileRowModerator:
            // Role titles name the change a tap will make, not the present state: a moderator sees
            // the row that removes the role. Trust and admin work the same way.
            key = channelUser_->isModerator() ? "menu_remove_moderator" : "menu_make_moderator";
            icon = channelUser_->isModerator() ? "user_remove_moderator.png" : "moderator.png";
            break;
        case UserProfileRowTrust:
            key = channelUser_->isTrusted() ? "menu_remove_trust" : "menu_add_trust";
            icon = channelUser_->isTrusted() ? "untrusted.png" : "trusted.png";
            break;
        case UserProfileRowKick:
            key = "menu_kick_user";
            icon = "bounce.png";
            break;
        case UserProfileRowChannelMute:
            if (channelUser_->isMutedOnChannel()) {
                key = "menu_channel_unmute";
                icon = "channel_unmute.png";
            } else {
                key = "menu_channel_mute";
                icon = "channel_mute.png";
                durationTag = kDurationButtonMuteTag;
            }
            break;
        case UserProfileRowAdmin:
            key = channelUser_->isAdmin() ? "menu_remove_admin" : "menu_make_admin";
            icon = channelUser_->isAdmin() ? "user_remove_admin.png" : "admin.png";
            break;
        default: break;
    }
    // These kinds fall through the switch with an empty key, so their title comes from the stored
    // row. The icon index is the kind less 20: decline, 21, takes image 1 of arrayActionsImages,
    // which must hold three entries.
    if (type >= UserProfileRowAccept && type <= UserProfileRowDeclineAndBlock) {
        cell->textLabel->text = arrayValidActionRows[static_cast<size_t>(row)]->cellName;
        icon = arrayActionsImages[static_cast<size_t>(type - UserProfileRowAccept)];
    } else {
        cell->textLabel->text = SystemHelper::localize(key);
    }
    cell->imageView->image = actionIcon(icon);
    if (durationTag != 0) {
        cell->accessoryType =
            static_cast<kit::ui::TableViewCellAccessoryType>(SystemHelper::tableViewCellDisclosureButton());
        auto button = std::make_shared<kit::ui::Button>();
        const auto image = ThemeSettings::imageNamed("map_time.png");
        // The frame is twice the image in both directions to give a larger area to tap. Without
        // the image, 20 by 20 is assumed and the button is still 40 by 40.
        const auto size = image ? image->size() : kit::Size{20, 20};
        button->setFrame({0, 0, size.width * 2, size.height * 2});
        button->setImage(image, kit::ui::ControlState::Normal);
        button->tag = durationTag;
        const bool block = durationTag == kDurationButtonBlockTag;
        button->accessibilityLabel = SystemHelper::localize(block ? "menu_block_duration" : "menu_mute_duration");
        // Leads to the same two methods as accessoryButtonTappedForRowWithIndexPath, so a timed
        // block or mute opens the same picker whichever way the tap arrives.
        button->addTarget(call(block ? &UserProfileViewController::onButtonBlockWithTime
                                     : &UserProfileViewController::onButtonMuteWithTime),
                          kit::ui::ControlEvent::TouchUpInside);
        cell->accessoryView = button;
    }
    return cell;
}

// ---- Acting on a row ------------------------------------------------------------------------

bool UserProfileViewController::mayBlockMember() const {
    // Asked again at the tap for block and kick, so the decision rests on the roles as they are
    // then and not as they were when the rows were built. The user must hold a staff role and the
    // member must not be a moderator.
    if (!channel || !channelUser_) return false;
    const bool staff = channel->isMine() || channel->isAdmin() || channel->isModerator();
    return staff && !channelUser_->isModerator();
}

// Carries out the row's action and ends the visit with a result that names what was done. Toggling
// rows read the present state first and then send the opposite request, so the request and the
// result agree. A kind not listed does nothing and leaves the profile open.
void UserProfileViewController::didSelectActionRow(int rowType) {
    // The visit has ended: a second tap sends nothing more.
    if (returningToDelegate) return;
    const auto client = Tovik::getClient();
    const std::string c = channel ? channel->name().value_or("") : std::string();
    const std::string u = channelUser_ ? channelUser_->name() : username;
    switch (rowType) {
        case UserProfileRowPersonalMute: {
            const auto list = Tovik::getContactList();
            // Read once, before anything changes, because the volume, the request and the result
            // below all depend on the state before the tap.
            const bool muted = list && list->isUserMuted(u);
            if (const auto& engine = client->getMessageManager()) {
                // The volume is touched only if the voice now coming in is this user's, so muting
                // one user does not silence another who is speaking. Muting sets it to 0 and
                // unmuting brings back the volume CodecFactory gives.
                const std::string speaker = engine->getIncomingSpeakerUsername();
                if (!speaker.empty() && text::equalsIgnoreCase(speaker, u))
                    engine->setVolume(muted ? CodecFactory::getAudioVolume() : 0);
            }
            if (muted) {
                client->removeMutedUser(u);
            } else {
                client->addMutedUser(u);
            }
            return closeWindowWithResult(muted ? UserProfileResultUnmuted : UserProfileResultMuted);
        }
        case UserProfileRowBlock:
            if (!mayBlockMember()) return;
            if (memberBlocked()) {
                // The channel's own list of blocked users is changed along with the request, since
                // memberBlocked reads that list and not the client's answer.
                channel->removeBlockedUserEx(u);
                client->unblockChannelUser(c, u);
                return closeWindowWithResult(UserProfileResultUnblocked);
            }
            // The entry records who was blocked, who blocked them and when.
            channel->addBlockedUserEx(BlockedUserEntry::initWithUser(u, client->username(), kit::Clock::now()));
            client->blockChannelUser(c, u);
            return closeWindowWithResult(UserProfileResultBlocked);
        case UserProfileRowModerator:
            if (channelUser_->isModerator()) {
                client->removeChannelModerator(c, u);
                return closeWindowWithResult(UserProfileResultModeratorRemoved);
            }
            client->addChannelModerator(c, u);
            return closeWindowWithResult(UserProfileResultModeratorMade);
        case UserProfileRowTrust:
            if (channelUser_->isTrusted()) {
                client->removeTrustedUser(c, u);
                return closeWindowWithResult(UserProfileResultTrustRemoved);
            }
            client->addTrustedUser(c, u);
            return closeWindowWithResult(UserProfileResultTrusted);
        case UserProfileRowKick:
            if (!mayBlockMember()) return;
            client->kickChannelUser(c, u);
            return closeWindowWithResult(UserProfileResultKicked);
        case UserProfileRowChannelMute:
            if (channelUser_->isMutedOnChannel()) {
                client->unMuteChannelUser(c, u);
                return closeWindowWithResult(UserProfileResultChannelUnmuted);
            }
            channel->addMutedChannelUser(u);
            // This is the mute without a chosen duration: both numbers are -1, while the picker's
            // route in selectionViewController passes the chosen seconds as the last one.
            client->muteChannelUser(c, u, -1.0, -1.0);
            return closeWindowWithResult(UserProfileResultChannelMuted);
        case UserProfileRowAdmin:
            if (channelUser_->isAdmin()) {
                client->removeChannelAdmin(c, u);
                return closeWindowWithResult(UserProfileResultAdminRemoved);
            }
            client->addChannelAdmin(c, u);
            return closeWindowWithResult(UserProfileResultAdminMade);
        case UserProfileRowAccept:
            respondToContactRequest(0);
            return closeWindowWithResult(UserProfileResultAdded);
        case UserProfileRowDecline:
        case UserProfileRowDeclineAndBlock:
            // Turns the kind into the action number respondToContactRequest expects: 21 becomes 1,
            // decline, and 22 becomes 2, decline and block.
            respondToContactRequest(rowType - UserProfileRowAccept);
            return closeWindowWithResult(UserProfileResultDone);
        default: break;
    }
}

void UserProfileViewController::accessoryButtonTappedForRowWithIndexPath(kit::ui::TableView& table,
                                                                         kit::ui::IndexPath indexPath) {
    // Taps from any other table are ignored, and the row is checked against the array before it is
    // read.
    if (&table != tableActions.get() || indexPath.row < 0 ||
        static_cast<size_t>(indexPath.row) >= arrayValidActionRows.size())
        return;
    const int type = arrayValidActionRows[static_cast<size_t>(indexPath.row)]->rowType;
    if (type == UserProfileRowChannelMute) onButtonMuteWithTime();
    if (type == UserProfileRowBlock) onButtonBlockWithTime();
}

// ---- Timed block and mute -------------------------------------------------------------------

void UserProfileViewController::onButtonBlockWithTime() {
    if (Tovik::getClient()->signedIn()) blockDuration();
}

void UserProfileViewController::onButtonMuteWithTime() {
    if (Tovik::getClient()->signedIn()) muteDuration();
}

// Common last step of the block, mute and report pickers. The caller sets the choices and
// selectionViewType first, and the answer comes back through selectionViewController, which tells
// the pickers apart by that type alone.
void UserProfileViewController::pushSelection(const std::shared_ptr<SelectionViewController>& selection) {
    // Starts with nothing chosen; a negative index is also what selectionViewController takes as
    // no choice.
    selection->selection = -1;
    selection->delegate = std::static_pointer_cast<SelectionViewDelegate>(self());
    selection->key = username;
    if (const auto navigation = navigationController()) navigation->pushViewController(selection, true);
}

void UserProfileViewController::popSelection(bool animated) {
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(animated);
}

void UserProfileViewController::blockDuration() {
    auto selection = SelectionViewController::initWithInformation(std::string());
    // The picked position is later used as an index into arrayReleaseTimeValues, so the two arrays
    // must keep the same order and length.
    selection->arraySelections = arrayTimeSelectionsVo;
    selection->arrayImages = arrayTimeImages;
    selection->title = SystemHelper::localize("menu_block_duration");
    selection->selectionViewType = kBlockDurationSelection;
    pushSelection(selection);
}

void UserProfileViewController::muteDuration() {
    auto selection = SelectionViewController::initWithInformation(std::string());
    selection->arraySelections = arrayTimeSelectionsVo;
    selection->arrayImages = arrayTimeImages;
    selection->title = SystemHelper::localize("menu_mute_duration");
    // Apart from the title, this type is all that separates the mute picker from the block picker,
    // as both show the same durations.
    selection->selectionViewType = kMuteDurationSelection;
    pushSelection(selection);
}

// Receives the answer of every picker this profile opens. The picker is taken off the navigation
// stack first, so it is gone before closeWindowWithResult runs. Without a choice nothing is sent
// and the profile stays open.
void UserProfileViewController::selectionViewController(SelectionViewController& controller, int statusSelection) {
    const int type = controller.selectionViewType;
    const bool chosen = statusSelection >= 0;
    switch (type) {
        case kBlockDurationSelection:
        case kMuteDurationSelection: {
            popSelection(false);
            // A position without a matching duration is treated like no choice, which guards the
            // read below if the titles outnumber the values.
            if (!chosen || static_cast<size_t>(statusSelection) >= arrayReleaseTimeValues.size()) return;
            const double seconds = arrayReleaseTimeValues[static_cast<size_t>(statusSelection)];
            const std::string c = channel ? channel->name().value_or("") : std::string();
            const std::string u = channelUser_ ? channelUser_->name() : username;
            if (type == kBlockDurationSelection) {
                // The block is sent with both its end and its length: 3600 picked when the clock
                // reads 1000 gives a release of 4600. The value -1 is passed on as it is, since
                // adding it to the clock would give a moment already past.
                const double release = seconds == -1 ? -1.0 : kit::Clock::now() + seconds;
                Tovik::getClient()->blockChannelUser(c, u, release, seconds);
            } else {
                // Unlike the block, the mute is sent without an end time, only with its length in
                // seconds.
                Tovik::getClient()->muteChannelUser(c, u, -1.0, seconds);
            }
            return closeWindowWithResult(UserProfileResultChannelMuted);
        }
        case kReportSelection: {
            popSelection(false);
            if (!chosen) return;
            stopListening();
            // Nothing sent is said as such, not as a sent report.
            const bool sent = sendReport(statusSelection);
            TovikAppDelegate::sharedInstance().showStatusBarMessage(
                SystemHelper::localize(sent ? "report_user_sent" : "report_user_not_sent"), kStatusSeconds,
                "users.png");
            return closeWindowWithResult(UserProfileResultDone);
        }
        default:
            TLOG_ERROR("UserProfileView: Unknown selection type: {}", type);
            popSelection(true);
            break;
    }
}

// ---- Contact request, report, add -----------------------------------------------------------

void UserProfileViewController::respondToContactRequest(int action) {
    // The name in the request itself is preferred; username serves when no request object is held.
    const auto client = Tovik::getClient();
    const std::string name = contactRequest_ ? contactRequest_->contactName() : username;
    // Declining and declining with a block are the same call and differ only in the last flag.
    switch (action) {
        case 0: client->addContact(name, true); break;
        case 1: client->declineContactRequest(name, false); break;
        case 2: client->declineContactRequest(name, true); break;
        default: return;
    }
    // Reached only after an answer was sent, because an unknown action returns above and keeps its
    // notification.
    if (contactRequest_) client->forgetNotification(contactRequest_);
}

void UserProfileViewController::onButtonFlag() {
    if (Tovik::getClient()->signedIn()) onFlagReportUser();
}

// Both the picker and sendReport take their list from here, so the position the user picked still
// points at the text they saw.
const std::vector<std::string>& UserProfileViewController::reportReasons() const {
    return isChannelEntry_ ? reportChannelUserArray : reportUserArray;
}

void UserProfileViewController::onFlagReportUser() {
    auto selection = SelectionViewController::initWithInformation(SystemHelper::localize("report_user_information"));
    selection->arraySelections = reportReasons();
    selection->title = SystemHelper::localize("menu_report_user");
    selection->selectionViewType = kReportSelection;
    pushSelection(selection);
    AnalyticsTrackerImpl::get().trackPageView(fmt::format("/Channels/AddChannel/Selection/{}/ReportUser", username));
}

bool UserProfileViewController::sendReport(int index) {
    const auto& reasons = reportReasons();
    // Accepts only positions 0 to 2 that also exist in the list. A false result makes
    // selectionViewController show the message that the report was not sent.
    if (index < 0 || index >= 3 || static_cast<size_t>(index) >= reasons.size()) return false;
    if (username.empty()) {
        TLOG_ERROR("[UPVC] SendReport, missing user");
        return false;
    }
    // The text of the reason the user picked from the list shown.
    const std::string c = isChannelEntry_ && channel ? channel->name().value_or("") : std::string();
    // Both the position and the text of the reason are sent. The channel name stays empty for a
    // report made outside a channel.
    Tovik::getClient()->reportUser(username, index, reasons[static_cast<size_t>(index)], c);
    return true;
}

void UserProfileViewController::addContact() {
    // Once the visit is ending, a second tap must not send another request. An empty name is
    // refused as well, as there would be nobody to add.
    if (returningToDelegate || !Tovik::getClient()->signedIn() || username.empty()) return;
    Tovik::getClient()->addContact(username, false);
    closeWindowWithResult(UserProfileResultAdded);
}

// ---- Text message and call ------------------------------------------------------------------

void UserProfileViewController::onButtonSms() {
    if (Tovik::getClient()->signedIn()) textMessageButtonPressed();
}

void UserProfileViewController::textMessageButtonPressed() {
    if (!phone.empty()) sendSms({phone});
}

void UserProfileViewController::sendSms(const std::vector<std::string>& recipients) {
    // The default appearance is set before the composer is created and has to be undone on every
    // way out: at once when the device can't send texts, otherwise in
    // messageComposeViewControllerDidFinish.
    ThemeSettings::appearanceDefault();
    if (!kit::ui::MessageComposeViewController::canSendText()) return ThemeSettings::appearanceTovik();
    auto composer = std::make_shared<kit::ui::MessageComposeViewController>();
    composer->messageComposeDelegate = std::static_pointer_cast<kit::ui::MessageComposeViewControllerDelegate>(self());
    composer->setBody("");
    composer->setRecipients(recipients);
    presentViewController(composer, true);
}

// The result is ignored on purpose of the signature: sent, cancelled or failed, the app's
// appearance is restored and the composer dismissed.
void UserProfileViewController::messageComposeViewControllerDidFinish(kit::ui::MessageComposeViewController& controller,
                                                                      kit::ui::MessageComposeResult) {
    ThemeSettings::appearanceTovik();
    controller.dismissViewControllerAnimated(true);
}

void UserProfileViewController::onButtonCall() {
    if (Tovik::getClient()->signedIn()) callButtonPressed();
}

void UserProfileViewController::callButtonPressed() {
    if (phone.empty()) return;
    // The number is encoded because characters such as spaces are not allowed in a URL.
    kit::ui::UrlOpener::openURL("tel:" + text::urlEncodeUsingEncoding(phone).value_or(""));
}

}  // namespace tovik
