#include "control/ControlSessionOps.h"

#include "foundation/StringHelper.h"
#include "hub/TovikClient.h"
#include "hub/events/NotificationEvents.h"

namespace tovik {

void addAcceptOp(ControlLineReader& reader, const std::shared_ptr<TovikClient>& hub) {
    reader.addOp("accept", signedInOnly(hub, [hub](const nlohmann::json& request,
                                                   const std::shared_ptr<ControlReply>& reply) {
        const auto name = ControlLineReader::text(request, "username");
        if (!name || name->empty()) return reply->fail("\"username\" must be a text, not empty");
        for (const auto& notification : hub->getNotifications()) {
            const auto contactRequest = std::dynamic_pointer_cast<ContactRequestNotificationEvent>(notification);
            if (!contactRequest || !StringHelper::safeCompareIgnoreCase(contactRequest->contactName(), *name))
                continue;
            hub->forgetNotification(notification);
            hub->addContact(contactRequest->contactName(), true);
            return reply->succeed();
        }
        reply->fail("no contact request from that user waits");
    }));
}

}  // namespace tovik
