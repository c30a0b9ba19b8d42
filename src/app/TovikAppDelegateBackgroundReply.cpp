/*
 * Sends a command reply through the hub from a high-priority global queue, so the caller returns
 * at once; if there is no client by then, the reply is dropped.
 */
#include "app/TovikAppDelegate.h"

#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/dispatch/DispatchQueue.h"
#include "transport/TovikConnection.h"

namespace tovik {

void TovikAppDelegate::backgroundReplyWithCommand(const std::string& reply,
                                                  const std::shared_ptr<TovikConnection>& connection) {
    kit::DispatchQueue::global(kit::DispatchQueue::Priority::High)->async([reply, connection] {
        if (const auto hub = Tovik::getClient()) hub->replyWithCommand(reply, connection);
    });
}

}  // namespace tovik
