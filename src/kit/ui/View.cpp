/*
 * Keeps a tree in which a view holds its subviews strongly and its superview weakly, and answers
 * questions of geometry, touch and focus by walking it. insertSubview() and removeFromSuperview()
 * look up the window around a move and tell ViewController when a view enters or leaves one.
 * Points climb the tree through toSuperview() and toRoot() and come down through the inverses.
 * Changes of size, subviews or constraints mark needsLayout_ and leave the solving to LayoutPass.
 * One focused view is shared by the whole process.
 */
#include "kit/ui/View.h"

#include <algorithm>
#include <cassert>

#include "kit/runloop/RunLoop.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/LayoutPass.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

namespace tovik::kit::ui {

namespace {
// Views this transparent are treated as absent by touches.
constexpr double kTouchAlphaLimit = 0.01;

// Held weakly, so focus keeps no view alive: once the focused view is destroyed, lock() gives
// nullptr and nobody has the focus.
std::weak_ptr<View>& focused() {
    static std::weak_ptr<View> view;
    return view;
}
}  // namespace

bool View::becomeFirstResponder() {
    if (!canBecomeFirstResponder()) return false;
    auto current = focused().lock();
    if (current.get() == this) return true;
    // The old view resigns before the new one is stored. If it refuses, the focus stays where it
    // was; if it agrees through the base method, Keyboard hears of two changes, first to no focus
    // and then to this view.
    if (current != nullptr && !current->resignFirstResponder()) return false;
    focused() = weak_from_this();
    Keyboard::focusChanged();
    return true;
}

// Returns true even when this view has no focus, since there is nothing to refuse. An override
// that returns false keeps another view from taking the focus.
bool View::resignFirstResponder() {
    if (isFirstResponder()) {
        focused().reset();
        Keyboard::focusChanged();
    }
    return true;
}

bool View::isFirstResponder() const { return focused().lock().get() == this; }

std::shared_ptr<View> View::firstResponder() { return focused().lock(); }

// A move without a new size asks for no layout. The superview is marked too, but not the views
// above it.
void View::setFrame(Rect frame) {
    Size oldSize = frame_.size;
    if (frame.size != oldSize) {
        needsLayout_ = true;
        if (auto parent = superview()) parent->needsLayout_ = true;
    }
    // Stored before resizeSubviews(), which reads the new size from frame_ and gets the old one as
    // its argument.
    frame_ = frame;
    if (frame.size != oldSize && autoresizesSubviews) resizeSubviews(oldSize);
}

namespace {
// One axis of a subview's frame (margin before, length, margin after, which add up
// to the superview's old length) given the change of that length.
void resizeAxis(double& start, double& length, double oldTotal, double change, bool flexStart, bool flexLength,
                bool flexEnd) {
    // The far margin is only worked out here, never handed back: it follows from the new start and
    // length.
    double end = oldTotal - start - length;
    double parts[] = {start, length, end};
    bool flexible[] = {flexStart, flexLength, flexEnd};
    double weight = 0;
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        if (!flexible[i]) continue;
        ++count;
        // A subview reaching past its superview has a negative margin, which counts as 0 so that
        // it cannot turn the shares around.
        weight += std::max(0.0, parts[i]);
    }
    if (count == 0) return;
    auto share = [&](int i) {
        if (!flexible[i]) return 0.0;
        // With a start of 20, a length of 60 and a change of 50, a flexible start and length weigh
        // 80 together: the start grows by 12.5 and the length by 37.5. If the flexible parts weigh
        // 0, two of them get 25 each, which also avoids a division by zero.
        return weight > 0 ? change * std::max(0.0, parts[i]) / weight : change / count;
    };
    start += share(0);
    // A shrink larger than the length stops at 0, and the rest of that share is dropped.
    length = std::max(0.0, length + share(1));
}
}  // namespace

void View::resizeSubviews(Size oldSize) {
    double dw = frame_.width() - oldSize.width, dh = frame_.height() - oldSize.height;
    std::vector<std::shared_ptr<View>> subviews = subviews_;
    for (const auto& subview : subviews) {
        unsigned mask = subview->autoresizingMask;
        if (mask == AutoresizingNone) continue;
        Rect f = subview->frame();
        double x = f.x(), y = f.y(), w = f.width(), h = f.height();
        resizeAxis(x, w, oldSize.width, dw, mask & AutoresizingFlexibleLeftMargin, mask & AutoresizingFlexibleWidth,
                   mask & AutoresizingFlexibleRightMargin);
        resizeAxis(y, h, oldSize.height, dh, mask & AutoresizingFlexibleTopMargin, mask & AutoresizingFlexibleHeight,
                   mask & AutoresizingFlexibleBottomMargin);
        // setFrame() carries the change further down, because a subview whose size changed resizes
        // its own subviews in turn.
        subview->setFrame({x, y, w, h});
    }
}

