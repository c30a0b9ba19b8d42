#pragma once

#include <vector>

#include "kit/location/LocationCoordinate.h"

namespace tovik::kit::ui {

// How much of the earth a map shows around its centre, in degrees.
struct CoordinateSpan {
    double latitudeDelta = 0;
    double longitudeDelta = 0;
    bool operator==(const CoordinateSpan&) const = default;
};

struct CoordinateRegion {
    LocationCoordinate center;
    CoordinateSpan span;
    bool operator==(const CoordinateRegion&) const = default;
};

// A point of the flat (Web Mercator) map of the whole earth, kMapWorldSize a side:
// x grows eastwards from longitude -180, y southwards from the top edge.
struct MapPoint {
    double x = 0;
    double y = 0;
    bool operator==(const MapPoint&) const = default;
};

struct MapRect {
    MapPoint origin;
    double width = 0;
    double height = 0;
    bool operator==(const MapRect&) const = default;
    MapPoint center() const { return {origin.x + width / 2, origin.y + height / 2}; }
};

// The map's projection and the conversions the screens use between degrees, metres
// and map points. Pure functions, safe from any thread.
class MapGeometry {
public:
    static constexpr double kMapWorldSize = 268435456.0;  // 2^28
    // Where the square Mercator map ends; the poles lie beyond it.
    static constexpr double kMaxLatitude = 85.0511287798;
    // Metres along the equator, and along a meridian, per degree.
    static constexpr double kMetresPerDegree = 111319.49;

    static MapPoint mapPointForCoordinate(LocationCoordinate coordinate);
    static LocationCoordinate coordinateForMapPoint(MapPoint point);
    // Centred on the region's centre, as high as its latitudes are apart on the map.
    static MapRect mapRectForRegion(const CoordinateRegion& region);
    static CoordinateRegion regionForMapRect(const MapRect& rect);
    // The region of the given distances (metres north to south and west to east)
    // around the centre.
    static CoordinateRegion regionWithDistance(LocationCoordinate center, double latitudinalMetres,
                                               double longitudinalMetres);
    // The smallest map rectangle around the points (a zero-size one for one point,
    // an empty one at the origin for none).
    static MapRect boundingMapRect(const std::vector<LocationCoordinate>& points);
    // Map points per metre at a latitude.
    static double mapPointsPerMetre(double latitude);
};

}  // namespace tovik::kit::ui
