/*
 * Draws a list row's chevron or check mark as one stroked path. The factories fix size and theme
 * colour; drawRect picks the shape from checkMark and asks strokeColor for the colour each time it
 * runs.
 */
#include "ui/common/CustomAccessoryControl.h"

#include "config/ThemeSettings.h"
#include "kit/graphics/ImageContext.h"

namespace tovik {

CustomAccessoryControl::CustomAccessoryControl(kit::Rect frame, bool checkMark) : checkMark(checkMark) {
    setFrame(frame);
    backgroundColor = kit::Color::clearColor();
}

std::shared_ptr<CustomAccessoryControl> CustomAccessoryControl::accessory() {
    auto control = std::make_shared<CustomAccessoryControl>(kit::Rect{0, 0, 11, 15});
    control->accessoryColor = ThemeSettings::getTableCellAccessoryColor();
    return control;
}

std::shared_ptr<CustomAccessoryControl> CustomAccessoryControl::accessoryCheckMark() {
    auto control = std::make_shared<CustomAccessoryControl>(kit::Rect{0, 0, 15, 15}, true);
    control->accessoryColor = ThemeSettings::getTableCellCheckMarkColor();
    return control;
}

kit::Color CustomAccessoryControl::strokeColor() const {
    if (highlighted) return highlightedColor.value_or(kit::Color::whiteColor());
    return accessoryColor.value_or(kit::Color::blackColor());
}

void CustomAccessoryControl::drawRect(kit::ImageContext& context, kit::Rect) {
    // The drawing follows the highlight at every frame, so a highlight change shows
    // without a redraw request.
    kit::Rect b = bounds();
    // Both shapes hang from a point 3 in from the right edge: at width 11 the chevron runs from
    // 3.5 to 8, at width 15 the check mark from 2.55 to 12.
    double x = b.x() + b.width() - 3;
    if (checkMark) {
        // Heights are fixed, not taken from the bounds: the lowest point, 13.5, plus half the line
        // width just fills 15 points.
        context.moveToPoint({x, 3});
        context.addLineToPoint({x - 6.3, 13.5});
        context.addLineToPoint({x - 9.45, 10});
        context.setLineCap(kit::ImageContext::LineCap::Round);
        context.setLineJoin(kit::ImageContext::LineJoin::Round);
    } else {
        double y = b.y() + b.height() / 2;
        context.moveToPoint({x - 4.5, y - 4.5});
        context.addLineToPoint({x, y});
        context.addLineToPoint({x - 4.5, y + 4.5});
        context.setLineCap(kit::ImageContext::LineCap::Square);
        context.setLineJoin(kit::ImageContext::LineJoin::Miter);
    }
    context.strokePath(strokeColor(), kLineWidth);
}

}  // namespace tovik
