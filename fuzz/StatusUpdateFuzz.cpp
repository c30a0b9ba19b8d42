// Feeds arbitrary bytes as the body of a "status_update" to the reader that
// checks every value before the hub changes anything.
#include "FuzzSupport.h"

#include "foundation/JsonHelper.h"
#include "operations/StatusUpdate.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tovik::fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto body = tovik::JsonHelper::JSONValue(tovik::fuzz::bytesOf(data, size));
    if (body) tovik::StatusUpdate::read(*body);
    return 0;
}
