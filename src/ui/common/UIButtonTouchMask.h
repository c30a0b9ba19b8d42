#pragma once

#include <memory>

#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"

namespace tovik {

// A button that takes touches only where its picture is not transparent (the talk
// screen's push-to-talk button). Main thread only.
class UIButtonTouchMask : public kit::ui::Button {
public:
    // A pixel whose alpha is below this share of full is transparent (alpha 0 to 2).
    static constexpr double kTransparentAlpha = 0.01;

    UIButtonTouchMask() = default;
    explicit UIButtonTouchMask(kit::Rect frame) { setFrame(frame); }

    // The button itself over an opaque pixel of its state's image (else its
    // background image); nothing outside, over a transparent pixel or without a
    // picture. Its subviews are never the hit.
    std::shared_ptr<kit::ui::View> hitTest(kit::Point point) override;
    // Whether the picture's pixel under the point (button coordinates) is transparent;
    // a button taller than its picture reads the picture scaled to its height.
    bool pointTransparent(kit::Point point, const kit::Image& image) const;
};

}  // namespace tovik
