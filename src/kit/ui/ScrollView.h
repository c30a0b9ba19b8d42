#pragma once

#include <memory>
#include <vector>

#include "kit/ui/View.h"

namespace tovik::kit::ui {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
    virtual std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) { return nullptr; }
    virtual void scrollViewDidZoom(ScrollView&) {}
};

// A view whose content (its subviews, over contentSize) moves under its bounds: the
// content offset is the bounds origin. A finger that moves more than kDragDistance
// drags the content (motion is not animated: the offset follows at once, and on
// release it comes back within the content, to the nearest page when paging, or on to
// the next page in the drag's direction when the finger left at kFlickSpeed or more). Inside
// another scroll view, a drag this one cannot follow (scrolling off, or the content
// no larger than the bounds along the drag) goes on to the enclosing one. The zoom
// scale stays within its limits. The content shows only within the bounds: what is
// scrolled out is not drawn over the bars beside it. Main thread only.
class ScrollView : public View {
public:
    ScrollView() { clipsToBounds = true; }
    static constexpr double kDragDistance = 10;
    // Points a second.
    static constexpr double kFlickSpeed = 300;
    enum class ScrollDirection { Up, Down };

    Size contentSize;
    EdgeInsets contentInset;
    bool scrollEnabled = true;
    bool pagingEnabled = false;
    bool bounces = true;
    std::weak_ptr<ScrollViewDelegate> delegate;

    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset, bool animated = false);
    // The offsets the content may rest at (the insets included).
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    // The content's bottom is in view: scrolled to the end, or all of it shows.
    bool showsContentEnd() const {
        return contentSize.height <= contentOffset().y + bounds().height() - contentInset.bottom;
    }

    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return false; }

    double minimumZoomScale = 1;
    double maximumZoomScale = 1;
    double zoomScale() const { return zoomScale_; }
    // Held within the limits; scales the delegate's zooming view and the content.
    void setZoomScale(double scale, bool animated = false);

    // A screen reader's page scroll: a bounds height further; false at the end.
    bool accessibilityScroll(ScrollDirection direction);

    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;

protected:
    // A touch that ended without dragging (a tap on the content).
    virtual void tappedWithoutDragging(const Touch&) {}
    // A drag ended, before the content comes back within its limits.
    virtual void didEndDragging() {}
    // The offset brought within the limits.
    Point clamped(Point offset) const;

private:
    void settle();
    // Whether the content can move along the main direction of the motion.
    bool canFollow(double dx, double dy) const;
    bool insideScrollView() const;

    bool tracking_ = false;
    // The drag went on to the enclosing scroll view, with the touches that began it.
    bool handedOn_ = false;
    std::vector<Touch> began_;
    bool dragging_ = false;
    Point touchStart_;
    Point offsetAtStart_;
    // The finger's last place and time, and the content's speed from the move before.
    Point lastMove_;
    double lastMoveTime_ = 0;
    Point velocity_;
    double zoomScale_ = 1;
    Size unzoomedContentSize_;
};

}  // namespace tovik::kit::ui
