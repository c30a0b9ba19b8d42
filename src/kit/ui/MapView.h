#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/graphics/Color.h"
#include "kit/ui/MapGeometry.h"
#include "kit/ui/View.h"

namespace tovik::kit::ui {

// Something a map marks at a coordinate, with the texts of its callout.
class MapAnnotation {
public:
    virtual ~MapAnnotation() = default;
    virtual LocationCoordinate coordinate() const = 0;
    virtual std::string title() const { return {}; }
    virtual std::string subtitle() const { return {}; }
};

// The plain annotation: a coordinate with a title and a subtitle.
class PointAnnotation : public MapAnnotation {
public:
    PointAnnotation() = default;
    PointAnnotation(LocationCoordinate coordinate, std::string title, std::string subtitle = {})
        : coordinate_(coordinate), title_(std::move(title)), subtitle_(std::move(subtitle)) {}
    LocationCoordinate coordinate() const override { return coordinate_; }
    std::string title() const override { return title_; }
    std::string subtitle() const override { return subtitle_; }
    void setCoordinate(LocationCoordinate coordinate) { coordinate_ = coordinate; }
    void setTitle(std::string title) { title_ = std::move(title); }
    void setSubtitle(std::string subtitle) { subtitle_ = std::move(subtitle); }

private:
    LocationCoordinate coordinate_;
    std::string title_;
    std::string subtitle_;
};

// A shape laid over the map.
class MapOverlay {
public:
    virtual ~MapOverlay() = default;
};

// A circle of a radius in metres, such as the accuracy of a position.
class MapCircle : public MapOverlay {
public:
    MapCircle(LocationCoordinate center, double radiusMetres) : center_(center), radius_(radiusMetres) {}
    LocationCoordinate coordinate() const { return center_; }
    double radius() const { return radius_; }

private:
    LocationCoordinate center_;
    double radius_;
};

// How an overlay is drawn.
struct MapOverlayRenderer {
    std::optional<Color> fillColor;
    std::optional<Color> strokeColor;
    double lineWidth = 0;
};

// The view that stands for an annotation on the map. The map places the view's
// origin on the annotation's point; what the view holds may lie outside its bounds.
class MapAnnotationView : public View {
public:
    MapAnnotationView(std::shared_ptr<MapAnnotation> annotation, std::string reuseIdentifier)
        : annotation_(std::move(annotation)), reuseIdentifier_(std::move(reuseIdentifier)) {}
    const std::shared_ptr<MapAnnotation>& annotation() const { return annotation_; }
    void setAnnotation(std::shared_ptr<MapAnnotation> annotation) { annotation_ = std::move(annotation); }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }

private:
    std::shared_ptr<MapAnnotation> annotation_;
    std::string reuseIdentifier_;
};

class MapView;

// What a map asks of the screen that shows it. Every answer is optional: without a
// view an annotation is drawn as the map's own pin, without a renderer an overlay
// is not drawn.
class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;
    virtual std::shared_ptr<MapAnnotationView> viewForAnnotation(MapView&, const std::shared_ptr<MapAnnotation>&) {
        return nullptr;
    }
    virtual std::optional<MapOverlayRenderer> rendererForOverlay(MapView&, const std::shared_ptr<MapOverlay>&) {
        return std::nullopt;
    }
    virtual void regionDidChange(MapView&, bool /*animated*/) {}
};

// A map without tiles: the region it shows, its annotations with their views and its
// overlays. The region shown is always fitted to the view's shape and to the world
// (as regionThatFits answers); the regions asked for are recorded with their
// animation flag, since motion is recorded rather than played. Main thread only.
class MapView : public View {
public:
    // The narrowest span shown, in degrees: the closest the map zooms in.
    static constexpr double kMinimumSpanDegrees = 0.0005;

    // What lies beyond the map's edges (the callouts of pins near them) is cut there.
    MapView() { clipsToBounds = true; }

    struct RegionChange {
        CoordinateRegion requested;
        CoordinateRegion shown;
        bool animated = false;
    };

    CoordinateRegion region() const { return MapGeometry::regionForMapRect(visible_); }
    MapRect visibleMapRect() const { return visible_; }
    // A region without a number in it (or with a negative span) is refused with a
    // warning and changes nothing.
    void setRegion(const CoordinateRegion& region, bool animated);
    void setVisibleMapRect(const MapRect& rect, bool animated);
    void setCenterCoordinate(LocationCoordinate center, bool animated);
    // The region that shows at least all of the given one in this view's shape,
    // within the world and no closer than the minimum span.
    CoordinateRegion regionThatFits(const CoordinateRegion& region) const;
    MapRect mapRectThatFits(const MapRect& rect) const;
    const std::vector<RegionChange>& regionChanges() const { return regionChanges_; }

    void addAnnotation(const std::shared_ptr<MapAnnotation>& annotation);
    void addAnnotations(const std::vector<std::shared_ptr<MapAnnotation>>& annotations);
    void removeAnnotation(const std::shared_ptr<MapAnnotation>& annotation);
    void removeAnnotations(const std::vector<std::shared_ptr<MapAnnotation>>& annotations);
    const std::vector<std::shared_ptr<MapAnnotation>>& annotations() const { return annotations_; }
    // The view the delegate gave the annotation; nullptr when it is drawn as a pin.
    std::shared_ptr<MapAnnotationView> viewForAnnotation(const std::shared_ptr<MapAnnotation>& annotation) const;

    void addOverlay(const std::shared_ptr<MapOverlay>& overlay);
    void removeOverlay(const std::shared_ptr<MapOverlay>& overlay);
    void removeOverlays(const std::vector<std::shared_ptr<MapOverlay>>& overlays);
    const std::vector<std::shared_ptr<MapOverlay>>& overlays() const { return overlays_; }
    // The renderer the delegate gave the overlay when it was added.
    std::optional<MapOverlayRenderer> rendererForOverlay(const std::shared_ptr<MapOverlay>& overlay) const;

    // Where a coordinate lies in this view's own coordinates, by the region shown.
    Point convertCoordinateToPoint(LocationCoordinate coordinate) const;
    LocationCoordinate convertPointToCoordinate(Point point) const;

    std::weak_ptr<MapViewDelegate> delegate;
    bool showsUserLocation = false;
    bool showsTraffic = false;
    // A finger dragged over the map moves it along, as a person expects.
    bool scrollEnabled = true;

    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;

    // Fits the shown region to a new size and places the annotation views on their points.
    void layoutSubviews() override;

private:
    void show(const MapRect& rect, const CoordinateRegion& requested, bool animated);

    MapRect visible_ = {{0, 0}, MapGeometry::kMapWorldSize, MapGeometry::kMapWorldSize};
    // The view's size the shown rectangle was fitted to: a region asked for before the
    // view had its size is fitted again, about the same centre, once it has one.
    Size fittedTo_;
    std::vector<RegionChange> regionChanges_;
    std::vector<std::shared_ptr<MapAnnotation>> annotations_;
    std::map<const MapAnnotation*, std::shared_ptr<MapAnnotationView>> annotationViews_;
    std::vector<std::shared_ptr<MapOverlay>> overlays_;
    std::map<const MapOverlay*, MapOverlayRenderer> renderers_;
    // Where the dragging finger was last, in own coordinates.
    std::optional<Point> dragFrom_;
};

}  // namespace tovik::kit::ui
