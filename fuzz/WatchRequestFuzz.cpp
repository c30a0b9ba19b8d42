// Feeds arbitrary bytes to the watch link as a request: only a CBOR dictionary is
// taken; it encodes back to a dictionary that decodes to the same encoding, and every
// archived value inside it unarchives (or not) without harm.
#include "FuzzSupport.h"

#include "kit/watch/WatchSession.h"

#include <cstddef>
#include <cstdint>

namespace {

using tovik::kit::WatchSession;

void unarchiveAll(const nlohmann::json& value, int depth) {
    if (depth > 8) return;
    if (value.is_binary()) {
        if (const auto inner = WatchSession::unarchive(value)) {
            // Compared as encodings: a NaN inside equals nothing, not even itself.
            const auto again = WatchSession::unarchive(WatchSession::archive(*inner));
            tovik::fuzz::require(again && nlohmann::json::to_cbor(*again) == nlohmann::json::to_cbor(*inner));
            unarchiveAll(*inner, depth + 1);
        }
        return;
    }
    if (value.is_structured()) {
        for (const auto& element : value) unarchiveAll(element, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tovik::fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto request = WatchSession::decode(tovik::fuzz::bytesOf(data, size));
    if (!request) return 0;
    tovik::fuzz::require(request->is_object());
    const auto encoded = WatchSession::encode(*request);
    const auto again = WatchSession::decode(encoded);
    tovik::fuzz::require(again && WatchSession::encode(*again) == encoded);
    unarchiveAll(*request, 0);
    return 0;
}
