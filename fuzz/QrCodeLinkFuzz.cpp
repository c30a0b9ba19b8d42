// Feeds arbitrary bytes as the text of a scanned QR code to the link reading: a
// name it answers is never empty nor longer than the limit.
#include "FuzzSupport.h"

#include "foundation/Text.h"
#include "ui/channels/QrCodeLink.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tovik::fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto name = tovik::QrCodeLink::getName(text);
    if (name && (name->empty() || tovik::text::utf16Length(*name) > tovik::QrCodeLink::kMaxNameLength)) std::abort();
    tovik::QrCodeLink::contactTypeOf(text, 0);
    return 0;
}
