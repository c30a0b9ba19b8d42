#include "control/ControlSessionOps.h"

#include "contacts/ChannelInvitation.h"
#include "contacts/ContactList.h"
#include "foundation/StringHelper.h"
#include "hub/TovikClient.h"
#include "hub/events/NotificationEvents.h"

namespace tovik {

namespace {

void acceptContactRequest(TovikClient& hub, const std::string& name, const std::shared_ptr<ControlReply>& reply) {
    for (const auto& notification : hub.getNotifications()) {
        const auto contactRequest = std::dynamic_pointer_cast<ContactRequestNotificationEvent>(notification);
        if (!contactRequest || !StringHelper::safeCompareIgnoreCase(contactRequest->contactName(), name)) continue;
        hub.forgetNotification(notification);
        hub.addContact(contactRequest->contactName(), true);
        return reply->succeed();
    }
    reply->fail("no contact request from that user waits");
}

// As the invitations screen accepts one: the channel goes on the list with the
// invitation's hash, so that a protected channel can be joined, and the invitation
// is gone.
void acceptChannelInvitation(TovikClient& hub, const std::string& channel, const std::shared_ptr<ControlReply>& reply) {
    const auto list = hub.getContactList();
    const auto invitations = list ? list->getIncomingChannelInvites() : nullptr;
    if (invitations) {
        for (const auto& invitation : invitations->getArray()) {
            if (!StringHelper::safeCompareIgnoreCase(invitation->channelName(), channel)) continue;
            const auto hash = invitation->passwordHash();
            if (hash && !hash->empty()) {
                hub.addChannel(invitation->channelName(), hash);
            } else {
                hub.addChannel(invitation->channelName());
            }
            hub.removeChannelInvite(invitation);
            return reply->succeed();
        }
    }
    reply->fail("no invitation to that channel waits");
}

}  // namespace

void addAcceptOp(ControlLineReader& reader, const std::shared_ptr<TovikClient>& hub) {
    reader.addOp("accept", signedInOnly(hub, [hub](const nlohmann::json& request,
                                                   const std::shared_ptr<ControlReply>& reply) {
        const auto name = ControlLineReader::text(request, "username");
        const auto channel = ControlLineReader::text(request, "channel");
        if (name && channel) return reply->fail("give either \"username\" or \"channel\"");
        if (channel) {
            if (channel->empty()) return reply->fail("\"channel\" must be a text, not empty");
            return acceptChannelInvitation(*hub, *channel, reply);
        }
        if (!name || name->empty()) return reply->fail("\"username\" must be a text, not empty");
        acceptContactRequest(*hub, *name, reply);
    }));
}

}  // namespace tovik
