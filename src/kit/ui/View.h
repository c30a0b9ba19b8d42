#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/graphics/AffineTransform.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Geometry.h"
#include "kit/ui/GradientLayer.h"
#include "kit/ui/LayerAnimation.h"
#include "kit/ui/MenuController.h"
#include "kit/ui/Touch.h"

namespace tovik::kit {
class ImageContext;
}

namespace tovik::kit::ui {

class GestureRecognizer;
class LayoutConstraint;
class ViewController;
class Window;

// What a view keeps of its frame when its superview's size changes, bits to combine:
// each flexible part of an axis takes a share of the change by its current length
// (equal shares when those are all 0); with none flexible the view keeps its place
// and size on that axis.
enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    AutoresizingFlexibleLeftMargin = 1,
    AutoresizingFlexibleWidth = 2,
    AutoresizingFlexibleRightMargin = 4,
    AutoresizingFlexibleTopMargin = 8,
    AutoresizingFlexibleHeight = 16,
    AutoresizingFlexibleBottomMargin = 32,
};

// What a screen reader is told a view is, bits to combine.
enum AccessibilityTraits : uint64_t {
    AccessibilityTraitNone = 0,
    AccessibilityTraitButton = 1,
    AccessibilityTraitStaticText = 64,
    // Dimmed: the reader passes on to what lies inside (the accounts grid's rows).
    AccessibilityTraitNotEnabled = 256,
    // Its value goes up and down by the reader's swipes (a slider, a page-wise scroller).
    AccessibilityTraitAdjustable = 4096,
};

// A shadow cast by all that a view draws (its subviews too), under it: its alpha
// moved by the offset, blurred over the radius and filled with the colour at the
// opacity. Opacity 0 casts none. A view that clips to its bounds clips its shadow.
struct LayerShadow {
    Color color = Color::blackColor();
    Size offset{0, -3};
    double opacity = 0;
    double radius = 3;
};

// The headless view tree the screens build: frames, texts, images and states that a
// test harness reads back and a renderer draws. Main thread only.
//
// The frame is in the superview's coordinates and does not include the transform,
// which turns and scales the view about its centre.
class View : public std::enable_shared_from_this<View> {
public:
    virtual ~View() = default;

    Rect frame() const { return frame_; }
    // A new size also asks for a layout pass of the view and its superview.
    void setFrame(Rect frame);
    // The view's own coordinates: the origin is where its content starts (a scroll
    // view's offset), the size that of the frame.
    Rect bounds() const { return {boundsOrigin_, frame_.size}; }
    void setBoundsOrigin(Point origin) { boundsOrigin_ = origin; }
    Point center() const { return {frame_.x() + frame_.width() / 2, frame_.y() + frame_.height() / 2}; }
    void setCenter(Point center);

    std::shared_ptr<View> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // Adds the view on top of the others, taking it from its old superview first.
    void addSubview(const std::shared_ptr<View>& view);
    // The same at the position among the subviews (0: at the back; past the end: on top).
    void insertSubview(const std::shared_ptr<View>& view, size_t index);
    void removeFromSuperview();
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    // Whether this view is the given one or lies somewhere inside it.
    bool isDescendantOfView(const View* view) const;
    // The screen whose view this is, or nullptr.
    std::shared_ptr<ViewController> viewController() const { return viewController_.lock(); }
    // The window the view is in, or nullptr.
    std::shared_ptr<Window> window() const;
    // This view or the first of its descendants (depth first) with the tag.
    std::shared_ptr<View> viewWithTag(int tag);

    // A point or rectangle in this view's coordinates in those of another view of
    // the same tree (nullptr: the root of the tree). A rectangle becomes the
    // rectangle around its transformed corners.
    Point convertPointToView(Point point, const View* view) const;
    Point convertPointFromView(Point point, const View* view) const;
    Rect convertRectToView(Rect rect, const View* view) const;

    // Whether the point (own coordinates) is within the bounds.
    virtual bool pointInside(Point point) const;
    // The frontmost view under the point (own coordinates) that takes touches:
    // hidden views, those with touches off and nearly transparent ones are skipped
    // with all they contain.
    virtual std::shared_ptr<View> hitTest(Point point);

