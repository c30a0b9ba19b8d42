/*
 * Converts between degrees, metres and points of a square Mercator world, without any state.
 * Regions, rectangles and bounds are built on the projection of a single coordinate and its
 * inverse. Longitude maps evenly to x, so widths are plain proportions, while latitude is
 * stretched towards the poles, so heights come from projecting both edges.
 */
#include "kit/ui/MapGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tovik::kit::ui {

namespace {
double radians(double degrees) { return degrees * std::numbers::pi / 180; }
double degrees(double radians) { return radians * 180 / std::numbers::pi; }
}  // namespace

MapPoint MapGeometry::mapPointForCoordinate(LocationCoordinate coordinate) {
    // The clamp keeps the tangent and 1 / cos finite at the poles and y inside the square.
    // Longitude is not clamped.
    double latitude = radians(std::clamp(coordinate.latitude, -kMaxLatitude, kMaxLatitude));
    double x = (coordinate.longitude + 180) / 360 * kMapWorldSize;
    // At latitude 0 the logarithm is 0 and y is half the world, 134217728; at kMaxLatitude it is
    // about pi and y about 0.
    double y = (1 - std::log(std::tan(latitude) + 1 / std::cos(latitude)) / std::numbers::pi) / 2 * kMapWorldSize;
    return {x, y};
}

LocationCoordinate MapGeometry::coordinateForMapPoint(MapPoint point) {
    double longitude = point.x / kMapWorldSize * 360 - 180;
    // Undoes the y formula: the top edge gives pi, the middle 0, the bottom edge -pi.
    double n = std::numbers::pi * (1 - 2 * point.y / kMapWorldSize);
    return {degrees(std::atan(std::sinh(n))), longitude};
}

MapRect MapGeometry::mapRectForRegion(const CoordinateRegion& region) {
    // Centred on the centre's point, so that the centre survives the way back; the
    // Mercator stretch puts it off the middle of the latitudes.
    MapPoint center = mapPointForCoordinate(region.center);
    // Only y is read, so any longitude would do. An edge beyond kMaxLatitude stops at the map's
    // edge.
    double top = mapPointForCoordinate({region.center.latitude + region.span.latitudeDelta / 2, 0}).y;
    double bottom = mapPointForCoordinate({region.center.latitude - region.span.latitudeDelta / 2, 0}).y;
    double width = region.span.longitudeDelta / 360 * kMapWorldSize;
    double height = bottom - top;
    return {{center.x - width / 2, center.y - height / 2}, width, height};
}

CoordinateRegion MapGeometry::regionForMapRect(const MapRect& rect) {
    // The origin is the north-west corner, so top has the larger latitude and the span comes out
    // positive.
    LocationCoordinate top = coordinateForMapPoint(rect.origin);
    LocationCoordinate bottom = coordinateForMapPoint({rect.origin.x + rect.width, rect.origin.y + rect.height});
    LocationCoordinate center = coordinateForMapPoint(rect.center());
    return {center, {top.latitude - bottom.latitude, rect.width / kMapWorldSize * 360}};
}

CoordinateRegion MapGeometry::regionWithDistance(LocationCoordinate center, double latitudinalMetres,
                                                 double longitudinalMetres) {
    // Degrees of longitude narrow with the cosine: at latitude 60 one is about 55660 metres, so
    // 111319.49 metres west to east span 2 degrees.
    double metresPerLongitude = kMetresPerDegree * std::abs(std::cos(radians(center.latitude)));
    return {center, {latitudinalMetres / kMetresPerDegree, longitudinalMetres / metresPerLongitude}};
}

MapRect MapGeometry::boundingMapRect(const std::vector<LocationCoordinate>& points) {
    if (points.empty()) return {};
    // Starting from a real point keeps the map's own origin out of the bounds.
    MapPoint first = mapPointForCoordinate(points.front());
    double left = first.x, right = first.x, top = first.y, bottom = first.y;
    for (const LocationCoordinate& coordinate : points) {
        MapPoint p = mapPointForCoordinate(coordinate);
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    return {{left, top}, right - left, bottom - top};
}

double MapGeometry::mapPointsPerMetre(double latitude) {
    double clamped = std::clamp(latitude, -kMaxLatitude, kMaxLatitude);
    // The world's width over the length of the parallel: about 6.7 at the equator and 13.4 at
    // latitude 60. The clamp keeps the divisor above zero.
    return kMapWorldSize / (kMetresPerDegree * 360 * std::cos(radians(clamped)));
}

}  // namespace tovik::kit::ui
