/*
 * Scales, crops and encodes pictures without changing the one passed in. The two scaling methods
 * work out a factor from the size as seen upright and leave the drawing to one shared helper,
 * which turns and shrinks in a single pass. The JPEG method first lowers the quality and only then
 * the size, using that same helper. No state is shared except the list of qualities, which is
 * built once.
 */
#include "media/ImageResize.h"

#include <algorithm>
#include <cmath>

#include "foundation/SystemHelper.h"
#include "kit/graphics/AffineTransform.h"
#include "kit/graphics/ImageContext.h"
#include "kit/log/Log.h"

namespace tovik {

namespace {

// The picture's size as a person sees it, turned upright.
kit::Size uprightSize(const kit::Image& image) {
    // A picture stored as 4000x3000 with a quarter-turn orientation is seen as 3000x4000, and the
    // factors must be worked out from the latter.
    const kit::Size stored = image.size();
    return kit::Image::swapsSides(image.orientation()) ? kit::Size{stored.height, stored.width} : stored;
}

// Redraws the picture upright at whole-point sides of at least one, turning and
// scaling it in the one drawing: a camera's photo turned upright first would cost a
// second bitmap of its full size.
std::shared_ptr<const kit::Image> redraw(const std::shared_ptr<const kit::Image>& image, double width,
                                         double height) {
    // Truncation could give a side of 0 for a very narrow picture: 0.64 becomes 0 and is raised to
    // 1.
    const kit::Size size{std::max(1.0, std::trunc(width)), std::max(1.0, std::trunc(height))};
    // Nothing has to be turned here, so a plain resize is enough. Both branches keep the picture's
    // own scale.
    if (image->orientation() == kit::Image::Orientation::Upright) return image->resized(size, image->scale());
    const kit::Size upright = uprightSize(*image);
    kit::ImageContext context(size, false, image->scale());
    // Each axis gets its own factor from the truncated size, so the drawing fills the bitmap even
    // where truncation changed the proportions slightly.
    context.concatTransform(kit::AffineTransform::scale(size.width / upright.width, size.height / upright.height));
    context.concatTransform(SystemHelper::orientationTransformForImage(*image, upright));
    // The rectangle has the stored size, not the upright one, because the transform above does the
    // turning.
    context.drawImage(*image, kit::Rect({0, 0}, image->size()));
    return context.image();
}

}  // namespace

const std::vector<int>& ImageResize::jpegQualities() {
    // Built on first use, which C++ makes thread-safe. The steps are 95, 85 and so on down to 5;
    // the next one would fall below 0 and ends the loop.
    static const std::vector<int> qualities = [] {
        std::vector<int> steps;
        // Single-precision steps as the quality is lowered, rounded to the library's scale.
        for (float quality = 0.95f; quality > 0; quality -= 0.1f) steps.push_back(int(std::lround(quality * 100)));
        return steps;
    }();
    return qualities;
}

// The factor never exceeds 1, so small pictures are not enlarged. With maxSide 640, a 1920x2560
// picture gets the factor 0.25 and becomes 480x640.
std::shared_ptr<const kit::Image> ImageResize::scaleImageWithSize(const std::shared_ptr<const kit::Image>& image,
                                                                  int64_t maxSide) {
    if (!image) return nullptr;
    const kit::Size size = uprightSize(*image);
    const double longer = size.width > size.height ? size.width : size.height;
    const double factor = double(maxSide) < longer ? double(maxSide) / longer : 1.0;
    auto scaled = redraw(image, factor * size.width, factor * size.height);
    TLOG_INFO("[IMG] scaleImageWithSize: {} factor: {} h: {} w: {}", maxSide, factor, scaled->size().height,
              scaled->size().width);
    return scaled;
}

std::shared_ptr<const kit::Image> ImageResize::scaleThumbnailImageWithSize(
    const std::shared_ptr<const kit::Image>& image, int64_t side) {
    if (!image) return nullptr;
    const kit::Size size = uprightSize(*image);
    const double shorter = size.width < size.height ? size.width : size.height;
    const double factor = double(side) < shorter ? double(side) / shorter : 1.0;
    const double width = std::trunc(factor * size.width);
    const double height = std::trunc(factor * size.height);
    // Keeps long, narrow pictures from giving a huge thumbnail. For side 90, 3840x960 would become
    // 360x90; 360 is over 180, so the longer side is brought to 90 instead, giving 90x22. A side
    // of exactly 180 still passes.
    if (width > 2.0 * double(side) || height > 2.0 * double(side)) return scaleImageWithSize(image, side);
    auto scaled = redraw(image, width, height);
    TLOG_INFO("[IMG] scaleThumbnailImageWithSize: {} factor: {} h: {} w: {}", side, factor, scaled->size().height,
              scaled->size().width);
    return scaled;
}

std::vector<uint8_t> ImageResize::JPEGImageOfMaxSize(const std::shared_ptr<const kit::Image>& image,
                                                     int64_t maxSize) {
    if (!image || maxSize <= 0) return {};
    const auto limit = uint64_t(maxSize);
    std::vector<uint8_t> jpeg;
    for (int quality : jpegQualities()) {
        jpeg = image->jpegData(quality);
        // No bytes means that encoding failed, so lower qualities are not tried; the check after
        // the loop reports it.
        if (jpeg.empty()) break;
        // The limit itself is already too long: with maxSize 150000 the longest accepted result is
        // 149999 bytes.
        if (jpeg.size() < limit) {
            TLOG_INFO("[IMG] JPEGImageOfMaxSize: {} bytes at quality {}", jpeg.size(), quality);
            return jpeg;
        }
        TLOG_INFO("[IMG] JPEGImageOfMaxSize: {} bytes at quality {} over {}", jpeg.size(), quality, maxSize);
    }
    if (jpeg.empty()) {
        TLOG_ERROR("[IMG] JPEGImageOfMaxSize: the picture could not be encoded");
        return {};
    }
    // Even the lowest quality is too long: shrink the picture until it fits, so that
    // what is sent always keeps the limit.
    const int lowest = jpegQualities().back();
    auto smaller = image;
    while (jpeg.size() >= limit) {
        if (smaller->pixelWidth() <= 1 && smaller->pixelHeight() <= 1) return {};
        // The byte count roughly follows the area, so the sides shrink by the square root of the
        // excess: 600000 bytes against 150000 gives 0.5. For 160000 bytes the root is about 0.97,
        // and the cap of 0.75 applies, which avoids many tiny steps.
        const double factor = std::min(kShrinkFactor, std::sqrt(double(limit) / double(jpeg.size())));
        const kit::Size size = uprightSize(*smaller);
        smaller = redraw(smaller, size.width * factor, size.height * factor);
        jpeg = smaller->jpegData(lowest);
        if (jpeg.empty()) return {};
    }
    TLOG_WARN("[IMG] JPEGImageOfMaxSize: scaled down to {}x{} for {} bytes", smaller->pixelWidth(),
              smaller->pixelHeight(), jpeg.size());
    return jpeg;
}

std::shared_ptr<const kit::Image> ImageResize::cropImage(const std::shared_ptr<const kit::Image>& image,
                                                         int64_t side) {
    if (!image || side <= 0) return nullptr;
    // Turned upright first, so that the sizes and the crop rectangle below refer to the picture as
    // it is seen.
    auto upright = SystemHelper::straightenImage(image);
    const kit::Size size = upright->size();
    // The larger ratio makes both sides cover the square, enlarging small pictures too. For side
    // 100, 400x200 gives max(0.25, 0.5), so it becomes 200x100 and the crop starts at x 50, y 0.
    const double fill = std::max(double(side) / size.width, double(side) / size.height);
    auto filled = upright->resized({size.width * fill, size.height * fill}, upright->scale());
    const kit::Size resized = filled->size();
    const double x = std::round((resized.width - double(side)) / 2);
    const double y = std::round((resized.height - double(side)) / 2);
    return filled->cropped(kit::Rect({x, y}, {double(side), double(side)}));
}

std::shared_ptr<const kit::Image> ImageResize::crop(const std::shared_ptr<const kit::Image>& image, kit::Rect rect) {
    if (!image) return nullptr;
    return image->cropped(rect);
}

std::shared_ptr<const kit::Image> ImageResize::resizeImage(const std::shared_ptr<const kit::Image>& image,
                                                           kit::Size size) {
    if (!image) return nullptr;
    return image->resized(size);
}

}  // namespace tovik
