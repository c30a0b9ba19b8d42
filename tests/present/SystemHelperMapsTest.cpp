/*
 * Each test gives a map view annotations or a centre, calls a zoom helper, and inspects the last
 * region change the map recorded. The region requested by the helper is kept apart from the region
 * the map ends up showing, because the view widens a request to its own shape. Expected spans are
 * in degrees and are worked out by hand or through MapGeometry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "media/LocationEntry.h"
#include "kit/ui/MapView.h"

namespace tovik {
namespace {

using kit::LocationCoordinate;
using kit::ui::CoordinateRegion;
using kit::ui::MapGeometry;
using kit::ui::MapView;
using kit::ui::PointAnnotation;

// The frame is taller than wide, so a roughly square area is limited by the width and gains extra
// height. Several checks below depend on that.
std::shared_ptr<MapView> phoneMap() {
    auto map = std::make_shared<MapView>();
    map->setFrame({0, 0, 320, 480});
    return map;
}

// The reference is used while the caller's map is still alive.
const MapView::RegionChange& lastChange(const MapView& map) {
    EXPECT_FALSE(map.regionChanges().empty());
    return map.regionChanges().back();
}

TEST(SystemHelperMapsTest, ZoomToRadiusSpansAtTheEquatorAndAt60Degrees) {
    struct Case {
        const char* name;
        double miles;
        LocationCoordinate centre;
        double latitudeSpan;
        double longitudeSpan;
    };
    // A degree of latitude is taken as 69 miles, so the latitude span is miles / 69. The longitude
    // span is that divided by the cosine of the latitude: at 60 degrees the cosine is 0.5, so 69
    // miles span 1 by 2 degrees. South of the equator the cosine is the same, and 34.5 miles give
    // 0.5 by 1.
    const Case cases[] = {
        {"equator", 69, {0, 10}, 1, 1},
        {"60 north: the circle is half as long", 69, {60, 10}, 1, 2},
        {"60 south", 34.5, {-60, -120}, 0.5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool animated : {true, false}) {
            auto map = phoneMap();
            if (animated) {
                // Leaving the last argument out must animate, so the default is tested as well as
                // an explicit false.
                SystemHelper::zoomToRadius(*map, c.miles, c.centre);
            } else {
                SystemHelper::zoomToRadius(*map, c.miles, c.centre, false);
            }
            const auto& change = lastChange(*map);
            EXPECT_EQ(change.animated, animated);
            EXPECT_EQ(change.requested.center, c.centre);
            EXPECT_NEAR(change.requested.span.latitudeDelta, c.latitudeSpan, 1e-12);
            EXPECT_NEAR(change.requested.span.longitudeDelta, c.longitudeSpan, 1e-9);
            // The tall view shows at least the asked width and more height.
            EXPECT_NEAR(map->region().span.longitudeDelta, c.longitudeSpan, 1e-9);
            EXPECT_GT(map->region().span.latitudeDelta, c.latitudeSpan);
        }
    }
}

TEST(SystemHelperMapsTest, DefaultRegionIs20KilometresFittedAndAnimated) {
    for (double latitude : {0.0, 60.0}) {
        SCOPED_TRACE(latitude);
        auto map = phoneMap();
        LocationCoordinate centre{latitude, 24.9};
        SystemHelper::setDefaultRegion(*map, centre);
        const auto& change = lastChange(*map);
        EXPECT_TRUE(change.animated);
        // The distances are in metres. Recomputing the region here gives the unfitted one to
        // compare with; at 60 degrees it covers more degrees of longitude than at the equator.
        auto unfitted = MapGeometry::regionWithDistance(centre, 20000, 20000);
        // Fitted before it is set: the view's shape, at least 20 km each way.
        EXPECT_EQ(change.requested, map->regionThatFits(unfitted));
        EXPECT_NEAR(change.requested.span.longitudeDelta, unfitted.span.longitudeDelta, 1e-9);
        EXPECT_GT(change.requested.span.latitudeDelta, unfitted.span.latitudeDelta);
        EXPECT_NEAR(map->region().center.latitude, latitude, 1e-6);
    }
}

TEST(SystemHelperMapsTest, FitToAnnotationsBox) {
    struct Case {
        const char* name;
        std::vector<LocationCoordinate> annotations;
        std::optional<LocationCoordinate> lastLocation;
        CoordinateRegion expected;
    };
    // The box runs from its north-west corner (10, 20) to (-10, 30), 20 by 10 degrees. The spans
    // are 1.5 times that, 30 and 15. The centre is reached by going 0.6 of the way from the
    // corner, to (-2, 26), not to the exact middle (0, 25).
    const Case cases[] = {
        // One annotation: the box has no size but the factor gives it a little.
        {"one annotation", {{10, 20}}, std::nullopt, {{10, 20}, {std::abs(1.0001 * 10 - 10) * 1.5, 0.003}}},
        {"several annotations",
         {{10, 20}, {-10, 30}, {0, 25}},
         std::nullopt,
         {{10 - 20 * 0.6, 20 + 10 * 0.6}, {30, 15}}},
        {"the last location joins the box", {{10, 20}, {0, 25}}, LocationCoordinate{-10, 30},
         {{10 - 20 * 0.6, 20 + 10 * 0.6}, {30, 15}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set for each case, including to nothing, so a location from one case cannot widen the
        // box of the next.
        Tovik::getlastLocation()->location = c.lastLocation;
        auto map = phoneMap();
        for (LocationCoordinate point : c.annotations) map->addAnnotation(std::make_shared<PointAnnotation>(point, ""));
        SystemHelper::zoomToFitMapAnnotations(*map);
        const auto& change = lastChange(*map);
        EXPECT_TRUE(change.animated);
        EXPECT_NEAR(change.requested.center.latitude, c.expected.center.latitude, 1e-9);
        EXPECT_NEAR(change.requested.center.longitude, c.expected.center.longitude, 1e-9);
        EXPECT_NEAR(change.requested.span.latitudeDelta, c.expected.span.latitudeDelta, 1e-9);
        EXPECT_NEAR(change.requested.span.longitudeDelta, c.expected.span.longitudeDelta, 1e-9);
    }
    // The last location is shared, and if it stayed set it would join the boxes fitted by other
    // tests.
    Tovik::getlastLocation()->location.reset();
}

TEST(SystemHelperMapsTest, FitToAnnotationRectangle) {
    auto map = phoneMap();
    std::vector<LocationCoordinate> points{{10, 20}, {-10, 30}, {0, 25}};
    for (LocationCoordinate point : points) map->addAnnotation(std::make_shared<PointAnnotation>(point, ""));
    SystemHelper::zoomToFitMapAnnotations1(*map);
    const auto& change = lastChange(*map);
    EXPECT_TRUE(change.animated);
    auto box = MapGeometry::boundingMapRect(points);
    // This variant requests the exact bounding rectangle, with no enlarging factor and without the
    // last location.
    EXPECT_EQ(change.requested, MapGeometry::regionForMapRect(box));
    // Every annotation shows.
    for (LocationCoordinate point : points) {
        // Points on the edge of the rectangle may land right on the border of the view, so the
        // limits allow a tiny rounding error.
        kit::Point at = map->convertCoordinateToPoint(point);
        EXPECT_GE(at.x, -1e-6);
        EXPECT_LE(at.x, 320 + 1e-6);
        EXPECT_GE(at.y, -1e-6);
        EXPECT_LE(at.y, 480 + 1e-6);
    }
}

TEST(SystemHelperMapsTest, NothingToFitKeepsTheRegion) {
    auto map = phoneMap();
    map->setRegion({{48, 2}, {1, 1}}, false);
    SystemHelper::zoomToFitMapAnnotations(*map);
    SystemHelper::zoomToFitMapAnnotations1(*map);
    // The one recorded change is the test's own setRegion, so neither helper touched the map.
    EXPECT_EQ(map->regionChanges().size(), 1u);
}

}  // namespace
}  // namespace tovik
