#pragma once

#include <memory>

#include "contacts/User.h"
#include "hub/Tovik.h"
#include "voice/MessageOutContext.h"

namespace tovik::test {

// An outgoing message in the state the engine's readers tell apart: none, still
// connecting, or recording and sending to bob.
inline std::shared_ptr<MessageOutContext> outgoingContext(bool connecting, bool sending) {
    if (!connecting && !sending) return nullptr;
    auto context = MessageOutContext::initWithClient(Tovik::getClient());
    if (connecting) return context;
    context->configureOffline(User::initWithName("bob"), nullptr);
    context->onAlertCompleted();
    return context;
}

}  // namespace tovik::test
