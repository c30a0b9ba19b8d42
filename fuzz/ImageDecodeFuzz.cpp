// Feeds arbitrary bytes as a downloaded picture (PNG or JPEG, told apart by their
// signature, with a JPEG's EXIF orientation; a JPEG past the size bound at a reduced
// scale): it decodes to a bitmap within the size bound, whose pixels can be read,
// which encodes again to a picture of the same size, and which turns upright; or to
// nothing, with a failure whose refusal as too large names a size past the bound.
#include "FuzzSupport.h"

#include "foundation/SystemHelper.h"
#include "kit/graphics/Image.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace tovik;

// Re-encoding is checked on small bitmaps only, to keep the runs quick.
constexpr int kMaxCheckedPixels = 256 * 256;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kit::Image::DecodeFailure failure;
    const auto image = kit::Image::decode(fuzz::bytesOf(data, size), 1.0, &failure);
    if (!image) {
        const bool withinBounds = failure.width <= kit::Image::kMaxSide && failure.height <= kit::Image::kMaxSide &&
                                  failure.width * failure.height <= kit::Image::kMaxPixels;
        fuzz::require(!failure.tooLarge || (failure.width > 0 && failure.height > 0 && !withinBounds));
        fuzz::require(!failure.text().empty());
        return 0;
    }
    const int width = image->pixelWidth();
    const int height = image->pixelHeight();
    fuzz::require(width > 0 && height > 0 && width <= kit::Image::kMaxSide && height <= kit::Image::kMaxSide &&
                  int64_t(width) * height <= kit::Image::kMaxPixels);
    for (int x : {0, width - 1, width}) {
        for (int y : {0, height - 1, height}) image->pixelAt(x, y);
    }
    if (width * height > kMaxCheckedPixels) return 0;
    const auto again = kit::Image::decode(image->pngData());
    fuzz::require(again && again->pixelWidth() == width && again->pixelHeight() == height);
    SystemHelper::straightenImage(image);
    return 0;
}
