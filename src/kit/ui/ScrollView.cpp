/*
 * Turns touches into changes of the bounds origin and shares each press between the scroll view, a
 * control inside it and an enclosing scroll view. A press on a control comes in through
 * holdContentTouches, which records it with touchesBegan and starts a delay; contentTouch_ then
 * decides who hears the moves and the release. Moves compute the offset from where the press
 * began, and the end of a drag settles the content before the delegate hears of it. Offsets are
 * applied through setContentOffset, which does not clamp, so callers clamp first where the limits
 * matter.
 */
#include "kit/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "kit/runloop/RunLoopTimer.h"
#include "kit/ui/Control.h"

namespace tovik::kit::ui {

ScrollView::~ScrollView() {
    if (contentTimer_) contentTimer_->invalidate();
}

Point ScrollView::minimumContentOffset() const { return {-contentInset.left, -contentInset.top}; }

// Content smaller than the bounds gives the minimum, not a lower value: without insets, a height
// of 300 in bounds of 500 gives -200, raised to 0. This keeps low <= high, which std::clamp in
// clamped() requires.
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
    // An unchanged offset causes no layout and no scrollViewDidScroll. On a change the origin
    // moves first, so the delegate reads the new offset.
    if (offset == contentOffset()) return;
    setBoundsOrigin(offset);
    setNeedsLayout();
    if (auto listener = delegate.lock()) listener->scrollViewDidScroll(*this);
}

void ScrollView::setZoomScale(double scale, bool) {
    // The limits are put in order because std::clamp needs low <= high, and a NaN scale keeps the
    // current one, since clamping cannot bring NaN into a range.
    double low = std::min(minimumZoomScale, maximumZoomScale), high = std::max(minimumZoomScale, maximumZoomScale);
    double fitted = std::isnan(scale) ? zoomScale_ : std::clamp(scale, low, high);
    if (fitted == zoomScale_) return;
    // The size is taken as the scale leaves 1, and each zoomed size is computed from it, so scales
    // do not compound: a width of 100 becomes 200 at 2, then 300 at 3, not 600.
    if (zoomScale_ == 1) unzoomedContentSize_ = contentSize;
    zoomScale_ = fitted;
    auto listener = delegate.lock();
    if (auto zoomed = listener ? listener->viewForZoomingInScrollView(*this) : nullptr)
        zoomed->transform = AffineTransform::scale(fitted, fitted);
    contentSize = {unzoomedContentSize_.width * fitted, unzoomedContentSize_.height * fitted};
    // Zooming out can leave the offset past the new end, so it is clamped against the new
    // contentSize before the delegate hears of the zoom.
    setContentOffset(clamped(contentOffset()));
    if (listener) listener->scrollViewDidZoom(*this);
}

bool ScrollView::accessibilityScroll(ScrollDirection direction) {
    double step = direction == ScrollDirection::Down ? bounds().height() : -bounds().height();
    // The last step may be shorter than a page: with content of 1000 in bounds of 400, Down goes
    // 0, 400, 600, and then returns false because the clamped target no longer differs.
    Point target = clamped({contentOffset().x, contentOffset().y + step});
    if (target == contentOffset()) return false;
    setContentOffset(target);
    return true;
}

bool ScrollView::canFollow(double dx, double dy) const {
    if (!scrollEnabled) return false;
    const Point low = minimumContentOffset(), high = maximumContentOffset();
    // Equal distances count as vertical. Without insets, content that exactly fits gives high ==
    // low and cannot be followed.
    return std::abs(dy) >= std::abs(dx) ? high.y > low.y : high.x > low.x;
}

bool ScrollView::insideScrollView() const {
    for (auto parent = superview(); parent; parent = parent->superview())
        if (std::dynamic_pointer_cast<ScrollView>(parent)) return true;
    return false;
}

