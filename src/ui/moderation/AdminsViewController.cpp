/*
 * Turns the shared staff list into the admin list: kAdmins holds its texts, event code and removal
 * call, while the overrides request the details, show them and notify the opener.
 */
#include "ui/moderation/AdminsViewController.h"

#include "contacts/Channel.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"

namespace tovik {

namespace {

const StaffListFamily kAdmins{
    "menu_admins",
    "admins_empty",
    "label_set_admins",
    EVENT_ADMIN_REMOVED,
    74,
    "/Talk/{}/ChannelUsers/Admins",
    "AdminView - Removed admin not in our list?",
    [](const std::string& channel, const std::string& user) { Tovik::getClient()->removeChannelAdmin(channel, user); },
};

}  // namespace

std::shared_ptr<AdminsViewController> AdminsViewController::initWithChannel(std::shared_ptr<Channel> channel) {
    return std::make_shared<AdminsViewController>(std::move(channel));
}

AdminsViewController::AdminsViewController(std::shared_ptr<Channel> channel)
    : ChannelStaffListViewController(std::move(channel), kAdmins) {}

void AdminsViewController::fetch() {
    showActivityView(SystemHelper::localize("label_get_admins"));
    // A null or unnamed channel is sent as an empty name.
    Tovik::getClient()->getChannelAdminDetails(channel_ ? channel_->name().value_or("") : "");
}

// The event only signals arrival: the names are read from channel_, and without a channel the list
// is empty.
void AdminsViewController::onOwnEvent(const std::shared_ptr<const Event>& event) {
    if (event->type() != EVENT_CHANNEL_ADMIN_DETAILS_RECEIVED) return;
    hideActivityView();
    showRankList(channel_ ? channel_->getAdmins() : std::vector<std::string>());
}

void AdminsViewController::tellDelegate() {
    // lock keeps the opener alive during the call, or skips it if gone.
    if (const auto opener = delegate.lock()) opener->adminsViewController(*this);
}

}  // namespace tovik
