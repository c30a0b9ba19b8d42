// The accessor's badges, channel switch and busy-state clearing.
#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "foundation/Version.h"
#include "hub/PendingBadgeScreen.h"
#include "hub/Tovik.h"
#include "kit/ui/IconBadge.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"

#include <fmt/format.h>

namespace tovik {

namespace {
constexpr int kStatusAvailable = 1;
constexpr int kStatusBusy = 2;
}  // namespace

void Tovik::setAppBadge() { setAppBadge(false); }

// The comparison comes before the force check, so an unchanged count leaves the icon alone even
// when forced. With 2 requests, 1 invitation and 4 pending messages the count is 7; if the icon
// shows 3 and the hub is in the foreground, false changes nothing and true writes 7.
void Tovik::setAppBadge(bool force) {
    const auto& client = getClient();
    const int64_t count =
        getContactRequestCount() + getChannelInviteCount() + client->getContactList()->getPendingMessagesCount();
    if (count == kit::ui::IconBadge::number()) return;
    if (!force && !client->background()) return;
    kit::ui::IconBadge::setNumber(static_cast<int>(count));
}

// Pending messages are left out and the background state is not consulted: with 2 requests, 1
// invitation and 4 messages this writes 3, in the foreground too.
void Tovik::setAppBadgeChannelAndContactRequests() {
    const int64_t count = getContactRequestCount() + getChannelInviteCount();
    if (count != kit::ui::IconBadge::number()) kit::ui::IconBadge::setNumber(static_cast<int>(count));
}

void Tovik::setHistoryBadge(const std::shared_ptr<Contact>& contact,
                            const std::shared_ptr<kit::ui::TabBarController>& tabBar) {
    getClient();
    std::optional<std::string> badge;
    // Without a contact, or with a count of 0, the badge keeps no value, and the loop below
    // assigns that as well, so an old number does not stay on the tab.
    if (contact && contact->getPendingMessagesCount() >= 1) badge = fmt::format("{}", contact->getPendingMessagesCount());
    if (tabBar) {
        bool found = false;
        for (const auto& tab : tabBar->viewControllers()) {
            const auto navigation = std::dynamic_pointer_cast<kit::ui::NavigationController>(tab);
            if (!navigation) continue;
            for (const auto& screen : navigation->viewControllers()) {
                if (!std::dynamic_pointer_cast<PendingBadgeScreen>(screen)) continue;
                screen->tabBarItem()->badgeValue = badge;
                found = true;
                break;
            }
            // The inner break leaves just this tab's screens; the flag ends the walk over the tabs
            // too, so at most one tab is changed.
            if (found) break;
        }
    }
    setAppBadge();
}

void Tovik::connectDisconnectChannel(const std::string& channelName, bool connect) {
    const auto contacts = getContactList();
    if (Version::isMesh()) {
        // The name joins its new set before it leaves the old one, so a reader between the two
        // calls may find it in both.
        if (connect) {
            contacts->addMeshConnectedChannel(channelName);
            contacts->removeMeshDisconnectedChannel(channelName);
        } else {
            contacts->addMeshDisconnectedChannel(channelName);
            contacts->removeMeshConnectedChannel(channelName);
        }
        return;
    }
    auto channel = contacts->getChannel(channelName);
    if (!channel) channel = contacts->getTrendingChannel(channelName);
    if (channel) channel->setIsEnabled(connect);
}

void Tovik::clearBusyState() {
    const auto& client = getClient();
    // Away (3) and the other presences are kept; just busy gives way.
    if (client->getOnlineStatus() == kStatusBusy && client->signedIn() && TovikConfig::get()->getClearBusyOnPttPress())
        client->setOnlineStatus(kStatusAvailable);
}

}  // namespace tovik