std::shared_ptr<ScrollView> ScrollView::holderOfPressOn(const View& view) {
    // The press reaches the first control up from the view (a button's title passes
    // it on); a scroll view before any control has it as its own.
    bool onControl = dynamic_cast<const Control*>(&view) != nullptr;
    for (auto parent = view.superview(); parent; parent = parent->superview()) {
        auto scroll = std::dynamic_pointer_cast<ScrollView>(parent);
        if (scroll && !onControl) return nullptr;
        // A scroll view with scrolling off is passed over in favour of one further out, but the
        // first enabled one ends the search even when it does not delay touches.
        if (scroll && scroll->scrollEnabled) return scroll->delaysContentTouches ? scroll : nullptr;
        onControl = onControl || std::dynamic_pointer_cast<Control>(parent) != nullptr;
    }
    return nullptr;
}

void ScrollView::holdContentTouches(const std::shared_ptr<View>& content, const std::vector<Touch>& touches) {
    // This comes first because touchesBegan clears any earlier content touch; run later, it would
    // wipe the Held state set below.
    touchesBegan(touches);
    if (!tracking_ || content == nullptr) return;
    contentTouch_ = ContentTouch::Held;
    content_ = content;
    // The scroll view owns the timer, so a strong pointer in the callback could keep both alive in
    // a cycle.
    std::weak_ptr<ScrollView> weakSelf = std::static_pointer_cast<ScrollView>(shared_from_this());
    contentTimer_ = RunLoopTimer::schedule(RunLoop::main(), kContentTouchDelay, false, [weakSelf] {
        auto self = weakSelf.lock();
        if (self && self->contentTouch_ == ContentTouch::Held) self->touchContent();
    });
}

void ScrollView::touchContent() {
    if (contentTimer_) contentTimer_->invalidate();
    contentTimer_.reset();
    // A control taken away meanwhile (its row reloaded) leaves the press to the scroll view.
    if (content_ == nullptr || !content_->isDescendantOfView(this)) return endContentTouch();
    contentTouch_ = ContentTouch::Touched;
    // The local copy keeps the control alive if its handler leads to endContentTouch, which resets
    // content_. The control gets the touches that began the press, even when the finger has moved
    // since.
    auto content = content_;
    content->touchesBegan(began_);
}

void ScrollView::endContentTouch() {
    if (contentTimer_) contentTimer_->invalidate();
    contentTimer_.reset();
    contentTouch_ = ContentTouch::None;
    content_.reset();
}

bool ScrollView::dragsAlong(double dx, double dy) const {
    if (!canFollow(dx, dy) && insideScrollView()) return true;
    if (!scrollEnabled) return false;
    // With bounces on, a vertical drag counts even when the content fits, since touchesMoved lets
    // y pass the limits. A sideways drag needs room to scroll because x is always clamped there.
    return std::abs(dy) >= std::abs(dx) ? bounces || canFollow(dx, dy) : canFollow(dx, dy);
}

void ScrollView::touchesBegan(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    endContentTouch();
    tracking_ = true;
    dragging_ = false;
    handedOn_ = false;
    // Kept whole so the press can be replayed from its start, to the control in touchContent or to
    // the enclosing scroll view in touchesMoved.
    began_ = touches;
    touchStart_ = touches.front().location;
    offsetAtStart_ = contentOffset();
    lastMove_ = touchStart_;
    lastMoveTime_ = touches.front().timestamp;
    velocity_ = {};
}

