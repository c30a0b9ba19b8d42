// Feeds arbitrary bytes to the push listener as a datagram: only an object with
// exactly the listener's token and an object payload is taken, and the payload
// taken goes back out in a datagram that yields the same payload again.
#include "FuzzSupport.h"

#include "kit/push/LoopbackPush.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
const std::string kToken(64, 'a');
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tovik::fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using tovik::kit::push::LoopbackPush;
    const auto payload = LoopbackPush::payloadOf(tovik::fuzz::bytesOf(data, size), kToken);
    if (!payload) return 0;
    tovik::fuzz::require(payload->is_object());
    const auto again = LoopbackPush::payloadOf(LoopbackPush::datagram(kToken, *payload), kToken);
    tovik::fuzz::require(again && *again == *payload);
    tovik::fuzz::require(!LoopbackPush::payloadOf(LoopbackPush::datagram(std::string(64, 'b'), *payload), kToken));
    return 0;
}
