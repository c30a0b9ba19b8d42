// The channels tab's row actions: connect and disconnect with the password prompt,
// invitation answers, edit mode and deletes, profiles, and the answers of the screens
// opened from here.
#include "app/AnalyticsTrackerImpl.h"
#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ChannelInvitation.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"
#include "kit/ui/NavigationController.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/common/AlertPromptView.h"
#include "ui/common/ChannelPower.h"
#include "ui/talk/TalkViewController.h"

namespace tovik {

namespace {
constexpr int kAnswerAccept = 0;
}  // namespace

std::shared_ptr<ChannelInvitation> ChannelViewController::invitationAt(int64_t row) {
    std::lock_guard<std::recursive_mutex> hold(rows_->monitor);
    if (row < 0 || row >= static_cast<int64_t>(rows_->rows.size())) return nullptr;
    const auto* invitation = std::get_if<std::shared_ptr<ChannelInvitation>>(&rows_->rows[row]);
    return invitation ? *invitation : nullptr;
}

std::shared_ptr<Channel> ChannelViewController::channelAt(int64_t row) {
    std::lock_guard<std::recursive_mutex> hold(rows_->monitor);
    if (row < 0 || row >= static_cast<int64_t>(rows_->rows.size())) return nullptr;
    const auto* contact = std::get_if<std::shared_ptr<Contact>>(&rows_->rows[row]);
    return contact ? std::dynamic_pointer_cast<Channel>(*contact) : nullptr;
}

void ChannelViewController::didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, false);
    if (indexPath.section != 0) return;
    std::lock_guard<std::recursive_mutex> hold(rows_->monitor);
    if (channelAt(indexPath.row)) {
        talkNow(indexPath.row, true);
        return;
    }
    const auto invitation = invitationAt(indexPath.row);
    if (!invitation || !Tovik::getClient()->signedIn() || !navigationController()) return;
    if (invitation->tag() == kInvitationsSummaryTag) {
        openInvitation(indexPath.row);
        return;
    }
    auto chooser = SelectionViewController::init();
    chooser->title = invitation->channelName();
    chooser->selection = -1;
    chooser->delegate = std::static_pointer_cast<SelectionViewDelegate>(self());
    chooser->arraySelections = arrayActions_;
    chooser->arrayImages = arrayActionImages_;
    chooser->identifier = indexPath;
    navigationController()->pushViewController(chooser, true);
}

// The summary row opens the invitation list, a single invitation its channel's profile.
void ChannelViewController::openInvitation(int64_t row) {
    const auto invitation = invitationAt(row);
    if (!invitation || !navigationController()) return;
    if (invitation->tag() == kInvitationsSummaryTag) {
        auto list = std::make_shared<InviteRequestsViewController>();
        list->delegate = std::static_pointer_cast<InviteRequestsDelegate>(self());
        navigationController()->pushViewController(list, true);
        return;
    }
    openChannelProfile(
        ChannelProfileViewController::initWithChannelInvitation(invitation, ChannelProfileViewController::kModeListed));
}

void ChannelViewController::openChannelProfile(std::shared_ptr<ChannelProfileViewController> profile) {
    profile->fromTalkScreen = false;
    profile->slideMenuButtonHidden = true;
    profile->setDelegate(std::static_pointer_cast<ChannelProfileViewControllerDelegate>(self()));
    navigationController()->pushViewController(profile, true);
}

void ChannelViewController::accessoryButtonTappedForRowWithIndexPath(kit::ui::TableView&,
                                                                     kit::ui::IndexPath indexPath) {
    if (indexPath.section != 0 || !Tovik::getClient()->signedIn()) return;
    std::lock_guard<std::recursive_mutex> hold(rows_->monitor);
    openInvitation(indexPath.row);
}

void ChannelViewController::contactRequestCellProfilePressed(ContactRequestTableViewCell&) {
    if (tableInEditingMode || singleCellEdit || !Tovik::getClient()->signedIn()) return;
    std::lock_guard<std::recursive_mutex> hold(rows_->monitor);
    openInvitation(0);
}

void ChannelViewController::channelCellProfilePressed(ChannelTableViewCell& cell) {
    if (tableInEditingMode || !navigationController()) return;
    const std::string name = cell.contactName();
    if (name.empty()) return;
    std::lock_guard<std::recursive_mutex> hold(rows_->monitor);
    const auto channel = channelAt(indexOfContact(name));
    if (!channel) {
        TLOG_INFO("[CHVC] contactCellProfilePressed: Channel [{}] not found in list", name);
        return;
    }
    openChannelProfile(
        ChannelProfileViewController::initWithChannel(channel, ChannelProfileViewController::kModeListed));
}

void ChannelViewController::channelCellConnectPressed(ChannelTableViewCell& cell) {
    handleConnectDisconnectButton(cell.contactName());
}

void ChannelViewController::channelMeshCellConnectPressed(ChannelMeshTableViewCell& cell) {
    handleConnectDisconnectButton(cell.contactName());
}

