#pragma once

#include <mutex>

#include "kit/ui/View.h"

namespace tovik {

// An overlay that dims everything but one clear rectangle, framed in light green
// (the QR-code scanner lays it over its camera preview). The owner sets the
// rectangle before the view is drawn. Main thread; the rectangle may be read and
// written from any thread.
class UIViewClearWindow : public kit::ui::View {
public:
    static constexpr double kFrameLineWidth = 4;

    UIViewClearWindow();
    explicit UIViewClearWindow(kit::Rect frame);

    kit::Rect maskRect() const;
    void setMaskRect(kit::Rect rect);

    // White at alpha 0.2 over the bounds, then the outer half of a 4-point frame line
    // around the rectangle, which itself stays fully transparent.
    void drawRect(kit::ImageContext& context, kit::Rect dirty) override;

private:
    mutable std::mutex mutex_;
    kit::Rect maskRect_;
};

}  // namespace tovik