    // Touches delivered to the view they began in; by default passed on to the
    // superview (the next that may handle them).
    virtual void touchesBegan(const std::vector<Touch>& touches);
    virtual void touchesMoved(const std::vector<Touch>& touches);
    virtual void touchesEnded(const std::vector<Touch>& touches);
    virtual void touchesCancelled(const std::vector<Touch>& touches);
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestures_; }
    // The point of a touch in this view's coordinates.
    Point locationOfTouch(const Touch& touch) const { return convertPointFromView(touch.location, nullptr); }

    // Runs once a view from an interface file has all its parts and outlets.
    virtual void awakeFromNib() {}

    // A view's own drawing, in its own coordinates, over its background and under its
    // subviews; the rectangle is the part to draw.
    virtual void drawRect(ImageContext&, Rect) {}

    // Layer animations by key; adding under a key replaces the one there.
    void addAnimation(LayerAnimation animation, const std::string& key) { animations_[key] = std::move(animation); }
    void removeAnimationForKey(const std::string& key) { animations_.erase(key); }
    void removeAllAnimations() { animations_.clear(); }
    const std::map<std::string, LayerAnimation>& animations() const { return animations_; }

    // Keyboard focus: one view at a time takes the keys. Becoming it asks the one
    // that has it to resign first, and fails when that one refuses.
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    static std::shared_ptr<View> firstResponder();
    // The edits the view offers in the edit menu while it is the first responder.
    virtual bool canPerformAction(EditAction) const { return false; }
    // Called for an edit that canPerformAction allowed.
    virtual void performEditAction(EditAction) {}

    // Layout: constraints held by this view place it and the views inside it; a
    // layout pass solves them and then calls layoutSubviews() where it was asked for.
    void addConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
    void removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return constraints_; }
    void setNeedsLayout() { needsLayout_ = true; }
    bool needsLayout() const { return needsLayout_; }
    // Runs the layout pass over this view's tree now.
    void layoutIfNeeded();
    // Places the subviews in code; runs in the layout pass after the constraints.
    virtual void layoutSubviews() {}

    // Where set, the view shows only where this view's drawing (placed by its frame
    // in this view's own coordinates) is opaque, by its alpha. It is no subview: it
    // takes no touches and is drawn for nothing else.
    std::shared_ptr<View> maskView;
    // Gradients behind the view's own drawing and its subviews, back to front.
    std::vector<GradientLayer> sublayers;
    std::optional<Color> backgroundColor;
    bool hidden = false;
    bool clipsToBounds = false;
    double cornerRadius = 0;
    double borderWidth = 0;
    std::optional<Color> borderColor;
    std::optional<Color> tintColor;
    LayerShadow layerShadow;
    // How this view follows its superview's size changes (AutoresizingMask bits),
    // and whether this view's own size changes move its subviews by theirs.
    unsigned autoresizingMask = AutoresizingNone;
    bool autoresizesSubviews = true;
    uint64_t accessibilityTraits = AccessibilityTraitNone;
    std::string accessibilityLabel;
    std::string accessibilityIdentifier;
    // What a screen reader says after the label: the value, then the hint.
    std::string accessibilityValue;
    std::string accessibilityHint;
    // Whether a screen reader stops at this view itself, and whether it skips all
    // that the view contains.
    bool isAccessibilityElement = false;
    bool accessibilityElementsHidden = false;
    double alpha = 1;
    int tag = 0;
    AffineTransform transform;
    bool userInteractionEnabled = true;

private:
    friend class LayoutPass;
    friend class ViewController;
    // Moves the view into this one without telling screens that it appeared.
    void attach(const std::shared_ptr<View>& view, size_t index);
    // Moves and sizes the subviews by their masks after this view went from the size.
    void resizeSubviews(Size oldSize);
    void detach();
    // The transform from own coordinates into the superview's.
    AffineTransform toSuperview() const;
    // The transform from own coordinates into those of the root of the tree.
    AffineTransform toRoot() const;

    Rect frame_;
    Point boundsOrigin_;
    std::weak_ptr<View> superview_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
    std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
    std::map<std::string, LayerAnimation> animations_;
    bool needsLayout_ = true;
    // The screen whose view this is.
    std::weak_ptr<ViewController> viewController_;
};

}  // namespace tovik::kit::ui
