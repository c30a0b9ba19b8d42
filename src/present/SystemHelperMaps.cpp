#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "media/LocationEntry.h"
#include "kit/ui/MapView.h"

namespace tovik {

namespace {
constexpr double kMilesPerDegree = 69;
constexpr double kDefaultRegionMetres = 20000;
}  // namespace

void SystemHelper::zoomToRadius(kit::ui::MapView& mapView, double radiusInMiles, kit::LocationCoordinate coordinate) {
    zoomToRadius(mapView, radiusInMiles, coordinate, true);
}

void SystemHelper::zoomToRadius(kit::ui::MapView& mapView, double radiusInMiles, kit::LocationCoordinate coordinate,
                                bool animated) {
    double latitudeCircle = std::abs(std::cos(coordinate.latitude * 2 * std::numbers::pi / 360));
    kit::ui::CoordinateSpan span{radiusInMiles / kMilesPerDegree, radiusInMiles / (latitudeCircle * kMilesPerDegree)};
    mapView.setRegion({coordinate, span}, animated);
}

void SystemHelper::setDefaultRegion(kit::ui::MapView& mapView, kit::LocationCoordinate coordinate) {
    auto region = kit::ui::MapGeometry::regionWithDistance(coordinate, kDefaultRegionMetres, kDefaultRegionMetres);
    mapView.setRegion(mapView.regionThatFits(region), true);
}

void SystemHelper::zoomToFitMapAnnotations(kit::ui::MapView& mapView) {
    std::vector<kit::LocationCoordinate> points;
    for (const auto& annotation : mapView.annotations()) points.push_back(annotation->coordinate());
    if (auto last = Tovik::getlastLocation()->location) points.push_back(*last);
    if (points.empty()) return;
    double top = -90, bottom = 90, left = 180, right = -180;
    for (const kit::LocationCoordinate& point : points) {
        top = std::max(top, point.latitude);
        bottom = std::min(bottom, point.latitude);
        left = std::min(left, point.longitude);
        right = std::max(right, point.longitude);
    }
    // A single annotation gives the box no size; the factor gives it a little.
    double f = mapView.annotations().size() == 1 ? 1.0001 : 1;
    kit::ui::CoordinateRegion region;
    region.center = {top - (top - bottom) * 0.6, left + (right - left) * 0.6};
    region.span = {std::abs(f * top - bottom) * 1.5, std::abs(f * right - left) * 1.5};
    mapView.setRegion(region, true);
}

void SystemHelper::zoomToFitMapAnnotations1(kit::ui::MapView& mapView) {
    std::vector<kit::LocationCoordinate> points;
    for (const auto& annotation : mapView.annotations()) points.push_back(annotation->coordinate());
    if (points.empty()) return;
    mapView.setVisibleMapRect(kit::ui::MapGeometry::boundingMapRect(points), true);
}

}  // namespace tovik
