#include "ui/common/UIButtonTouchMask.h"

#include <cmath>

#include "kit/graphics/ImageContext.h"

namespace tovik {

namespace {
// A view this faint takes no touches, as the kit's views decide.
constexpr double kTouchAlphaLimit = 0.01;
}  // namespace

std::shared_ptr<kit::ui::View> UIButtonTouchMask::hitTest(kit::Point point) {
    if (hidden || !userInteractionEnabled || !enabled || alpha <= kTouchAlphaLimit || !pointInside(point)) return nullptr;
    std::shared_ptr<const kit::Image> picture = currentImage();
    if (picture == nullptr) {
        auto background = backgroundImageForState(state());
        if (background) picture = background->image;
    }
    if (picture == nullptr || pointTransparent(point, *picture)) return nullptr;
    return shared_from_this();
}

bool UIButtonTouchMask::pointTransparent(kit::Point point, const kit::Image& image) const {
    double x = std::trunc(point.x);
    double y = std::trunc(point.y);
    kit::Size size = image.size();
    double factor = frame().height() > size.height && size.height > 0 ? frame().height() / size.height : 1;
    double width = std::trunc(factor * size.width);
    double height = std::trunc(factor * size.height);
    // One pixel that sees the scaled picture moved so that the point lies on it.
    kit::ImageContext pixel({1, 1}, false, 1);
    pixel.concatTransform(kit::AffineTransform::translation(-x, -y));
    pixel.drawImage(image, {0, 0, width, height});
    return pixel.takeImage()->pixelAt(0, 0).alpha / 255.0 < kTransparentAlpha;
}

}  // namespace tovik
