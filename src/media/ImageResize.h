#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"

namespace tovik {

// The scaling a picture goes through before it is sent: the message picture, its
// thumbnail, the JPEG under a byte limit, and the square crops and plain resizes of
// the profile and group pictures. Each answers a new upright picture (or bytes) and
// leaves its argument alone; sizes are in points. Any thread; the work runs on the
// caller's.
class ImageResize {
public:
    // The JPEG qualities tried, best first: 0.95 down in steps of 0.1 while above 0,
    // as libturbojpeg's 1 to 100 scale takes them.
    static const std::vector<int>& jpegQualities();
    // Each round that even the lowest quality misses the limit shrinks the picture
    // by at least this factor, so the limit is reached in a few rounds.
    static constexpr double kShrinkFactor = 0.75;

    // The picture redrawn with its longer side at most maxSide (height when square),
    // each side truncated to whole points; redrawn also when it already fits.
    static std::shared_ptr<const kit::Image> scaleImageWithSize(const std::shared_ptr<const kit::Image>& image,
                                                                int64_t maxSide);
    // The shorter side brought to `side`; a picture whose longer side would then
    // exceed twice `side` is scaled so that its longer side is `side` instead.
    static std::shared_ptr<const kit::Image> scaleThumbnailImageWithSize(
        const std::shared_ptr<const kit::Image>& image, int64_t side);
    // JPEG bytes shorter than maxSize: the first quality that fits, else the picture
    // scaled down at the lowest quality until it fits. Empty only when the picture
    // cannot be encoded at all.
    static std::vector<uint8_t> JPEGImageOfMaxSize(const std::shared_ptr<const kit::Image>& image, int64_t maxSize);
    // The side x side square from the middle of the picture resized to fill it.
    static std::shared_ptr<const kit::Image> cropImage(const std::shared_ptr<const kit::Image>& image, int64_t side);
    // The part inside the rectangle (points, multiplied by the scale above 1).
    static std::shared_ptr<const kit::Image> crop(const std::shared_ptr<const kit::Image>& image, kit::Rect rect);
    // The picture drawn into the whole of the size at the screen's scale.
    static std::shared_ptr<const kit::Image> resizeImage(const std::shared_ptr<const kit::Image>& image,
                                                         kit::Size size);

    ImageResize() = delete;
};

}  // namespace tovik
