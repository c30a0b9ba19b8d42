/*
 * Rounds the corners of a view, draws a line inside one of its edges, empties a map and places a
 * waiting or empty-state part. Nothing is kept between calls, and the placing functions work from
 * the sizes they find at that moment. roundCorners hands its corner bits and radius to a private
 * mask view, which traces the outline when drawn.
 */
#include "ui/common/ViewExtensions.h"

#include <numbers>
#include <vector>

#include "kit/graphics/ImageContext.h"
#include "kit/graphics/Screen.h"

namespace tovik {

namespace {
// A mask drawn as the rounded rectangle of its bounds.
class RoundedCornersMask : public kit::ui::View {
public:
    RoundedCornersMask(int corners, double radius) : corners_(corners), radius_(radius) {}
    // The path runs clockwise and ignores the rectangle passed in, so the outline is traced whole
    // each time. For corners 3, radius 8 and bounds of 100 by 40 at the origin, the top edge goes
    // from x 8 to 92, an arc about (92, 8) leads into the right side, and both bottom corners stay
    // square.
    void drawRect(kit::ImageContext& context, kit::Rect) override {
        kit::Rect b = bounds();
        double x0 = b.x(), y0 = b.y(), x1 = b.x() + b.width(), y1 = b.y() + b.height();
        auto r = [this](int corner) { return (corners_ & corner) != 0 ? radius_ : 0.0; };
        constexpr double pi = std::numbers::pi;
        context.moveToPoint({x0 + r(RectCornerTopLeft), y0});
        context.addLineToPoint({x1 - r(RectCornerTopRight), y0});
        if (r(RectCornerTopRight) > 0) context.addArc({x1 - radius_, y0 + radius_}, radius_, -pi / 2, 0);
        context.addLineToPoint({x1, y1 - r(RectCornerBottomRight)});
        if (r(RectCornerBottomRight) > 0) context.addArc({x1 - radius_, y1 - radius_}, radius_, 0, pi / 2);
        context.addLineToPoint({x0 + r(RectCornerBottomLeft), y1});
        if (r(RectCornerBottomLeft) > 0) context.addArc({x0 + radius_, y1 - radius_}, radius_, pi / 2, pi);
        context.addLineToPoint({x0, y0 + r(RectCornerTopLeft)});
        if (r(RectCornerTopLeft) > 0) context.addArc({x0 + radius_, y0 + radius_}, radius_, pi, 3 * pi / 2);
        context.closePath();
        context.fillPath(kit::Color::blackColor());
    }

private:
    int corners_;
    double radius_;
};
}  // namespace

void cleanUpView(kit::ui::MapView& map) {
    // The local vector keeps the removal from walking a list that it is changing.
    std::vector<std::shared_ptr<kit::ui::MapAnnotation>> annotations = map.annotations();
    map.removeAnnotations(annotations);
    std::vector<std::shared_ptr<kit::ui::MapOverlay>> overlays = map.overlays();
    map.removeOverlays(overlays);
}

void roundCorners(kit::ui::View& view, int corners, double radius) {
    auto mask = std::make_shared<RoundedCornersMask>(corners, radius);
    mask->setFrame(view.bounds());
    view.maskView = mask;
}

std::shared_ptr<kit::ui::View> addInnerBorderWithEdge(kit::ui::View& view, int edge, const kit::Color& color,
                                                      double thickness) {
    double w = view.frame().width();
    double h = view.frame().height();
    kit::Rect frame;
    switch (edge) {
        case RectEdgeTop: frame = {0, 0, w, thickness}; break;
        case RectEdgeLeft: frame = {0, 0, thickness, h}; break;
        // With h 44 and thickness 1 the line covers y 42 to 43.
        case RectEdgeBottom: frame = {0, h - 2 * thickness, w, thickness}; break;
        case RectEdgeRight: frame = {w - 2 * thickness, 0, thickness, h}; break;
        default: break;
    }
    auto line = std::make_shared<kit::ui::View>();
    line->setFrame(frame);
    line->backgroundColor = color;
    line->userInteractionEnabled = false;
    view.addSubview(line);
    return line;
}

void placeAboveCentre(kit::ui::View& part, const kit::ui::View& screenView) {
    constexpr double kRaise = 44;
    const auto size = part.frame().size;
    // A 20 by 20 part on a screen 320 wide, in a view 480 high, lands at x 150 and y 230 - 44 =
    // 186.
    part.setFrame({(kit::Screen::bounds().width() - size.width) / 2,
                   (screenView.bounds().height() - size.height) / 2 - kRaise, size.width, size.height});
}

}  // namespace tovik
