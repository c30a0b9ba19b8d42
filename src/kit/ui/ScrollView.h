#pragma once

#include <memory>
#include <vector>

#include "kit/ui/View.h"

namespace tovik::kit {
class RunLoopTimer;
}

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
// the next page in the drag's direction when the finger left at kFlickSpeed or more;
// the content does not glide on, and the delegate hears the drag end where the
// content rests). Inside
// another scroll view, a drag this one cannot follow (scrolling off, or the content
// no larger than the bounds along the drag) goes on to the enclosing one. The zoom
// scale stays within its limits. The content shows only within the bounds: what is
// scrolled out is not drawn over the bars beside it.
// A press on a control inside is held from the control for kContentTouchDelay
// (while delaysContentTouches), so that a drag that begins on a button scrolls:
// a press that moves past kDragDistance first drags the content and the control
// never hears of it; one that stays reaches the control after the delay, and one
// let go sooner reaches it whole at the release (down, then up). A control that
// has the press is told it was cancelled once the content drags. A held press that
// moves along a direction the content cannot scroll (sideways on a list that scrolls
// up and down) goes to the control at once, for good: a slider's thumb follows it.
// Main thread only.
class ScrollView : public View {
public:
    ScrollView() { clipsToBounds = true; }
    ~ScrollView() override;
    static constexpr double kDragDistance = 10;
    static constexpr double kContentTouchDelay = 0.15;
    // Points a second.
    static constexpr double kFlickSpeed = 300;
    enum class ScrollDirection { Up, Down };

    Size contentSize;
    EdgeInsets contentInset;
    bool scrollEnabled = true;
    bool pagingEnabled = false;
    bool bounces = true;
    bool delaysContentTouches = true;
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

    // The scroll view that holds a press on the view (a control, or a part of one): the
    // nearest one around the control that scrolls, when it delays its content's
    // touches; else nullptr.
    static std::shared_ptr<ScrollView> holderOfPressOn(const View& view);
    // The press begins on the content (a control inside): this scroll view hears it
    // and hands it on as the rules above say; its later touches come here too.
    void holdContentTouches(const std::shared_ptr<View>& content, const std::vector<Touch>& touches);
    // A press on a control inside waits for the delay.
    bool holdsContentTouch() const { return contentTouch_ == ContentTouch::Held; }

protected:
    // A touch that ended without dragging (a tap on the content).
    virtual void tappedWithoutDragging(const Touch&) {}
    // A drag ended, before the content comes back within its limits.
    virtual void didEndDragging() {}
    // The offset brought within the limits.
    Point clamped(Point offset) const;
    // The press began on a control inside, which has it or may yet get it.
    bool pressIsOnContent() const { return contentTouch_ != ContentTouch::None; }

private:
    // Where a press on a control inside stands.
    enum class ContentTouch {
        None,
        // Not yet told to the control.
        Held,
        // The control has the press; the content may still drag and cancel it.
        Touched,
        // The control has the rest of the press: the scroll view only passes it on.
        Owned,
    };
    // Whether a motion this far from the press drags (this content or the one around it).
    bool dragsAlong(double dx, double dy) const;
    // The held press told to the control, when it is still inside.
    void touchContent();
    void endContentTouch();

    void settle();
    void endDragging();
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
    ContentTouch contentTouch_ = ContentTouch::None;
    std::shared_ptr<View> content_;
    std::shared_ptr<RunLoopTimer> contentTimer_;
};

}  // namespace tovik::kit::ui