void View::setCenter(Point center) {
    setFrame({{center.x - frame_.width() / 2, center.y - frame_.height() / 2}, frame_.size});
}

// Detaching first keeps a view from standing in two subview lists. The index counts places after
// that removal, and one past the end is cut to the end.
void View::attach(const std::shared_ptr<View>& view, size_t index) {
    view->detach();
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())), view);
    view->superview_ = weak_from_this();
    needsLayout_ = true;
}

void View::detach() {
    // The strong pointer keeps the parent alive while its list is edited. A view without a
    // superview is left as it is.
    std::shared_ptr<View> parent = superview_.lock();
    superview_.reset();
    if (parent == nullptr) return;
    auto& siblings = parent->subviews_;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [this](const auto& v) { return v.get() == this; }),
                   siblings.end());
}

void View::addSubview(const std::shared_ptr<View>& view) { insertSubview(view, subviews_.size()); }

void View::insertSubview(const std::shared_ptr<View>& view, size_t index) {
    assert(RunLoop::isMainThread());
    // Refuses the view itself and any view around it, since either would close the tree into a
    // loop that the walks up to the root never leave.
    if (view == nullptr || isDescendantOfView(view.get())) return;
    // Asked before attach(), which changes the answer. A move inside one window gives the same
    // answer twice and tells no screen.
    bool wasInWindow = view->window() != nullptr;
    // Its own place counts before it leaves it.
    if (view->superview().get() == this) {
        auto at = std::find(subviews_.begin(), subviews_.end(), view);
        // Taking the view out shifts later ones down by one. In A, B, C, putting A at 2 becomes 1,
        // which gives B, A, C: still in front of the view that stood at 2.
        if (static_cast<size_t>(at - subviews_.begin()) < index && index > 0) --index;
    }
    attach(view, index);
    bool inWindow = view->window() != nullptr;
    if (inWindow != wasInWindow) ViewController::viewMovedWindow(*view, inWindow);
}

void View::removeFromSuperview() {
    assert(RunLoop::isMainThread());
    bool wasInWindow = window() != nullptr;
    // A field that leaves the window with the screen it is on takes no more keys:
    // its focus goes with it, and the keyboard that it held up goes down.
    auto responder = focused().lock();
    // Must come before detach(), while window() still finds the window for anything the resigning
    // view does with it.
    if (wasInWindow && responder && responder->isDescendantOfView(this)) responder->resignFirstResponder();
    detach();
    if (wasInWindow) ViewController::viewMovedWindow(*this, false);
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    auto found = std::find(subviews_.begin(), subviews_.end(), view);
    if (found == subviews_.end()) return;
    // Rotating keeps the order of the others: A, B, C with A brought forward becomes B, C, A.
    std::rotate(found, found + 1, subviews_.end());
}

bool View::isDescendantOfView(const View* view) const {
    for (const View* v = this; v != nullptr;) {
        if (v == view) return true;
        std::shared_ptr<View> parent = v->superview_.lock();
        v = parent.get();
    }
    return false;
}

std::shared_ptr<Window> View::window() const {
    std::shared_ptr<const View> root = shared_from_this();
    while (auto parent = root->superview()) root = parent;
    // The root need not be a window; a tree not yet placed in one gives nullptr. The view must be
    // owned by a shared_ptr for shared_from_this() to work.
    return std::dynamic_pointer_cast<Window>(std::const_pointer_cast<View>(root));
}

std::shared_ptr<View> View::viewWithTag(int wanted) {
    // Tags start at 0, so asking for 0 usually finds the view it is called on.
    if (tag == wanted) return shared_from_this();
    for (const auto& subview : subviews_) {
        if (auto found = subview->viewWithTag(wanted)) return found;
    }
    return nullptr;
}