void ChannelViewController::handleConnectDisconnectButton(const std::string& name) {
    if (tableInEditingMode) return;
    {
        std::lock_guard<std::recursive_mutex> hold(rows_->monitor);
        if (!name.empty()) {
            const auto channel = channelAt(indexOfContact(name));
            if (!channel) {
                TLOG_INFO("[CHVC] contactCellConnectPressed: Channel [{}] not found in list", name);
            } else if (Tovik::getClient()->signedIn()) {
                const bool connect = !channel->isOnline();
                channelAction_ = ChannelItem::initWithChannel(channel, connect);
                connectDisconnectChannel(connect);
            }
        }
    }
    reloadData();
}

void ChannelViewController::connectDisconnectChannel(bool connect) {
    if (!channelAction_ || !channelAction_->channel) {
        TLOG_ERROR("[CHVC] connectDisconnectChannel: channelAction is nill");
        return;
    }
    if (!switchChannelPower(*channelAction_->channel, connect, false)) getPasswordForChannel();
}

void ChannelViewController::getPasswordForChannel() {
    if (!visible() || alertPrompt_) return;
    if (const auto navigation = navigationController();
        navigation && std::dynamic_pointer_cast<TalkViewController>(navigation->topViewController()))
        return;
    alertPrompt_ = AlertPromptView::showChannelPassword(std::static_pointer_cast<kit::ui::AlertViewDelegate>(self()));
}

void ChannelViewController::clickedButtonAtIndex(kit::ui::AlertView& alert, int index) {
    if (auto* prompt = dynamic_cast<AlertPromptView*>(&alert); prompt && prompt == alertPrompt_.get())
        alertFinished(index, *prompt);
}

void ChannelViewController::didDismissWithButtonIndex(kit::ui::AlertView& alert, int index) {
    auto* prompt = dynamic_cast<AlertPromptView*>(&alert);
    if (prompt && prompt->dismissed && prompt == alertPrompt_.get()) alertFinished(index, *prompt);
}

void ChannelViewController::alertFinished(int buttonIndex, AlertPromptView& prompt) {
    const auto keep = alertPrompt_;  // the prompt lives until this answer is done
    prompt.delegate.reset();
    alertPrompt_.reset();
    if (buttonIndex == prompt.cancelButtonIndex || !channelAction_ || !channelAction_->channel) {
        channelAction_.reset();
        reloadData();
        return;
    }
    Tovik::getClient()->connectChannel(channelAction_->channel->name().value_or(""), prompt.enteredText(), false);
    std::weak_ptr<ChannelViewController> weak = self();
    kit::DispatchQueue::main()->after(kPasswordRetrySeconds, [weak] {
        if (auto screen = weak.lock()) screen->connectDisconnectChannel(true);
    });
}

void ChannelViewController::respondToInviteRequest(bool decline, const std::shared_ptr<ChannelInvitation>& invitation) {
    if (!invitation) return;
    const std::string name = invitation->channelName();
    if (!decline) {
        channelInviteAdd_ = invitation;
        const auto hash = invitation->passwordHash();
        if (!hash || hash->empty()) {
            Tovik::getClient()->addChannel(name);
        } else {
            Tovik::getClient()->addChannel(name, hash);
        }
    }
    removeChannelInvite(invitation);
    auto& analytics = AnalyticsTrackerImpl::get();
    analytics.trackEvent("usage", decline ? "ch_inv_decl" : "ch_inv_acpt", name, 0);
    analytics.dispatch();
}

void ChannelViewController::removeChannelInvite(const std::shared_ptr<ChannelInvitation>& invitation) {
    Tovik::getClient()->removeChannelInvite(invitation);
}

void ChannelViewController::selectionViewController(SelectionViewController&, int statusSelection) {
    std::lock_guard<std::recursive_mutex> hold(rows_->monitor);
    if (rows_->rows.empty()) return;
    const auto navigation = navigationController();
    const auto invitation = invitationAt(0);
    if (!invitation) {
        if (navigation) navigation->popViewControllerAnimated(true);
        return;
    }
    const bool decline = statusSelection != kAnswerAccept;
    if (navigation) navigation->popViewControllerAnimated(decline);
    respondToInviteRequest(decline, invitation);
    updateContactList();
    reloadData();
}

void ChannelViewController::removeContactRequests() {
    std::lock_guard<std::recursive_mutex> hold(rows_->monitor);
    const auto invitation = invitationAt(0);
    if (invitation && invitation->tag() == kInvitationsSummaryTag) rows_->rows.erase(rows_->rows.begin());
}

void ChannelViewController::editButtonPressed() {
    if (!tableInEditingMode) {
        setRightButton("button_done", kit::ui::BarButtonItem::Style::Done, &ChannelViewController::editButtonPressed);
        removeContactRequests();
        reloadData();
        tableInEditingMode = true;
        myTableView_->setEditing(true, true);
        return;
    }
    setRightButton("button_edit", kit::ui::BarButtonItem::Style::Plain, &ChannelViewController::editButtonPressed);
    tableInEditingMode = false;
    singleCellEdit = false;
    myTableView_->setEditing(false, true);
    updateContactList();
}

