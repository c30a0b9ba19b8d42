/*
 * Works out a message's size and length from its packet list at each call, so neither can go stale
 * as packets arrive.
 */
#include "voice/MessageContext.h"

#include "foundation/TimeHelper.h"

namespace tovik {

MessageContext::MessageContext() : time_(TimeHelper::getServerSystemTime()) {}

int64_t MessageContext::getDataSize() const {
    // The local pointer keeps the list alive if another thread replaces it meanwhile.
    const auto data = audioData();
    return data ? data->size() : 0;
}

int32_t MessageContext::getDuration() const { return packetDuration() * static_cast<int32_t>(getDataSize()); }

bool MessageContext::hasData() const { return getDataSize() > 0; }

}  // namespace tovik