// Moves the centre of the bounds to the origin, applies the transform there, then moves it to the
// frame's centre. With a frame at (10, 20) sized 100 by 50 and a bounds origin of (0, 30), the
// point (0, 30) becomes (-50, -25) and then (10, 20).
AffineTransform View::toSuperview() const {
    Rect b = bounds();
    Point c = center();
    return AffineTransform::translation(-(b.x() + b.width() / 2), -(b.y() + b.height() / 2))
        .concatenating(transform)
        .concatenating(AffineTransform::translation(c.x, c.y));
}

// Stops below the root, whose own frame and transform are left out, so for the root itself this is
// the identity.
AffineTransform View::toRoot() const {
    AffineTransform total;
    for (const View* v = this; v != nullptr;) {
        std::shared_ptr<View> parent = v->superview();
        if (parent == nullptr) break;
        total = total.concatenating(v->toSuperview());
        v = parent.get();
    }
    return total;
}

Point View::convertPointToView(Point point, const View* view) const {
    Point inRoot = toRoot().apply(point);
    // Goes up to the root and down again, so both views must share a root for the result to mean
    // anything.
    return view == nullptr ? inRoot : view->toRoot().inverted().apply(inRoot);
}

Point View::convertPointFromView(Point point, const View* view) const {
    if (view != nullptr) return view->convertPointToView(point, this);
    return toRoot().inverted().apply(point);
}

Rect View::convertRectToView(Rect rect, const View* view) const {
    Point corners[] = {rect.origin,
                       {rect.x() + rect.width(), rect.y()},
                       {rect.x(), rect.y() + rect.height()},
                       {rect.x() + rect.width(), rect.y() + rect.height()}};
    // Both bounds start from a real corner, not from zero, which would stretch the result to the
    // origin.
    Point low = convertPointToView(corners[0], view), high = low;
    for (const Point& corner : corners) {
        Point p = convertPointToView(corner, view);
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    }
    return {low, {high.x - low.x, high.y - low.y}};
}

bool View::pointInside(Point point) const {
    Rect b = bounds();
    // The far edges are outside: at a width of 100, 99.9 is in and 100 is not, so two views side
    // by side never both take the shared edge.
    return point.x >= b.x() && point.y >= b.y() && point.x < b.x() + b.width() && point.y < b.y() + b.height();
}

std::shared_ptr<View> View::hitTest(Point point) {
    if (hidden || !userInteractionEnabled || alpha <= kTouchAlphaLimit || !pointInside(point)) return nullptr;
    // Later subviews lie on top, so the search runs backwards. Parts of a subview beyond this
    // view's bounds get no touches, because the check above has already returned.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        const std::shared_ptr<View> subview = *it;
        Point inside = subview->toSuperview().inverted().apply(point);
        if (auto hit = subview->hitTest(inside)) return hit;
    }
    return shared_from_this();
}

void View::touchesBegan(const std::vector<Touch>& touches) {
    // Each level passes the touch up until an override keeps it; at the root it is dropped.
    if (auto parent = superview()) parent->touchesBegan(touches);
}

void View::touchesMoved(const std::vector<Touch>& touches) {
    if (auto parent = superview()) parent->touchesMoved(touches);
}

void View::touchesEnded(const std::vector<Touch>& touches) {
    if (auto parent = superview()) parent->touchesEnded(touches);
}

void View::touchesCancelled(const std::vector<Touch>& touches) {
    if (auto parent = superview()) parent->touchesCancelled(touches);
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    // Adding a recognizer twice has no effect, so it is neither attached nor listed again.
    if (recognizer == nullptr || std::find(gestures_.begin(), gestures_.end(), recognizer) != gestures_.end()) return;
    recognizer->attach(shared_from_this());
    gestures_.push_back(recognizer);
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    gestures_.erase(std::remove(gestures_.begin(), gestures_.end(), recognizer), gestures_.end());
}

void View::addConstraint(const std::shared_ptr<LayoutConstraint>& constraint) {
    if (constraint == nullptr || std::find(constraints_.begin(), constraints_.end(), constraint) != constraints_.end())
        return;
    constraints_.push_back(constraint);
    needsLayout_ = true;
}

void View::removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint) {
    auto found = std::find(constraints_.begin(), constraints_.end(), constraint);
    // A constraint not held here changes nothing and asks for no layout.
    if (found == constraints_.end()) return;
    constraints_.erase(found);
    needsLayout_ = true;
}

void View::layoutIfNeeded() { LayoutPass::run(*this); }

}  // namespace tovik::kit::ui
