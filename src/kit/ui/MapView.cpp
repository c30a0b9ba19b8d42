/*
 * Keeps what the map shows as one rectangle of map points, from which the region, the coordinate
 * conversions and the annotation frames are derived. Requests and drags are fitted by
 * mapRectThatFits and end in show, which stores the rectangle, records the change, asks for layout
 * and tells the delegate. Annotations and overlays live in lists, with the delegate's views and
 * renderers in maps keyed by the object's address. The delegate is asked once, when an item is
 * added, so it has to be set before that.
 */
#include "kit/ui/MapView.h"

#include <algorithm>
#include <cmath>

#include "kit/log/Log.h"

namespace tovik::kit::ui {

namespace {

constexpr double kWorld = MapGeometry::kMapWorldSize;

bool isFiniteCoordinate(LocationCoordinate c) { return std::isfinite(c.latitude) && std::isfinite(c.longitude); }

// The side and offset along one axis, inside the world.
void fitAxis(double& origin, double& length) {
    // A side as long as the world, or one without a finite value, is cut to the world about its
    // centre, or about the world's middle when no centre can be computed.
    if (!std::isfinite(length) || !std::isfinite(origin) || length >= kWorld) {
        double center = std::isfinite(origin) && std::isfinite(length) ? origin + length / 2 : kWorld / 2;
        length = std::min(std::isfinite(length) ? length : kWorld, kWorld);
        origin = center - length / 2;
    }
    // The length is at most kWorld here, so the upper bound is not below the lower one, as
    // std::clamp requires. A rectangle over the edge slides back in and keeps its length: an
    // origin of -100 becomes 0.
    origin = std::clamp(origin, 0.0, kWorld - length);
}

}  // namespace

// The order matters: the minimum first, then the view's shape, then the world's limit, and last
// the position. The centre is taken before any side changes, so that growth spreads evenly around
// it.
MapRect MapView::mapRectThatFits(const MapRect& asked) const {
    MapRect rect = asked;
    MapPoint center = rect.center();
    // About 372.8 map points, used for both sides.
    double minimum = kWorld * kMinimumSpanDegrees / 360;
    // Written as a negation so that NaN, which fails every comparison, is caught too: it becomes
    // the whole world, while a side that is merely too small becomes the minimum.
    if (!(rect.width >= minimum)) rect.width = std::isnan(rect.width) ? kWorld : minimum;
    if (!(rect.height >= minimum)) rect.height = std::isnan(rect.height) ? kWorld : minimum;
    // Infinite sides are capped before the ratio below, where infinity over infinity would give
    // NaN.
    if (!std::isfinite(rect.width) || !std::isfinite(rect.height)) {
        rect.width = std::min(rect.width, kWorld);
        rect.height = std::min(rect.height, kWorld);
    }
    Size size = bounds().size;
    if (size.width > 0 && size.height > 0) {
        // Only the side that is too short grows, so nothing asked for is cut off here: in a 400 by
        // 200 view, 1000 by 1000 becomes 2000 by 1000. A view without a size yet leaves the shape
        // as asked.
        double ratio = size.width / size.height;
        if (rect.width / rect.height < ratio) {
            rect.width = rect.height * ratio;
        } else {
            rect.height = rect.width / ratio;
        }
        // Within the world, the view's shape kept.
        double shrink = std::max(rect.width / kWorld, rect.height / kWorld);
        // Both sides shrink by the larger excess. The whole world in a 2:1 view has grown to two
        // worlds by one, and comes back as one by a half.
        if (shrink > 1) {
            rect.width /= shrink;
            rect.height /= shrink;
        }
    }
    rect.origin = {center.x - rect.width / 2, center.y - rect.height / 2};
    fitAxis(rect.origin.x, rect.width);
    fitAxis(rect.origin.y, rect.height);
    return rect;
}

CoordinateRegion MapView::regionThatFits(const CoordinateRegion& region) const {
    return MapGeometry::regionForMapRect(mapRectThatFits(MapGeometry::mapRectForRegion(region)));
}

void MapView::setRegion(const CoordinateRegion& region, bool animated) {
    // Zero and infinite spans pass: the fitting raises the first to the minimum and cuts the
    // second to the world.
    if (!isFiniteCoordinate(region.center) || std::isnan(region.span.latitudeDelta) ||
        std::isnan(region.span.longitudeDelta) || region.span.latitudeDelta < 0 || region.span.longitudeDelta < 0) {
        TLOG_WARN("[Map] Invalid region refused: centre {},{} span {},{}", region.center.latitude,
                  region.center.longitude, region.span.latitudeDelta, region.span.longitudeDelta);
        return;
    }
    show(mapRectThatFits(MapGeometry::mapRectForRegion(region)), region, animated);
}

void MapView::setVisibleMapRect(const MapRect& rect, bool animated) {
    if (!std::isfinite(rect.origin.x) || !std::isfinite(rect.origin.y) || std::isnan(rect.width) ||
        std::isnan(rect.height) || rect.width < 0 || rect.height < 0) {
        TLOG_WARN("[Map] Invalid map rectangle refused");
        return;
    }
    // The requested region is recorded from the rectangle as given, before fitting.
    show(mapRectThatFits(rect), MapGeometry::regionForMapRect(rect), animated);
}

void MapView::setCenterCoordinate(LocationCoordinate center, bool animated) {
    // The span is kept in degrees, so the rectangle is computed anew for the new latitude, not
    // just shifted.
    setRegion({center, region().span}, animated);
}

void MapView::show(const MapRect& rect, const CoordinateRegion& requested, bool animated) {
    // Stored first, because region() below reads it to record what is shown. Noting the size keeps
    // the next layout from fitting again unless the view has changed.
    visible_ = rect;
    fittedTo_ = bounds().size;
    regionChanges_.push_back({requested, region(), animated});
    setNeedsLayout();
    // Told last, so a delegate that asks for the region gets the new one.
    if (auto listener = delegate.lock()) listener->regionDidChange(*this, animated);
}

void MapView::addAnnotation(const std::shared_ptr<MapAnnotation>& annotation) {
    // Compared by pointer: two annotations at one coordinate are both kept.
    if (annotation == nullptr || std::find(annotations_.begin(), annotations_.end(), annotation) != annotations_.end())
        return;
    annotations_.push_back(annotation);
    auto listener = delegate.lock();
    if (auto view = listener ? listener->viewForAnnotation(*this, annotation) : nullptr) {
        annotationViews_[annotation.get()] = view;
        addSubview(view);
    }
    setNeedsLayout();
}

void MapView::addAnnotations(const std::vector<std::shared_ptr<MapAnnotation>>& annotations) {
    for (const auto& annotation : annotations) addAnnotation(annotation);
}

void MapView::removeAnnotation(const std::shared_ptr<MapAnnotation>& annotation) {
    auto found = std::find(annotations_.begin(), annotations_.end(), annotation);
    if (found == annotations_.end()) return;
    if (auto view = annotationViews_.find(annotation.get()); view != annotationViews_.end()) {
        view->second->removeFromSuperview();
        // The key is a bare address, so the entry must go with its annotation; otherwise a later
        // object at the same address could find the old view.
        annotationViews_.erase(view);
    }
    annotations_.erase(found);
}

void MapView::removeAnnotations(const std::vector<std::shared_ptr<MapAnnotation>>& annotations) {
    // A copy: the caller may pass annotations() itself.
    std::vector<std::shared_ptr<MapAnnotation>> gone = annotations;
    for (const auto& annotation : gone) removeAnnotation(annotation);
}

std::shared_ptr<MapAnnotationView> MapView::viewForAnnotation(const std::shared_ptr<MapAnnotation>& annotation) const {
    auto found = annotationViews_.find(annotation.get());
    return found == annotationViews_.end() ? nullptr : found->second;
}

void MapView::addOverlay(const std::shared_ptr<MapOverlay>& overlay) {
    if (overlay == nullptr || std::find(overlays_.begin(), overlays_.end(), overlay) != overlays_.end()) return;
    overlays_.push_back(overlay);
    auto listener = delegate.lock();
    if (auto renderer = listener ? listener->rendererForOverlay(*this, overlay) : std::nullopt)
        renderers_[overlay.get()] = *renderer;
}

void MapView::removeOverlay(const std::shared_ptr<MapOverlay>& overlay) {
    auto found = std::find(overlays_.begin(), overlays_.end(), overlay);
    if (found == overlays_.end()) return;
    // Done before the list is changed: the argument may refer to an element of overlays_, which
    // the erase below shifts.
    renderers_.erase(overlay.get());
    overlays_.erase(found);
}

void MapView::removeOverlays(const std::vector<std::shared_ptr<MapOverlay>>& overlays) {
    // Copied for the same reason as in removeAnnotations.
    std::vector<std::shared_ptr<MapOverlay>> gone = overlays;
    for (const auto& overlay : gone) removeOverlay(overlay);
}

std::optional<MapOverlayRenderer> MapView::rendererForOverlay(const std::shared_ptr<MapOverlay>& overlay) const {
    auto found = renderers_.find(overlay.get());
    if (found == renderers_.end()) return std::nullopt;
    return found->second;
}

Point MapView::convertCoordinateToPoint(LocationCoordinate coordinate) const {
    MapPoint p = MapGeometry::mapPointForCoordinate(coordinate);
    Rect b = bounds();
    // A linear scale from the visible rectangle to the bounds: a quarter of the way across a 400
    // wide view is 100 from its left edge. Coordinates out of sight give points outside the
    // bounds.
    return {b.x() + (p.x - visible_.origin.x) / visible_.width * b.width(),
            b.y() + (p.y - visible_.origin.y) / visible_.height * b.height()};
}

LocationCoordinate MapView::convertPointToCoordinate(Point point) const {
    Rect b = bounds();
    // Without a size there is no scale to divide by, so the centre stands in.
    if (b.width() <= 0 || b.height() <= 0) return region().center;
    return MapGeometry::coordinateForMapPoint({visible_.origin.x + (point.x - b.x()) / b.width() * visible_.width,
                                               visible_.origin.y + (point.y - b.y()) / b.height() * visible_.height});
}

void MapView::touchesBegan(const std::vector<Touch>& touches) {
    if (!scrollEnabled || touches.size() != 1) return View::touchesBegan(touches);
    // A set dragFrom_ marks a drag as the map's own; touchesMoved and touchesEnded go by it.
    dragFrom_ = locationOfTouch(touches.front());
}

void MapView::touchesMoved(const std::vector<Touch>& touches) {
    if (!dragFrom_ || touches.empty() || bounds().width() <= 0 || bounds().height() <= 0) return;
    Point to = locationOfTouch(touches.front());
    MapRect moved = visible_;
    // The map follows the finger: the shown rectangle goes the other way.
    moved.origin.x -= (to.x - dragFrom_->x) / bounds().width() * visible_.width;
    // A finger moving down 100 in a 400 high view moves the origin up by a quarter of the visible
    // height.
    moved.origin.y -= (to.y - dragFrom_->y) / bounds().height() * visible_.height;
    // Each move counts from the last one, so travel past the world's edge is not saved up, and
    // turning back moves the map at once.
    dragFrom_ = to;
    show(mapRectThatFits(moved), MapGeometry::regionForMapRect(moved), false);
}

void MapView::touchesEnded(const std::vector<Touch>& touches) {
    if (!dragFrom_) return View::touchesEnded(touches);
    dragFrom_.reset();
}

void MapView::layoutSubviews() {
    if (bounds().size != fittedTo_) {
        fittedTo_ = bounds().size;
        // Assigned directly, not through show, so a resize adds no region change and does not
        // notify the delegate.
        visible_ = mapRectThatFits(visible_);
    }
    for (const auto& annotation : annotations_) {
        auto view = viewForAnnotation(annotation);
        if (view == nullptr) continue;
        // The coordinate is read at every layout, so an annotation that has moved is placed anew
        // at the next one. The view keeps its size.
        view->setFrame({convertCoordinateToPoint(annotation->coordinate()), view->frame().size});
    }
}

}  // namespace tovik::kit::ui
