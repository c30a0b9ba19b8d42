#pragma once

#include "requests/Context.h"
#include "requests/NetworkDialogue.h"

namespace tovik::testing {

// Whether each context of the request waits for its reply or has ended (so has none
// left to wait for). A reply's deadline counts from the send's confirmation, which
// the request takes on its own thread after the peer has the packet: a test moves
// manual time towards a deadline only once this holds, or the deadline moves with it.
inline bool everyContextReadingOrDone(const NetworkDialogue& request) {
    const auto contexts = request.contexts();
    if (!contexts) return true;
    for (const auto& context : contexts->queue())
        if (context && !context->reading() && !context->error() && !context->finished()) return false;
    return true;
}

}  // namespace tovik::testing
