/*
 * Checks the map view from its projection arithmetic up to the pixels it draws. A region that is
 * set is fitted to the view's shape and the world's bounds, and the resulting visible rectangle
 * determines where coordinates, annotation views and overlays appear. The tests therefore size the
 * map first, then set a region, and run a layout pass before reading annotation frames.
 * PinDelegate supplies annotation views and overlay renderers and notes region changes, while
 * regionChanges() on the map tells what was requested and what was shown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "harness/ViewHarness.h"
#include "kit/graphics/Image.h"
#include "kit/ui/MapView.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/render/MapDrawing.h"
#include "kit/ui/render/Renderer.h"

namespace tovik::kit::ui {
namespace {

// The frame is set here because fitting a region depends on the view's proportions.
std::shared_ptr<MapView> mapOfSize(double width, double height) {
    auto map = std::make_shared<MapView>();
    map->setFrame({0, 0, width, height});
    return map;
}

// Compares red, green and blue, but not alpha, with the color's components scaled from 0..1 to
// 0..255. The tolerance applies to each channel: a component of 0.5 becomes 127.5, so bytes 125 to
// 130 pass with the default of 3.
bool near(const Pixel& pixel, const Color& color, int tolerance = 3) {
    auto close = [&](uint8_t value, double component) { return std::abs(value - component * 255) <= tolerance; };
    return close(pixel.red, color.red) && close(pixel.green, color.green) && close(pixel.blue, color.blue);
}

TEST(MapGeometryTest, ProjectionRoundTripsAndKnownPoints) {
    struct Case {
        LocationCoordinate coordinate;
    };
    // Covers both hemispheres, a longitude close to the 180 degree seam and a latitude of 85,
    // which is just inside the edge of a square Mercator map. Further towards the pole the
    // projection is cut off and would not round-trip.
    for (LocationCoordinate c : {LocationCoordinate{0, 0}, {60, 10}, {-33.9, 151.2}, {85, -179.5}}) {
        LocationCoordinate back = MapGeometry::coordinateForMapPoint(MapGeometry::mapPointForCoordinate(c));
        EXPECT_NEAR(back.latitude, c.latitude, 1e-9);
        EXPECT_NEAR(back.longitude, c.longitude, 1e-9);
    }
    MapPoint middle = MapGeometry::mapPointForCoordinate({0, 0});
    EXPECT_DOUBLE_EQ(middle.x, MapGeometry::kMapWorldSize / 2);
    EXPECT_NEAR(middle.y, MapGeometry::kMapWorldSize / 2, 1e-6);
    // The poles lie beyond the square map: they land on its edge.
    EXPECT_NEAR(MapGeometry::mapPointForCoordinate({90, 0}).y, 0, 1e-3);
}

// A degree of longitude shrinks with the cosine of the latitude while a degree of latitude keeps
// its length. The same 20000 metres thus span more degrees of longitude in the north but equally
// many of latitude.
TEST(MapGeometryTest, RegionFromDistancesWidensWithLatitude) {
    auto equator = MapGeometry::regionWithDistance({0, 0}, 20000, 20000);
    auto north = MapGeometry::regionWithDistance({60, 0}, 20000, 20000);
    EXPECT_NEAR(equator.span.latitudeDelta, 20000 / MapGeometry::kMetresPerDegree, 1e-12);
    EXPECT_NEAR(equator.span.longitudeDelta, equator.span.latitudeDelta, 1e-12);
    EXPECT_NEAR(north.span.latitudeDelta, equator.span.latitudeDelta, 1e-12);
    EXPECT_NEAR(north.span.longitudeDelta, 2 * equator.span.latitudeDelta, 1e-9);  // cos 60 = 1/2
}

TEST(MapGeometryTest, BoundingRectOfPoints) {
    // No points give a default rectangle, and a single point gives one of zero width located at
    // that point.
    EXPECT_EQ(MapGeometry::boundingMapRect({}), MapRect{});
    MapRect one = MapGeometry::boundingMapRect({{10, 20}});
    EXPECT_EQ(one.width, 0);
    EXPECT_EQ(one.origin, MapGeometry::mapPointForCoordinate({10, 20}));
    // Map y grows southwards, so the top left corner combines the highest latitude with the lowest
    // longitude. The third point lies inside the other two and must not affect the box.
    MapRect box = MapGeometry::boundingMapRect({{10, 20}, {-5, 30}, {2, 25}});
    MapPoint topLeft = MapGeometry::mapPointForCoordinate({10, 20});
    MapPoint bottomRight = MapGeometry::mapPointForCoordinate({-5, 30});
    EXPECT_DOUBLE_EQ(box.origin.x, topLeft.x);
    EXPECT_DOUBLE_EQ(box.origin.y, topLeft.y);
    EXPECT_DOUBLE_EQ(box.width, bottomRight.x - topLeft.x);
    EXPECT_DOUBLE_EQ(box.height, bottomRight.y - topLeft.y);
}

TEST(MapViewTest, ShownRegionIsFittedToTheViewAndTheWorld) {
    struct Case {
        const char* name;
        Size view;
        CoordinateRegion asked;
    };
    // The view's proportions win over the requested ones. A 1 by 1 degree region at the equator in
    // a 320 by 480 view keeps 1 degree across and shows about 1.5 degrees down, since 480 / 320 =
    // 1.5.
    const Case cases[] = {
        {"square region in a tall view", {320, 480}, {{0, 0}, {1, 1}}},
        {"wide region in a tall view", {320, 480}, {{45, 7}, {0.1, 2}}},
        {"tall region in a wide view", {480, 320}, {{-20, 100}, {3, 0.5}}},
        {"tighter than the closest zoom", {320, 320}, {{10, 10}, {0, 0}}},
        {"more than the world", {320, 480}, {{0, 0}, {400, 900}}},
        {"an endless span near the pole", {320, 480}, {{89.9999, 0}, {1, INFINITY}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto map = mapOfSize(c.view.width, c.view.height);
        map->setRegion(c.asked, false);
        MapRect shown = map->visibleMapRect();
        EXPECT_NEAR(shown.width / shown.height, c.view.width / c.view.height, 1e-6);
        EXPECT_LE(shown.width, MapGeometry::kMapWorldSize * (1 + 1e-12));
        EXPECT_GE(shown.origin.x, 0);
        EXPECT_GE(shown.origin.y, 0);
        EXPECT_LE(shown.origin.y + shown.height, MapGeometry::kMapWorldSize * (1 + 1e-12));
        CoordinateRegion region = map->region();
        // A request with zero span is widened to the smallest span the map will show; the factor
        // just below 1 absorbs rounding.
        EXPECT_GE(region.span.longitudeDelta, MapView::kMinimumSpanDegrees * (1 - 1e-9));
        // Requests as large as the world are left out because they can't be met in full. In a 320
        // by 480 view the height is capped at the world's size, so the width reaches at most two
        // thirds of it, or 240 degrees.
        if (c.asked.span.longitudeDelta < 360 && c.asked.span.latitudeDelta < 170) {
            // Everything asked for shows.
            EXPECT_GE(region.span.longitudeDelta, c.asked.span.longitudeDelta * (1 - 1e-9));
            // Latitude is not linear in map height, so this bound is looser than the one for
            // longitude, and of the centre just the longitude is compared.
            EXPECT_GE(region.span.latitudeDelta, c.asked.span.latitudeDelta * 0.99);
            EXPECT_NEAR(region.center.longitude, c.asked.center.longitude, 1e-6);
        }
        // One call leaves one record, holding both the region as requested and the region after
        // fitting. The assertion guards the indexing that follows.
        ASSERT_EQ(map->regionChanges().size(), 1u);
        EXPECT_EQ(map->regionChanges()[0].requested, c.asked);
        EXPECT_EQ(map->regionChanges()[0].shown, region);
    }
}

TEST(MapViewTest, RegionsWithoutNumbersAreRefused) {
    auto map = mapOfSize(320, 480);
    map->setRegion({{10, 10}, {1, 1}}, true);
    MapRect before = map->visibleMapRect();
    // A centre must be finite, and a span must be neither NaN nor negative. An infinite span is a
    // different matter: the fitting test above passes one, and it is cut down to the world.
    for (CoordinateRegion bad : {CoordinateRegion{{NAN, 0}, {1, 1}}, CoordinateRegion{{0, 0}, {NAN, 1}},
                                 CoordinateRegion{{0, 0}, {1, -1}}, CoordinateRegion{{0, INFINITY}, {1, 1}}}) {
        map->setRegion(bad, true);
        EXPECT_EQ(map->visibleMapRect(), before);
    }
    map->setVisibleMapRect({{NAN, 0}, 10, 10}, false);
    EXPECT_EQ(map->visibleMapRect(), before);
    // Refused calls leave no record either. The one that remains is from the valid call at the
    // start, hence its animated flag.
    EXPECT_EQ(map->regionChanges().size(), 1u);
    EXPECT_TRUE(map->regionChanges()[0].animated);
}

class PinDelegate : public MapViewDelegate {
public:
    std::shared_ptr<MapAnnotationView> viewForAnnotation(MapView&,
                                                         const std::shared_ptr<MapAnnotation>& annotation) override {
        // A null view leaves the annotation without one of its own. The test of drawing then
        // expects the map's standard pin at that point.
        if (annotation->title() != "with view") return nullptr;
        auto view = std::make_shared<MapAnnotationView>(annotation, "");
        // Width and height differ, so a swap of the two would show in the frame checks.
        view->setFrame({0, 0, 10, 4});
        return view;
    }
    std::optional<MapOverlayRenderer> rendererForOverlay(MapView&, const std::shared_ptr<MapOverlay>&) override {
        return MapOverlayRenderer{Color::rgb255(44, 151, 222), std::nullopt, 0};
    }
    void regionDidChange(MapView&, bool animated) override { changes.push_back(animated); }
    std::vector<bool> changes;
};

TEST(MapViewTest, AnnotationViewsSitOnTheirPointsAndLeaveWithThem) {
    auto map = mapOfSize(200, 200);
    auto delegate = std::make_shared<PinDelegate>();
    map->delegate = delegate;
    map->setRegion({{0, 0}, {2, 2}}, false);
    auto withView = std::make_shared<PointAnnotation>(LocationCoordinate{0.5, 0.5}, "with view");
    auto plain = std::make_shared<PointAnnotation>(LocationCoordinate{0, 0}, "plain");
    // The same annotation is passed twice but must be held once, leaving two in the map.
    map->addAnnotations({withView, plain, withView});
    ASSERT_EQ(map->annotations().size(), 2u);
    auto view = map->viewForAnnotation(withView);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->annotation(), withView);
    EXPECT_EQ(map->viewForAnnotation(plain), nullptr);
    map->layoutIfNeeded();
    // Two degrees across 200 points make 100 points per degree. Half a degree east of the centre
    // is 100 + 50 = 150, and half a degree north is 100 - 50 = 50, because view y grows downwards.
    // The y tolerance is wider since the projection stretches latitude slightly.
    Point at = map->convertCoordinateToPoint(withView->coordinate());
    EXPECT_NEAR(at.x, 150, 0.01);
    EXPECT_NEAR(at.y, 50, 0.1);
    // The view's top left corner, not its middle, is placed on the point, and the size given by
    // the delegate is kept.
    EXPECT_EQ(view->frame().origin, at);
    EXPECT_EQ(view->frame().size, (Size{10, 4}));
    LocationCoordinate back = map->convertPointToCoordinate(at);
    EXPECT_NEAR(back.latitude, 0.5, 1e-9);
    EXPECT_NEAR(back.longitude, 0.5, 1e-9);

    // A new region moves the view on the next layout pass.
    map->setCenterCoordinate({0.5, 0.5}, true);
    map->layoutIfNeeded();
    EXPECT_NEAR(view->frame().origin.x, 100, 1e-3);
    // The delegate was set before the first region, so it heard both changes: setRegion without
    // animation, then setCenterCoordinate with it.
    EXPECT_EQ(delegate->changes, (std::vector<bool>{false, true}));

    map->removeAnnotations(map->annotations());
    EXPECT_TRUE(map->annotations().empty());
    // The local pointer keeps the view alive after removal, so it can still be asked whether it
    // has left the map.
    EXPECT_EQ(view->superview(), nullptr);
}

TEST(MapViewTest, OverlaysKeepTheirRenderersUntilRemoved) {
    auto map = mapOfSize(100, 100);
    auto delegate = std::make_shared<PinDelegate>();
    map->delegate = delegate;
    auto first = std::make_shared<MapCircle>(LocationCoordinate{0, 0}, 100);
    auto second = std::make_shared<MapCircle>(LocationCoordinate{0, 0}, 200);
    map->addOverlay(first);
    map->addOverlay(second);
    map->removeOverlays({first});
    ASSERT_EQ(map->overlays().size(), 1u);
    EXPECT_EQ(map->overlays()[0], second);
    // A removed overlay yields an empty optional, while the one that moved up to index 0 is still
    // found by its own pointer.
    EXPECT_FALSE(map->rendererForOverlay(first).has_value());
    ASSERT_TRUE(map->rendererForOverlay(second).has_value());
    EXPECT_EQ(map->rendererForOverlay(second)->fillColor, Color::rgb255(44, 151, 222));
}

TEST(MapViewTest, ADragMovesTheMapWithTheFinger) {
    test::ViewHarness ui;
    auto root = std::make_shared<ViewController>();
    ui.setRootViewController(root);
    auto map = mapOfSize(320, 320);
    root->view()->addSubview(map);
    map->setRegion({{0, 0}, {10, 10}}, false);
    ui.pump();
    // Remembers the coordinate under the starting point before anything moves. The drag is 100
    // points right and 50 down, so this coordinate must end at (200, 150). At 32 points per degree
    // that is a shift of about 3 degrees, far from the world's edges, where clamping would
    // interfere.
    LocationCoordinate under = map->convertPointToCoordinate({100, 100});
    ui.drag({100, 100}, {200, 150});
    // What lay under the finger lies under it still.
    Point now = map->convertCoordinateToPoint(under);
    EXPECT_NEAR(now.x, 200, 0.5);
    EXPECT_NEAR(now.y, 150, 0.5);
    EXPECT_FALSE(map->regionChanges().back().animated);

    map->scrollEnabled = false;
    // With scrolling off, the same drag must add no region change; the count is taken beforehand
    // because the first drag has already added to it.
    size_t changes = map->regionChanges().size();
    ui.drag({100, 100}, {200, 150});
    EXPECT_EQ(map->regionChanges().size(), changes);
}

TEST(MapDrawingTest, GridStepsAreRoundAndFew) {
    struct Case {
        double span;
        double step;
    };
    // The steps are 1, 2 or 5 times a power of ten and cut the span into 4 to 8 parts: 360 / 50 =
    // 7.2, and 2 / 0.5 = 4. A span of zero allows no such division and gets the fixed step of 30.
    for (Case c : {Case{0.015, 0.002}, Case{1, 0.2}, Case{2, 0.5}, Case{8, 1}, Case{360, 50}, Case{0, 30}}) {
        SCOPED_TRACE(c.span);
        EXPECT_NEAR(MapDrawing::gridStep(c.span), c.step, 1e-12);
    }
}

TEST(MapDrawingTest, DrawsLandPinsCirclesAndAnnotationViews) {
    auto map = mapOfSize(200, 200);
    auto delegate = std::make_shared<PinDelegate>();
    map->delegate = delegate;
    map->setRegion({{0, 0.3}, {1.5, 1.5}}, false);
    map->addAnnotation(std::make_shared<PointAnnotation>(LocationCoordinate{0, 0}, "plain"));
    auto withView = std::make_shared<PointAnnotation>(LocationCoordinate{-0.5, 0.5}, "with view");
    map->addAnnotation(withView);
    map->viewForAnnotation(withView)->backgroundColor = Color::blackColor();
    // About 30 points across at this zoom.
    map->addOverlay(std::make_shared<MapCircle>(LocationCoordinate{0.5, 0.7}, 15000));
    // No layout pass is requested first, so rendering itself has to bring the annotation view to
    // its place.
    auto image = Renderer::render(*map, 1);
    ASSERT_NE(image, nullptr);

    Point pin = map->convertCoordinateToPoint({0, 0});
    // Samples 16 points above the coordinate, because the pin stands on its point and its body
    // lies over it.
    EXPECT_TRUE(near(image->pixelAtPoint({pin.x, pin.y - 16}), MapDrawing::pinColor()));
    Point circle = map->convertCoordinateToPoint({0.5, 0.7});
    // This sample is about 7 points from the circle's centre and so inside it. The one at 40
    // across and 40 down is about 57 points away, outside the circle yet still within the image;
    // it may fall on a grid line, so either color is accepted.
    Pixel inside = image->pixelAtPoint({circle.x + 5, circle.y + 5});
    EXPECT_LT(inside.red, 236 - 40);  // the blue tint over the land
    EXPECT_TRUE(near(image->pixelAtPoint({circle.x + 40, circle.y + 40}), MapDrawing::landColor()) ||
                near(image->pixelAtPoint({circle.x + 40, circle.y + 40}), MapDrawing::gridColor()));
    Point viewAt = map->convertCoordinateToPoint(withView->coordinate());
    // The view's corner sits on the coordinate, so half of its 10 by 4 size leads to its middle.
    EXPECT_TRUE(near(image->pixelAtPoint({viewAt.x + 5, viewAt.y + 2}), Color::blackColor()));
}

}  // namespace
}  // namespace tovik::kit::ui
