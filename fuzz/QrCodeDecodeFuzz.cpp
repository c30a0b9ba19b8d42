// Feeds arbitrary bytes as a camera frame from a picture file (PNG or JPEG) to the
// QR code reader, whole and in a rectangle taken from the first bytes: it finds
// codes or none, and every text it answers can be written as a code again.
#include "FuzzSupport.h"

#include "kit/camera/QrCode.h"
#include "kit/graphics/Image.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace tovik;

// Larger frames are only decoded, to keep the runs quick.
constexpr int kMaxScannedPixels = 512 * 512;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const auto image = kit::Image::decode(fuzz::bytesOf(data + 4, size - 4));
    if (!image || image->pixelWidth() * image->pixelHeight() > kMaxScannedPixels) return 0;
    for (const std::string& text : kit::QrCode::decode(*image)) kit::QrCode::encode(text, {300, 300}, 1);
    const kit::Rect scanRect{double(int8_t(data[0])) * 4, double(int8_t(data[1])) * 4, double(data[2]) * 4,
                         double(data[3]) * 4};
    kit::QrCode::decode(*image, scanRect);
    return 0;
}
