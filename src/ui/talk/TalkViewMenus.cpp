// The talk screen's three menus on the one selection panel (the private talk's
// selection menu, the untrusted-user menu, the conversation menu), the rows
// chosen on them, and the checks that follow the signed-in user's role in a
// moderated channel. Main thread.
#include "app/TovikAppDelegate.h"
#include "config/TovikConfig.h"
#include "contacts/BlockedUserEntry.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TextField.h"
#include "operations/ChannelMuting.h"
#include "ui/talk/TalkViewController.h"

namespace tovik {

namespace {

ModeratorToolsSelectionEntry row(int type, const std::string& title, const char* detailKey, const char* imageLeft,
                                 const char* imageDisclosure = "") {
    return {title, SystemHelper::localize(detailKey), imageLeft, imageDisclosure, type};
}
ModeratorToolsSelectionEntry row(int type, const char* titleKey, const char* detailKey, const char* imageLeft,
                                 const char* imageDisclosure = "") {
    return row(type, SystemHelper::localize(titleKey), detailKey, imageLeft, imageDisclosure);
}

bool isStaff(const Channel& channel, const std::string& username) {
    return channel.isUserModerator(username) || channel.isMine() || channel.isAdmin();
}

std::string nameOf(const std::shared_ptr<Contact>& contact) {
    return contact ? contact->name().value_or("") : std::string();
}

double releaseTimeFor(double duration) { return duration == -1 ? -1 : kit::Clock::now() + duration; }

}  // namespace

// ---- Selection menu of a private talk
// -------------------------------------------------------

std::vector<ModeratorToolsSelectionEntry> TalkViewController::selectionMenuRows(const Channel& channel) {
    std::vector<ModeratorToolsSelectionEntry> rows;
    const std::string user = kuratedUser_ ? kuratedUser_->name().value_or("") : "";
    const bool owner = channel.isMine();
    const bool admin = channel.isAdmin();
    if (talkType_ == kTalkModerators) {
        rows.push_back(
            row(MenuRowStopTalk, "label_disconnect_moderators", "detail_disconnect_moderators", "back_arrow_blk.png"));
    } else if (talkType_ == kTalkStaffUser) {
        rows.push_back(
            row(MenuRowStopTalk, "label_disconnect_moderator", "detail_disconnect_moderator", "back_arrow_blk.png"));
        if (owner) {
            rows.push_back(channel.isUserAdmin(user) ? row(MenuRowRemoveAdmin, "menu_remove_admin",
                                                           "detail_remove_admin", "user_remove_admin.png")
                                                     : row(MenuRowRemoveModerator, "menu_remove_moderator",
                                                           "detail_remove_moderator", "user_remove_moderator.png"));
        } else if (admin && !channel.isUserAdmin(user) && !channel.isUserOwner(user)) {
            rows.push_back(row(MenuRowRemoveModerator, "menu_remove_moderator", "detail_remove_moderator",
                               "user_remove_moderator.png"));
        }
    } else {
        rows.push_back(row(MenuRowTrust, "menu_add_trust", "detail_add_trust", "trusted.png"));
        rows.push_back(row(MenuRowBlock, "menu_block_user", "detail_block_user", "block_user.png", "map_time.png"));
        rows.push_back(row(MenuRowKick, "menu_kick_user", "menu_kick_user_detail", "bounce.png"));
        rows.push_back(
            channel.isUserMutedEx(user)
                ? row(MenuRowUnmute, "menu_channel_unmute", "detail_channel_unmute", "channel_unmute.png")
                : row(MenuRowMute, "menu_channel_mute", "detail_channel_mute", "channel_mute.png", "map_time.png"));
        if (owner || admin) {
            rows.push_back(row(MenuRowMakeModerator, "menu_make_moderator", "detail_make_moderator", "moderator.png"));
        }
        if (owner && !channel.isUserAdmin(user)) {
            rows.push_back(row(MenuRowMakeAdmin, "menu_make_admin", "detail_make_admin", "admin.png"));
        }
        rows.push_back(
            row(MenuRowStopTalk, "menu_disconnect_from_user", "detail_disconnect_user", "back_arrow_blk.png"));
    }
    return rows;
}

void TalkViewController::showSelectionMenuAndForceHidden(bool forceHidden) {
    const auto channel = std::dynamic_pointer_cast<Channel>(contact());
    if (!forceHidden && (!channel || !isStaff(*channel, Tovik::getClient()->username()))) return;
    const auto& menu = layout_->viewModeratorSelections;
    slidePanel(
        menu, &TalkViewController::selectionMenuBusy_, menu->frame().y() >= 0,
        [this, forceHidden, channel, menu] {
            if (forceHidden || !channel || !channel->isOnline()) return false;
            menu->setSelection(-1);
            menu->setArrayRows(selectionMenuRows(*channel));
            menu->viewWillAppear();
            layout_->viewTransparent->addSubview(menu);
            menu->viewDidAppear();
            menu->setVisible(true);
            menu->setAChannel(channel);
            return true;
        },
        [menu] { menu->setVisible(false); });
}

void TalkViewController::onButtonModSelections() { showSelectionMenuAndForceHidden(false); }

void TalkViewController::onbuttonShowUntrustedProfile() {
    if ((talkType_ == kTalkUntrustedUser || talkType_ == kTalkStaffUser) && kuratedUser_) {
        showUserOptions(kuratedUser_, kTabProfile);
    } else if (talkType_ == kTalkModerators) {
        showSelectionMenuAndForceHidden(false);
    }
}

// ---- Untrusted-user and conversation menus
// ----------------------------------------------------

void TalkViewController::showUntrustedMenuAndForceHidden(bool forceHidden) {
    const auto& menu = layout_->viewModeratorSelections;
    slidePanel(
        menu, &TalkViewController::unTrustedMenuBusy_, menu->frame().y() >= 0,
        [this, forceHidden, menu] {
            const auto list = Tovik::getClient()->getContactList();
            const auto channel = list ? list->getChannel(nameOf(contact())) : nullptr;
            if (forceHidden || !channel || !channel->isOnline()) return false;
            std::vector<ModeratorToolsSelectionEntry> rows;
            if (channel->votable()) {
                rows.push_back(
                    {SystemHelper::localize("rate_contact", "%contact%", channel->lastActiveAuthor().value_or("")),
                     SystemHelper::localize("votes_left", "%count%", std::to_string(channel->votesLeft())),
                     "vote_arrow.png", "", MenuRowRate});
            }
            if (toolMenu_ == ToolMenuUntrustedListener) {
                rows.push_back(
                    row(MenuRowUntrustedNotice,
                        SystemHelper::localize("label_you_are_untrusted", "%channelname%", channel->displayName()),
                        "label_kuratmode_untrusted", "untrusted.png"));
            }
            menu->setSelection(-1);
            menu->setArrayRows(std::move(rows));
            menu->setHideDisclosure(true);
            layout_->viewTransparent->addSubview(menu);
            menu->viewDidAppear();
            menu->setVisible(true);
            menu->setAChannel(channel);
            return true;
        },
        [menu] {
            menu->viewWillDisappear();
            menu->setVisible(false);
        });
}

void TalkViewController::showConversationMenuAndForceHidden(bool forceHidden) {
    const auto& menu = layout_->viewModeratorSelections;
    slidePanel(
        menu, &TalkViewController::conversationMenuBusy_, menu->frame().y() >= 0,
        [this, forceHidden, menu] {
            if (forceHidden) return false;
            const auto& hub = Tovik::getClient();
            const bool conversations = hub->signedIn() && hub->getAhHocConversationsEnabled();
            const auto shown = contact();
            const auto conversation = std::dynamic_pointer_cast<Conversation>(shown);
            const auto user = std::dynamic_pointer_cast<User>(shown);
            std::vector<ModeratorToolsSelectionEntry> rows;
            if (conversations && toolMenu_ == ToolMenuConversationOnline && conversation && conversation->votable()) {
                rows.push_back(
                    {SystemHelper::localize("rate_contact", "%contact%", conversation->lastActiveAuthor().value_or("")),
                     SystemHelper::localize("votes_left", "%count%", std::to_string(conversation->votesLeft())),
                     "vote_arrow.png", "", MenuRowRate});
            }
            if (conversations && toolMenu_ == ToolMenuUserContact) {
                rows.push_back(row(MenuRowAddPeopleOrLeave, "add_people", "add_people_details_user", "plus_lt.png"));
            }
            if (TovikConfig::get()->allowSendLocationMessages() && user && !user->isEcho()) {
                rows.push_back({SystemHelper::localize("send_location"),
                                SystemHelper::localize("send_location_details", "%name%", user->displayName()),
                                "navigationbar__location__glyph-location_reply.png", "", MenuRowSendLocation});
            }
            if (conversations && toolMenu_ == ToolMenuConversationOnline) {
                rows.push_back(row(MenuRowAddPeopleOrLeave, "add_people", "add_people_details", "plus_lt.png"));
                rows.push_back(row(MenuRowRename, "rename_conversation", "rename_conversation_details", "create.png"));
            }
            if (conversations && toolMenu_ == ToolMenuConversationOffline) {
                rows.push_back(row(MenuRowAddPeopleOrLeave, "leave_conversation", "leave_conversation_details",
                                   "history_trash.png"));
            }
            menu->setSelection(-1);
            menu->setArrayRows(std::move(rows));
            menu->setHideDisclosure(true);
            layout_->viewTransparent->addSubview(menu);
            menu->viewDidAppear();
            menu->setVisible(true);
            menu->setAChannel(toolMenu_ == ToolMenuConversationOnline ? shown : nullptr);
            return true;
        },
        [menu] {
            menu->viewWillDisappear();
            menu->setVisible(false);
        });
}

// ---- A chosen row
// ---------------------------------------------------------------------------

void TalkViewController::moderatorToolSelectionView(ModeratorToolSelectionView&,
                                                    const ModeratorToolsSelectionEntry& selected) {
    showSelectionMenuAndForceHidden(true);
    if (talkType_ == kTalkUntrustedUser && kuratedUser_) {
        onSelectionRowForKuratedUser(selected);
        disconnectFromKuratedUser();
    } else if (talkType_ == kTalkModerators || talkType_ == kTalkUntrustedUser) {
        disconnectFromKuratedUser();
    } else if (talkType_ == kTalkStaffUser) {
        const auto channel = std::dynamic_pointer_cast<Channel>(contact());
        const std::string user = kuratedUser_ ? kuratedUser_->name().value_or("") : "";
        const auto& hub = Tovik::getClient();
        if (channel) {
            const bool owner = channel->isMine();
            if (selected.type() == MenuRowRemoveModerator &&
                text::equalsIgnoreCase(selected.title(), SystemHelper::localize("menu_remove_moderator")) &&
                (owner || channel->isAdmin())) {
                hub->removeChannelModerator(nameOf(channel), user);
            } else if (selected.type() == MenuRowRemoveAdmin &&
                       text::equalsIgnoreCase(selected.title(), SystemHelper::localize("menu_remove_admin")) && owner) {
                hub->removeChannelAdmin(nameOf(channel), user);
            }
        }
        disconnectFromKuratedUser();
    }
    onMenuRowForToolMenu(selected);
}

void TalkViewController::onSelectionRowForKuratedUser(const ModeratorToolsSelectionEntry& selected) {
    const auto channel = std::dynamic_pointer_cast<Channel>(contact());
    if (!channel) return;
    const auto& hub = Tovik::getClient();
    const std::string me = hub->username();
    const std::string user = kuratedUser_->name().value_or("");
    const std::string name = nameOf(channel);
    const double now = kit::Clock::now();
    const bool owner = channel->isMine();
    const bool admin = channel->isAdmin();
    switch (selected.type()) {
        case MenuRowTrust: hub->addTrustedUser(name, user); break;
        case MenuRowBlock:
            channel->addBlockedUserEx(BlockedUserEntry::initWithUser(user, me, now));
            hub->blockChannelUser(name, user, releaseTimeFor(selected.duration()), selected.duration());
            break;
        case MenuRowKick:
            if ((owner || channel->isModerator() || admin) && !channel->isUserModerator(user)) {
                hub->kickChannelUser(name, user);
            }
            break;
        case MenuRowMute: muteChannelUser(*hub, *channel, user, selected.duration()); break;
        case MenuRowMakeModerator:
            if (owner || admin) hub->addChannelModerator(name, user);
            break;
        // Only the muted-user record goes: the muted names stay as they are.
        case MenuRowUnmute:
            channel->removeMutedUserEx(user);
            hub->unMuteChannelUser(name, user);
            break;
        case MenuRowMakeAdmin:
            if (owner) hub->addChannelAdmin(name, user);
            break;
        default: break;
    }
}

void TalkViewController::onMenuRowForToolMenu(const ModeratorToolsSelectionEntry& selected) {
    const auto shown = contact();
    if (selected.type() == MenuRowSendLocation) {
        if (Tovik::getClient()->maxOfflineLocationsFor(shown)) {
            TovikAppDelegate::sharedInstance().alertMessage(
                SystemHelper::localize("max_offline_locations_for_contact"));
        } else {
            sendLocation(shown, 0);
        }
        return;
    }
    const std::string name = nameOf(shown);
    auto pushPickList = [this](const std::shared_ptr<CreateConversationViewController>& pick, const char* title) {
        pick->setDelegate(std::static_pointer_cast<CreateConversationViewDelegate>(self()));
        pick->title = SystemHelper::localize(title);
        if (const auto navigation = navigationController()) navigation->pushViewController(pick, true);
    };
    switch (toolMenu_) {
        case ToolMenuUntrustedListener:
        case ToolMenuTrustedListener: showUntrustedMenuAndForceHidden(true); break;
        case ToolMenuUserContact:
            pushPickList(CreateConversationViewController::initWithUsername(name), "create_conversation");
            break;
        case ToolMenuConversationOnline:
            if (selected.type() == MenuRowRename) {
                closeCurrentAlertView();
                currentAlertView_ = kit::ui::AlertView::make(
                    SystemHelper::localize("rename_conversation"),
                    SystemHelper::localize("rename_conversation_details"),
                    std::static_pointer_cast<kit::ui::AlertViewDelegate>(self()),
                    SystemHelper::localize("button_cancel"), {SystemHelper::localize("button_ok")});
                currentAlertView_->setAlertViewStyle(kit::ui::AlertView::Style::PlainTextInput);
                if (const auto field = currentAlertView_->textFieldAtIndex(0)) {
                    if (const auto conversation = std::dynamic_pointer_cast<Conversation>(shown)) {
                        field->text = conversation->conversationName();
                    }
                    field->clearButtonMode = kit::ui::TextField::ClearButtonMode::WhileEditing;
                }
                currentAlertView_->show();
            } else if (selected.type() != MenuRowRate) {
                // The panel votes from a rate row itself.
                pushPickList(CreateConversationViewController::initWithConversationId(name), "add_people");
            }
            break;
        case ToolMenuConversationOffline:
            closeCurrentAlertView();
            currentAlertView_ = kit::ui::AlertView::make(
                SystemHelper::localize("title_leave_conversation"),
                SystemHelper::localize("message_leave_conversation"),
                std::static_pointer_cast<kit::ui::AlertViewDelegate>(self()), SystemHelper::localize("button_no"),
                {SystemHelper::localize("button_yes")});
            currentAlertView_->show();
            break;
        default: break;
    }
}

// ---- Role checks
// ------------------------------------------------------------------------------

void TalkViewController::checkForModeratorsOnKuratChannel() {
    const auto channel = std::dynamic_pointer_cast<Channel>(contact());
    if (!channel) return;
    if (!channel->isKurat() || trustedUser()) {
        showToast(SystemHelper::localize("channel_no_users"));
    } else if (channel->getOnlineModerators().empty()) {
        showToast(SystemHelper::localize("toast_channel_no_moderators", "%channel%", channel->displayName()));
    }
}

void TalkViewController::dropChosenUser() {
    disconnectFromKuratedUser();
    showModeratorToolsAndForceHidden(true);
    showSelectionMenuAndForceHidden(true);
}

void TalkViewController::checkRoleChanged() {
    const auto channel = std::dynamic_pointer_cast<Channel>(contact());
    if (!channel) return dropChosenUser();
    const bool staff = channel->isUserModerator(Tovik::getClient()->username()) || channel->isMine();
    TLOG_VERBOSE("[TS] CheckRoleChanged: Channel - {} toolMenu: {} Mode/Owner: {}", nameOf(channel), toolMenu_,
                 staff ? "Yes" : "No");
    if (toolMenu_ != ToolMenuNone && !staff) return dropChosenUser();
    if (toolMenu_ == ToolMenuUntrustedListener || toolMenu_ == ToolMenuTrustedListener) {
        if (staff || channel->isAdmin()) showUntrustedMenuAndForceHidden(true);
        return;
    }
    if (toolMenu_ != ToolMenuModeratorTools) return;
    const std::string user = kuratedUser_ ? kuratedUser_->name().value_or("") : "";
    const bool untrustedGone =
        talkType_ == kTalkUntrustedUser && (channel->isUserTrusted(user) || channel->isUserBlockedEx(user));
    const bool staffGone = talkType_ == kTalkStaffUser && !channel->isUserModerator(user);
    if (untrustedGone || staffGone) dropChosenUser();
}

}  // namespace tovik
