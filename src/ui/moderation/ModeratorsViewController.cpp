/*
 * Fills in the moderator-specific parts of a shared staff list screen: a constant set of labels, a
 * path and a removal call go to the base constructor, and overrides load and show the names.
 * fetch() only sends the request; the rows are shown once the matching event reaches onOwnEvent().
 */
#include "ui/moderation/ModeratorsViewController.h"

#include "contacts/Channel.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"

namespace tovik {

namespace {

const StaffListFamily kModerators{
    "menu_moderators",
    "moderators_empty",
    "label_set_moderators",
    EVENT_MODERATOR_REMOVED,
    24,
    "/Talk/{}/ChannelUsers/Moderators",
    "ModeratorView - Removed moderator not in our list?",
    [](const std::string& channel, const std::string& user) {
        Tovik::getClient()->removeChannelModerator(channel, user);
    },
};

}  // namespace

std::shared_ptr<ModeratorsViewController> ModeratorsViewController::initWithChannel(std::shared_ptr<Channel> channel) {
    return std::make_shared<ModeratorsViewController>(std::move(channel));
}

ModeratorsViewController::ModeratorsViewController(std::shared_ptr<Channel> channel)
    : ChannelStaffListViewController(std::move(channel), kModerators) {}

void ModeratorsViewController::fetch() {
    showActivityView(SystemHelper::localize("label_get_moderators"));
    // A null channel or one without a name still sends the request, with an empty name.
    Tovik::getClient()->getChannelAdminDetails(channel_ ? channel_->name().value_or("") : "");
}

void ModeratorsViewController::onOwnEvent(const std::shared_ptr<const Event>& event) {
    if (event->type() != EVENT_CHANNEL_ADMIN_DETAILS_RECEIVED) return;
    hideActivityView();
    // The names come from the channel object, not from the event; a null channel shows an empty
    // list.
    showRankList(channel_ ? channel_->getModerators() : std::vector<std::string>());
}

void ModeratorsViewController::tellDelegate() {
    if (const auto opener = delegate.lock()) opener->moderatorsViewController(*this);
}

}  // namespace tovik
