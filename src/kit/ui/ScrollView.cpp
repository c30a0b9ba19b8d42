#include "kit/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace tovik::kit::ui {

Point ScrollView::minimumContentOffset() const { return {-contentInset.left, -contentInset.top}; }

Point ScrollView::maximumContentOffset() const {
    Point low = minimumContentOffset();
    return {std::max(low.x, contentSize.width + contentInset.right - bounds().width()),
            std::max(low.y, contentSize.height + contentInset.bottom - bounds().height())};
}

Point ScrollView::clamped(Point offset) const {
    Point low = minimumContentOffset(), high = maximumContentOffset();
    return {std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y)};
}

void ScrollView::setContentOffset(Point offset, bool) {
    if (offset == contentOffset()) return;
    setBoundsOrigin(offset);
    setNeedsLayout();
    if (auto listener = delegate.lock()) listener->scrollViewDidScroll(*this);
}

void ScrollView::setZoomScale(double scale, bool) {
    double low = std::min(minimumZoomScale, maximumZoomScale), high = std::max(minimumZoomScale, maximumZoomScale);
    double fitted = std::isnan(scale) ? zoomScale_ : std::clamp(scale, low, high);
    if (fitted == zoomScale_) return;
    if (zoomScale_ == 1) unzoomedContentSize_ = contentSize;
    zoomScale_ = fitted;
    auto listener = delegate.lock();
    if (auto zoomed = listener ? listener->viewForZoomingInScrollView(*this) : nullptr)
        zoomed->transform = AffineTransform::scale(fitted, fitted);
    contentSize = {unzoomedContentSize_.width * fitted, unzoomedContentSize_.height * fitted};
    setContentOffset(clamped(contentOffset()));
    if (listener) listener->scrollViewDidZoom(*this);
}

bool ScrollView::accessibilityScroll(ScrollDirection direction) {
    double step = direction == ScrollDirection::Down ? bounds().height() : -bounds().height();
    Point target = clamped({contentOffset().x, contentOffset().y + step});
    if (target == contentOffset()) return false;
    setContentOffset(target);
    return true;
}

bool ScrollView::canFollow(double dx, double dy) const {
    if (!scrollEnabled) return false;
    const Point low = minimumContentOffset(), high = maximumContentOffset();
    return std::abs(dy) >= std::abs(dx) ? high.y > low.y : high.x > low.x;
}

bool ScrollView::insideScrollView() const {
    for (auto parent = superview(); parent; parent = parent->superview())
        if (std::dynamic_pointer_cast<ScrollView>(parent)) return true;
    return false;
}

void ScrollView::touchesBegan(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    tracking_ = true;
    dragging_ = false;
    handedOn_ = false;
    began_ = touches;
    touchStart_ = touches.front().location;
    offsetAtStart_ = contentOffset();
    lastMove_ = touchStart_;
    lastMoveTime_ = touches.front().timestamp;
    velocity_ = {};
}

void ScrollView::touchesMoved(const std::vector<Touch>& touches) {
    if (handedOn_) return View::touchesMoved(touches);
    if (!tracking_ || touches.empty()) return;
    Point at = touches.front().location;
    double dx = at.x - touchStart_.x, dy = at.y - touchStart_.y;
    if (!dragging_ && std::hypot(dx, dy) > kDragDistance && !canFollow(dx, dy) && insideScrollView()) {
        tracking_ = false;
        handedOn_ = true;
        View::touchesBegan(began_);
        return View::touchesMoved(touches);
    }
    if (!scrollEnabled) return;
    if (!dragging_) {
        if (std::hypot(dx, dy) <= kDragDistance) return;
        dragging_ = true;
        if (auto listener = delegate.lock()) listener->scrollViewWillBeginDragging(*this);
    }
    const double now = touches.front().timestamp;
    if (now > lastMoveTime_)
        velocity_ = {(lastMove_.x - at.x) / (now - lastMoveTime_), (lastMove_.y - at.y) / (now - lastMoveTime_)};
    lastMove_ = at;
    lastMoveTime_ = now;
    Point wanted{offsetAtStart_.x - dx, offsetAtStart_.y - dy};
    setContentOffset(bounces ? Point{clamped(wanted).x, wanted.y} : clamped(wanted));
}

void ScrollView::touchesEnded(const std::vector<Touch>& touches) {
    if (handedOn_) {
        handedOn_ = false;
        return View::touchesEnded(touches);
    }
    if (!tracking_) return;
    tracking_ = false;
    if (!dragging_) {
        if (!touches.empty()) tappedWithoutDragging(touches.front());
        return;
    }
    dragging_ = false;
    if (auto listener = delegate.lock()) listener->scrollViewDidEndDragging(*this, false);
    didEndDragging();
    settle();
}

void ScrollView::touchesCancelled(const std::vector<Touch>& touches) {
    if (handedOn_) {
        handedOn_ = false;
        return View::touchesCancelled(touches);
    }
    if (!tracking_) return;
    tracking_ = false;
    if (dragging_) {
        dragging_ = false;
        if (auto listener = delegate.lock()) listener->scrollViewDidEndDragging(*this, false);
        settle();
    }
}

void ScrollView::settle() {
    Point offset = clamped(contentOffset());
    if (pagingEnabled && bounds().width() > 0 && bounds().height() > 0) {
        const auto page = [](double at, double size, double speed) {
            const double pages = at / size;
            if (speed >= kFlickSpeed) return std::ceil(pages) * size;
            if (speed <= -kFlickSpeed) return std::floor(pages) * size;
            return std::round(pages) * size;
        };
        offset = clamped(
            {page(offset.x, bounds().width(), velocity_.x), page(offset.y, bounds().height(), velocity_.y)});
    }
    velocity_ = {};
    setContentOffset(offset);
}

}  // namespace tovik::kit::ui