void ChannelViewController::stopEditing() {
    if (!myTableView_ || !myTableView_->isEditing()) return;
    myTableView_->setEditing(false, false);
    tableInEditingMode = false;
}

bool ChannelViewController::canEditRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) {
    std::lock_guard<std::recursive_mutex> hold(rows_->monitor);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(rows_->rows.size())) return false;
    const auto invitation = invitationAt(indexPath.row);
    if (indexPath.row == 0 && invitation && invitation->tag() == kInvitationsSummaryTag) return false;
    return TovikConfig::get()->allowAddDeleteChannels() && !Version::isMesh() && Tovik::getClient()->signedIn();
}

kit::ui::CellEditingStyle ChannelViewController::editingStyleForRowAtIndexPath(kit::ui::TableView&,
                                                                               kit::ui::IndexPath indexPath) {
    if (Version::isMesh()) return kit::ui::CellEditingStyle::None;
    std::lock_guard<std::recursive_mutex> hold(rows_->monitor);
    if (tableInEditingMode && indexPath.row == lastIndex()) return kit::ui::CellEditingStyle::Delete;
    const auto channel = channelAt(indexPath.row);
    return channel && channel->pendingCommand() ? kit::ui::CellEditingStyle::None : kit::ui::CellEditingStyle::Delete;
}

bool ChannelViewController::shouldIndentWhileEditingRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) {
    std::lock_guard<std::recursive_mutex> hold(rows_->monitor);
    return indexPath.row != lastIndex();
}

void ChannelViewController::willBeginEditingRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) {
    singleCellEdit = true;
}

void ChannelViewController::didEndEditingRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath) {
    singleCellEdit = false;
    if (!tableInEditingMode) table.setEditing(false, false);
}

void ChannelViewController::commitEditingStyle(kit::ui::TableView& table, kit::ui::CellEditingStyle style,
                                               kit::ui::IndexPath indexPath) {
    std::lock_guard<std::recursive_mutex> hold(rows_->monitor);
    const auto count = static_cast<int64_t>(rows_->rows.size());
    if (style != kit::ui::CellEditingStyle::Delete || indexPath.section != 0 || indexPath.row < 0 ||
        indexPath.row >= count)
        return;
    TLOG_INFO("[CHVC]: commitEditingStyle row: {} array count: {}", indexPath.row, count);
    const auto channel = channelAt(indexPath.row);
    const auto invitation = invitationAt(indexPath.row);
    rows_->rows.erase(rows_->rows.begin() + indexPath.row);
    table.deleteRowsAtIndexPaths({indexPath});
    if (channel) {
        TLOG_INFO("[CHVC] Removing row: {} array count: {}", indexPath.row, count);
        Tovik::getClient()->removeContact(channel, false);
    } else if (invitation) {
        respondToInviteRequest(true, invitation);
    }
    table.reloadData();
    if (rows_->rows.empty()) {
        table.setEditing(false, false);
        tableInEditingMode = false;
        setNavigationButtons();
    }
}

void ChannelViewController::onFindCreateButton() {
    if (!Tovik::getClient()->signedIn() || !navigationController()) return;
    auto chooser = std::make_shared<SelectChannelViewController>();
    chooser->delegate = std::static_pointer_cast<SelectChannelViewDelegate>(self());
    chooser->title = SystemHelper::localize("button_add_channel");
    navigationController()->pushViewController(chooser, true);
}

void ChannelViewController::selectChannelViewController(SelectChannelViewController&, const std::string& name,
                                                        bool isUser) {
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(false);
    if (!isUser) {
        talkToTrendingChannel(name);
        return;
    }
    if (const auto user = Tovik::getContactList()->getUser(name)) talkToContact(user, true);
}

void ChannelViewController::talkToTrendingChannel(const std::string& name) {
    reloadData();
    if (const auto channel = Tovik::getContactList()->getChannel(name)) talkToContact(channel, true);
}

void ChannelViewController::inviteRequestsViewController(InviteRequestsViewController&) {
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void ChannelViewController::channelProfileViewController(ChannelProfileViewController& screen, int) {
    const auto navigation = navigationController();
    if (!navigation) return;
    if (const auto invitation = screen.invitation()) {
        if (const auto channel = Tovik::getContactList()->getChannel(invitation->channelName())) {
            navigation->popViewControllerAnimated(false);
            talkToContact(channel, true);
            return;
        }
        navigation->popViewControllerAnimated(true);
        reloadData();
        return;
    }
    navigation->setNavigationBarHidden(false, false);
    navigation->popViewControllerAnimated(true);
    reloadData();
}

void ChannelViewController::channelUsersViewController(ChannelUsersViewController&, const std::shared_ptr<Contact>&,
                                                       int, bool) {
    const auto navigation = navigationController();
    if (!navigation) return;
    navigation->setNavigationBarHidden(false, false);
    navigation->popViewControllerAnimated(true);
}

}  // namespace tovik
