/*
 * Draws a map view as a flat ground with a labelled grid, circles and pins, placing everything
 * through the map's own conversions between coordinates and points. MapDrawing::draw clips to the
 * map and then paints from the bottom up: land, grid, overlays, pins. The grid's spacing comes
 * from gridStep, and the same step sets how many decimals its labels show. Nothing is kept between
 * drawings but the fixed colours.
 */
#include "kit/ui/render/MapDrawing.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "kit/graphics/ImageContext.h"
#include "kit/graphics/TextLayout.h"
#include "kit/ui/MapView.h"

namespace tovik::kit::ui {

namespace {

constexpr double kMaxGridLines = 8;
// A pin stands 22 points above its place: a stem of 10 and a head 12 across.
constexpr double kPinRadius = 6;
constexpr double kPinStem = 10;
constexpr double kLabelPointSize = 9;
constexpr double kLabelInset = 3;
// Between two longitudes' labels, so that each reads apart.
constexpr double kLabelGap = 12;

// Degrees with as many decimals as the grid's step needs, the hemisphere after them.
std::string degreesText(double degrees, double step, char positive, char negative) {
    // A step of 50 needs no decimals, and one of 0.05 needs two, since -log10(0.05) is about 1.3
    // and rounds up. The tiny amount taken off keeps a step of 0.1 at one decimal should the
    // logarithm come out a hair above 1.
    const int decimals = std::max(0, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
    // Repeated adding of the step can leave a tiny remainder where zero is meant; this shows it as
    // plain zero, without a sign or a hemisphere.
    if (std::abs(degrees) < step / 2) return fmt::format("{:.{}f}°", 0.0, decimals);
    return fmt::format("{:.{}f}° {}", std::abs(degrees), decimals, degrees > 0 ? positive : negative);
}

// A grid line's label, where a person reads where the map lies.
struct GridLabel {
    // Held back until the lines are stroked, so that the text lies over the whole grid.
    std::string text;
    Rect rect;
};

// The lines, and their degrees: the latitudes' at the left edge above each line, the
// longitudes' at the bottom edge right of each line, each left out where it would run
// into the one before or out of the map.
void drawGrid(ImageContext& context, const MapView& map) {
    // Both loops add their lines to one path, which is stroked once after them.
    Rect b = map.bounds();
    CoordinateRegion region = map.region();
    LocationCoordinate topLeft = map.convertPointToCoordinate(b.origin);
    LocationCoordinate bottomRight = map.convertPointToCoordinate({b.x() + b.width(), b.y() + b.height()});
    const Font font = Font::systemFont(kLabelPointSize);
    const auto measured = [&](const std::string& text) {
        return TextLayout::measure(text, font, b.width(), TextLayout::Lines::Single);
    };
    std::vector<GridLabel> labels;
    double lonStep = MapDrawing::gridStep(region.span.longitudeDelta);
    double labelsEnd = b.x();
    // Starts at the first multiple of the step inside the map: with a left edge at -3 and a step
    // of 2, ceil(-1.5) * 2 gives -2. The lines thus stay on round degrees while the map moves.
    for (double lon = std::ceil(topLeft.longitude / lonStep) * lonStep; lon <= bottomRight.longitude; lon += lonStep) {
        double x = map.convertCoordinateToPoint({region.center.latitude, lon}).x;
        context.moveToPoint({x, b.y()});
        context.addLineToPoint({x, b.y() + b.height()});
        std::string text = degreesText(lon, lonStep, 'E', 'W');
        Size size = measured(text);
        Rect rect{x + kLabelInset, b.y() + b.height() - size.height - kLabelInset, size.width, size.height};
        // Only the label is left out; its line is already in the path.
        if (rect.x() < labelsEnd || rect.x() + rect.width() > b.x() + b.width()) continue;
        labelsEnd = rect.x() + rect.width() + kLabelGap;
        labels.push_back({std::move(text), rect});
    }
    double latStep = MapDrawing::gridStep(region.span.latitudeDelta);
    // Latitudes run from south to north, so the labels climb from the bottom edge, and each must
    // end above the one placed before it.
    double labelsTop = b.y() + b.height();
    for (double lat = std::ceil(bottomRight.latitude / latStep) * latStep; lat <= topLeft.latitude; lat += latStep) {
        double y = map.convertCoordinateToPoint({lat, region.center.longitude}).y;
        context.moveToPoint({b.x(), y});
        context.addLineToPoint({b.x() + b.width(), y});
        std::string text = degreesText(lat, latStep, 'N', 'S');
        Size size = measured(text);
        Rect rect{b.x() + kLabelInset, y - size.height - 1, size.width, size.height};
        if (rect.y() < b.y() || rect.y() + rect.height() > labelsTop) continue;
        labelsTop = rect.y() - kLabelInset;
        labels.push_back({std::move(text), rect});
    }
    context.strokePath(MapDrawing::gridColor(), 1);
    for (const auto& label : labels)
        context.drawTextLine(label.text, label.rect, font, MapDrawing::gridLabelColor(), ImageContext::TextAlign::Left);
}

void drawOverlays(ImageContext& context, const MapView& map) {
    // Turns the map's own units into points on the screen. A circle's radius goes from metres to
    // map points at its centre's latitude, and from there to points by this factor.
    double pointsPerMapPoint = map.bounds().width() / map.visibleMapRect().width;
    for (const auto& overlay : map.overlays()) {
        auto circle = std::dynamic_pointer_cast<MapCircle>(overlay);
        auto renderer = map.rendererForOverlay(overlay);
        // Only circles that have a renderer are drawn; other overlays are passed over.
        if (circle == nullptr || !renderer) continue;
        Point center = map.convertCoordinateToPoint(circle->coordinate());
        double radius =
            circle->radius() * MapGeometry::mapPointsPerMetre(circle->coordinate().latitude) * pointsPerMapPoint;
        // Fill and outline are each optional. The fill comes first so that it does not cover the
        // inner half of the line.
        if (renderer->fillColor) {
            context.addArc(center, radius, 0, 2 * std::numbers::pi);
            context.fillPath(*renderer->fillColor);
        }
        if (renderer->strokeColor && renderer->lineWidth > 0) {
            context.addArc(center, radius, 0, 2 * std::numbers::pi);
            context.strokePath(*renderer->strokeColor, renderer->lineWidth);
        }
    }
}

// A round head above the point on a short stem, the point at the stem's foot.
void drawPins(ImageContext& context, const MapView& map) {
    for (const auto& annotation : map.annotations()) {
        // An annotation with a view of its own is drawn with the map's subviews, and a pin here
        // would double it.
        if (map.viewForAnnotation(annotation) != nullptr) continue;
        Point foot = map.convertCoordinateToPoint(annotation->coordinate());
        context.moveToPoint(foot);
        context.addLineToPoint({foot.x, foot.y - kPinStem});
        context.strokePath(Color::darkGrayColor(), 1.5);
        // The head's centre is a stem and a radius above the foot, 16 points, so the circle just
        // touches the stem's top.
        context.addArc({foot.x, foot.y - kPinStem - kPinRadius}, kPinRadius, 0, 2 * std::numbers::pi);
        context.fillPath(MapDrawing::pinColor());
    }
}

}  // namespace

// This colour and the three below are built at the first call and live as long as the program, so
// the references stay valid.
const Color& MapDrawing::landColor() {
    static const Color color = Color::rgb255(236, 233, 224);
    return color;
}

const Color& MapDrawing::gridColor() {
    static const Color color = Color::rgb255(196, 192, 180);
    return color;
}

const Color& MapDrawing::gridLabelColor() {
    static const Color color = Color::rgb255(56, 53, 46);
    return color;
}

const Color& MapDrawing::pinColor() {
    static const Color color = Color::rgb255(220, 40, 40);
    return color;
}

double MapDrawing::gridStep(double spanDegrees) {
    // Written as a negated comparison so that a span that is not a number ends here too, along
    // with zero, negative and infinite ones, before the logarithm.
    if (!(spanDegrees > 0) || !std::isfinite(spanDegrees)) return 30;
    // The power of ten at or below an eighth of the span. For 360 degrees that eighth is 45 and
    // the power 10; steps of 10 and 20 would give 36 and 18 lines, and 50 gives 7.2, so 50 it is.
    double power = std::pow(10, std::floor(std::log10(spanDegrees / kMaxGridLines)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (spanDegrees / (power * factor) <= kMaxGridLines) return power * factor;
    // Reached only if rounding makes even the factor of ten miss the limit.
    return power * 10;
}

void MapDrawing::draw(ImageContext& context, MapView& map) {
    Rect b = map.bounds();
    // A map without an area has nothing to show, and its scale could not be worked out.
    if (b.width() <= 0 || b.height() <= 0) return;
    context.saveState();
    // Circles, pins and labels near an edge may reach past the map; the clip holds until the state
    // is restored.
    context.clipToRect(b);
    context.fillRect(b, landColor());
    drawGrid(context, map);
    drawOverlays(context, map);
    drawPins(context, map);
    context.restoreState();
}

}  // namespace tovik::kit::ui