void ScrollView::touchesMoved(const std::vector<Touch>& touches) {
    if (contentTouch_ != ContentTouch::None && !touches.empty()) {
        auto content = content_;
        if (contentTouch_ == ContentTouch::Owned) return content->touchesMoved(touches);
        const Point at = touches.front().location;
        const double dx = at.x - touchStart_.x, dy = at.y - touchStart_.y;
        // Nothing is decided until the finger is more than kDragDistance from the start: a move of
        // (6, 8) is exactly 10 and still waits.
        if (std::hypot(dx, dy) <= kDragDistance) {
            if (contentTouch_ == ContentTouch::Touched) content->touchesMoved(touches);
            return;
        }
        if (!dragsAlong(dx, dy)) {
            // A held control must hear the press begin before it hears a move. If it has left the
            // scroll view, touchContent resets the state to None and the move falls through to the
            // scroll view's own handling.
            if (contentTouch_ == ContentTouch::Held) touchContent();
            if (contentTouch_ == ContentTouch::Touched) {
                contentTouch_ = ContentTouch::Owned;
                tracking_ = false;
                return content->touchesMoved(touches);
            }
        } else {
            const bool touched = contentTouch_ == ContentTouch::Touched;
            // The state is cleared before the control is told, and only a control that heard the
            // press begin hears it cancelled.
            endContentTouch();
            if (touched) content->touchesCancelled(touches);
        }
    }
    if (handedOn_) return View::touchesMoved(touches);
    if (!tracking_ || touches.empty()) return;
    Point at = touches.front().location;
    double dx = at.x - touchStart_.x, dy = at.y - touchStart_.y;
    if (!dragging_ && std::hypot(dx, dy) > kDragDistance && !canFollow(dx, dy) && insideScrollView()) {
        tracking_ = false;
        handedOn_ = true;
        // The enclosing side gets the original touches first, so it measures the drag from where
        // the finger went down. With handedOn_ set, later moves and the end follow the same way.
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
    // Speed is in offset terms, opposite to the finger: from y 200 to 190 in 0.02 s gives 500. A
    // move without a later timestamp keeps the former speed and avoids a division by zero.
    if (now > lastMoveTime_)
        velocity_ = {(lastMove_.x - at.x) / (now - lastMoveTime_), (lastMove_.y - at.y) / (now - lastMoveTime_)};
    lastMove_ = at;
    lastMoveTime_ = now;
    // Measured from the start of the press rather than added up, so clamped moves leave no drift.
    // From offset 100, a finger 40 up (dy of -40) wants 140.
    Point wanted{offsetAtStart_.x - dx, offsetAtStart_.y - dy};
    setContentOffset(bounces ? Point{clamped(wanted).x, wanted.y} : clamped(wanted));
}

void ScrollView::touchesEnded(const std::vector<Touch>& touches) {
    if (contentTouch_ != ContentTouch::None) {
        auto content = content_;
        // Let go before the delay: the control hears the whole tap now.
        if (contentTouch_ == ContentTouch::Held) touchContent();
        // Still None here if the held control was gone; the release then counts as the scroll
        // view's own, possibly as a tap.
        if (contentTouch_ != ContentTouch::None) {
            tracking_ = false;
            endContentTouch();
            return content->touchesEnded(touches);
        }
    }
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
    didEndDragging();
    endDragging();
}

void ScrollView::endDragging() {
    // No deceleration follows: the delegate hears the end where the content rests.
    settle();
    if (auto listener = delegate.lock()) listener->scrollViewDidEndDragging(*this, false);
}

void ScrollView::touchesCancelled(const std::vector<Touch>& touches) {
    if (contentTouch_ != ContentTouch::None) {
        auto content = content_;
        // A control still Held never heard the press begin, so it hears no cancel either.
        const bool told = contentTouch_ != ContentTouch::Held;
        endContentTouch();
        if (told) content->touchesCancelled(touches);
    }
    if (handedOn_) {
        handedOn_ = false;
        return View::touchesCancelled(touches);
    }
    if (!tracking_) return;
    tracking_ = false;
    if (dragging_) {
        dragging_ = false;
        // A cancelled drag also settles, using the last speed for paging, but didEndDragging is
        // not called.
        endDragging();
    }
}

void ScrollView::settle() {
    Point offset = clamped(contentOffset());
    if (pagingEnabled && bounds().width() > 0 && bounds().height() > 0) {
        const auto page = [](double at, double size, double speed) {
            const double pages = at / size;
            // With pages 320 wide and an offset of 400, at is 1.25 pages: a slow release rounds to
            // 320, a speed of 300 goes on to 640, and -300 goes back to 320. The clamp afterwards
            // covers a last page that is only partly filled.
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
