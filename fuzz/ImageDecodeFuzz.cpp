// Feeds arbitrary bytes to the picture decoder (PNG, JPEG and a JPEG's EXIF
// orientation), as a downloaded or received picture arrives, and turns what decodes
// upright, which reads every stored pixel.
#include "foundation/SystemHelper.h"
#include "kit/graphics/Image.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using tovik::kit::Image;
    std::shared_ptr<const Image> image = Image::decode(std::vector<uint8_t>(data, data + size));
    // Small pictures only: a large valid one would only spend time drawing.
    if (image && image->pixelWidth() * image->pixelHeight() <= 256 * 256) tovik::SystemHelper::straightenImage(image);
    return 0;
}
