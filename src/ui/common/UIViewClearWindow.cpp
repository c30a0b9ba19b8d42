#include "ui/common/UIViewClearWindow.h"

#include <algorithm>

#include "kit/graphics/ImageContext.h"

namespace tovik {

namespace {
// Fills the part of `area` that lies outside `hole` (four bands around it).
void fillAround(kit::ImageContext& context, kit::Rect area, kit::Rect hole, const kit::Color& color) {
    double left = std::clamp(hole.x(), area.x(), area.x() + area.width());
    double right = std::clamp(hole.x() + hole.width(), area.x(), area.x() + area.width());
    double top = std::clamp(hole.y(), area.y(), area.y() + area.height());
    double bottom = std::clamp(hole.y() + hole.height(), area.y(), area.y() + area.height());
    context.fillRect({area.x(), area.y(), area.width(), top - area.y()}, color);
    context.fillRect({area.x(), bottom, area.width(), area.y() + area.height() - bottom}, color);
    context.fillRect({area.x(), top, left - area.x(), bottom - top}, color);
    context.fillRect({right, top, area.x() + area.width() - right, bottom - top}, color);
}
}  // namespace

UIViewClearWindow::UIViewClearWindow() { backgroundColor = kit::Color::clearColor(); }

UIViewClearWindow::UIViewClearWindow(kit::Rect frame) : UIViewClearWindow() { setFrame(frame); }

kit::Rect UIViewClearWindow::maskRect() const {
    std::lock_guard lock(mutex_);
    return maskRect_;
}

void UIViewClearWindow::setMaskRect(kit::Rect rect) {
    std::lock_guard lock(mutex_);
    maskRect_ = rect;
}

void UIViewClearWindow::drawRect(kit::ImageContext& context, kit::Rect) {
    // The platform fills, strokes and then clears the rectangle with the clear blend
    // mode; drawing only what stays visible gives the same pixels.
    kit::Rect hole = maskRect();
    double half = kFrameLineWidth / 2;
    kit::Rect outer{hole.x() - half, hole.y() - half, hole.width() + kFrameLineWidth, hole.height() + kFrameLineWidth};
    fillAround(context, bounds(), outer, kit::Color::white(1, 0.2));
    fillAround(context, outer, hole, kit::Color::rgb(141 / 255.0, 1.0, 131 / 255.0));
}

}  // namespace tovik
