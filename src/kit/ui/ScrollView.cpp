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

void ScrollView::touchesBegan(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    tracking_ = true;
    dragging_ = false;
    touchStart_ = touches.front().location;
    offsetAtStart_ = contentOffset();
}

void ScrollView::touchesMoved(const std::vector<Touch>& touches) {
    if (!tracking_ || touches.empty() || !scrollEnabled) return;
    Point at = touches.front().location;
    double dx = at.x - touchStart_.x, dy = at.y - touchStart_.y;
    if (!dragging_) {
        if (std::hypot(dx, dy) <= kDragDistance) return;
        dragging_ = true;
        if (auto listener = delegate.lock()) listener->scrollViewWillBeginDragging(*this);
    }
    Point wanted{offsetAtStart_.x - dx, offsetAtStart_.y - dy};
    setContentOffset(bounces ? Point{clamped(wanted).x, wanted.y} : clamped(wanted));
}

void ScrollView::touchesEnded(const std::vector<Touch>& touches) {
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

void ScrollView::touchesCancelled(const std::vector<Touch>&) {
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
        offset = clamped({std::round(offset.x / bounds().width()) * bounds().width(),
                          std::round(offset.y / bounds().height()) * bounds().height()});
    }
    setContentOffset(offset);
}

}  // namespace tovik::kit::ui
