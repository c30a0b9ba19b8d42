#include "harness/ControlReach.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include <fmt/format.h>

#include "kit/ui/ApplicationState.h"
#include "kit/ui/Button.h"
#include "kit/ui/Control.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TouchRouter.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

namespace tovik::test {

using namespace kit::ui;

namespace {

// Views this transparent do not show, and take no touches.
constexpr double kUnseenAlpha = 0.01;
// A background this opaque hides what lies behind it.
constexpr double kOpaqueAlpha = 0.9;

// Views that take no touches unless a screen switches them on: one of them around a
// control keeps the clicks from it, which is a fault of the screen, not its choice.
bool takesNoTouchesByKind(const View& view) {
    return dynamic_cast<const Label*>(&view) != nullptr || dynamic_cast<const ImageView*>(&view) != nullptr;
}

// Views that show something of their own where they lie: a text, a picture, a
// control, a list or a row.
bool showsItself(const View& view) {
    return takesNoTouchesByKind(view) || dynamic_cast<const Control*>(&view) != nullptr ||
           dynamic_cast<const ScrollView*>(&view) != nullptr || dynamic_cast<const TableViewCell*>(&view) != nullptr;
}

// A button that has no action is a picture: a click on it does nothing (the arrow
// beside a header whose whole button takes the click).
bool actsOnTouches(const Control& control) {
    if (dynamic_cast<const Button*>(&control) == nullptr) return true;
    for (const ControlEvent event :
         {ControlEvent::TouchDown, ControlEvent::TouchDownRepeat, ControlEvent::TouchDragInside,
          ControlEvent::TouchDragOutside, ControlEvent::TouchUpInside, ControlEvent::TouchUpOutside})
        if (control.hasActionsForControlEvent(event)) return true;
    return !control.gestureRecognizers().empty();
}

// The control and every view around it show, up to a window, and none around it but a
// label or a picture switches touches off.
bool shownAndTakingTouches(const Control& control) {
    if (!control.enabled || !control.userInteractionEnabled) return false;
    const View* view = &control;
    for (; view != nullptr; view = view->superview().get()) {
        if (view->hidden || view->alpha <= kUnseenAlpha) return false;
        if (view != &control && !view->userInteractionEnabled && !takesNoTouchesByKind(*view)) return false;
        if (view->superview() == nullptr) break;
    }
    return dynamic_cast<const Window*>(view) != nullptr;
}

// The point (window coordinates) lies on the window and inside every view around the
// control that clips it: the control's middle shows there.
bool showsAt(const Control& control, kit::Point point) {
    for (auto view = control.superview(); view != nullptr; view = view->superview()) {
        const bool window = view->superview() == nullptr;
        if ((view->clipsToBounds || window) && !view->pointInside(view->convertPointFromView(point, nullptr)))
            return false;
    }
    return true;
}

kit::Rect inWindow(const View& view) { return view.convertRectToView(view.bounds(), nullptr); }

bool covers(const View& view, const kit::Rect& frame) {
    const kit::Rect over = inWindow(view);
    return over.x() <= frame.x() && over.y() <= frame.y() && over.x() + over.width() >= frame.x() + frame.width() &&
           over.y() + over.height() >= frame.y() + frame.height();
}

// The views in front of the control from the one the click reaches out to the one
// beside the branch that holds the control, outermost first.
std::vector<const View*> inFront(const View& hit, const Control& control) {
    std::vector<const View*> chain;
    for (const View* view = &hit; view != nullptr && !control.isDescendantOfView(view); view = view->superview().get())
        chain.push_back(view);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

// Whether the screen lays something over the whole control on purpose: a panel that
// hides it (its background filled), or a shield, a clear view of no kind that shows
// anything, outside every view in front that does, which takes the clicks while a
// menu or a side panel is up (a click there closes it) or catches them itself (the
// copy target over a link). A view that shows over a part of the control (a badge),
// or over the whole of it without hiding it (a label, a picture, a row), takes the
// clicks meant for it.
bool coveredOnPurpose(const std::vector<const View*>& front, const Control& control) {
    const kit::Rect frame = inWindow(control);
    bool outsideAShowingView = true;
    for (const View* view : front) {
        if (!covers(*view, frame)) {
            outsideAShowingView = outsideAShowingView && !showsItself(*view);
            continue;
        }
        const auto& background = view->backgroundColor;
        if (background && background->alpha >= kOpaqueAlpha) return true;
        if (showsItself(*view)) {
            outsideAShowingView = false;
            continue;
        }
        if (outsideAShowingView) return true;
    }
    return false;
}

// The screen whose view holds the view (it or one around it), or nullptr.
const ViewController* screenOf(const View& view) {
    for (const View* v = &view; v != nullptr; v = v->superview().get())
        if (const auto screen = v->viewController()) return screen.get();
    return nullptr;
}

// The class of a view or a screen, without its namespaces.
template <class Object>
std::string kindOf(const Object& object) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(object).name(), nullptr, nullptr, &status);
    std::string kind = status == 0 && name ? name : typeid(object).name();
    std::free(name);
    const auto last = kind.rfind("::");
    return last == std::string::npos ? kind : kind.substr(last + 2);
}

std::string nameOf(const View& view) {
    std::string name = kindOf(view);
    if (!view.accessibilityIdentifier.empty()) return name + " " + view.accessibilityIdentifier;
    if (!view.accessibilityLabel.empty()) return name + " \"" + view.accessibilityLabel + "\"";
    if (const auto label = dynamic_cast<const Label*>(&view); label && !label->text.empty())
        return name + " \"" + label->text + "\"";
    if (const auto button = dynamic_cast<const Button*>(&view); button && !button->currentTitle().empty())
        return name + " \"" + button->currentTitle() + "\"";
    if (const auto picture = dynamic_cast<const ImageView*>(&view); picture && picture->image)
        return name + " (" + picture->image->name() + ")";
    return name;
}

// The view that holds both, by the first around it that has a kind or a name of its own
// (a row rather than its plain content view), or by its screen.
std::string nameOfHolder(const View& holder) {
    const View* named = &holder;
    for (; typeid(*named) == typeid(View) && named->accessibilityIdentifier.empty(); named = named->superview().get()) {
        if (const auto screen = named->viewController()) return kindOf(*screen);
        if (!named->superview()) break;
    }
    return nameOf(*named);
}

}  // namespace

std::vector<std::string> unreachedControls(const std::vector<std::shared_ptr<Control>>& shown) {
    std::vector<std::string> unreached;
    if (ApplicationState::isIgnoringInteractionEvents()) return unreached;
    for (const auto& control : shown) {
        if (!shownAndTakingTouches(*control) || !actsOnTouches(*control)) continue;
        const kit::Rect bounds = control->bounds();
        if (bounds.width() <= 0 || bounds.height() <= 0) continue;
        const kit::Point middle =
            control->convertPointToView({bounds.x() + bounds.width() / 2, bounds.y() + bounds.height() / 2}, nullptr);
        if (!showsAt(*control, middle)) continue;
        const auto hit = TouchRouter::viewAt(middle);
        if (hit && hit->isDescendantOfView(control.get())) continue;
        std::string reached = "nothing";
        if (hit) {
            // Another window (an alert, an overlay) or another screen lies over it.
            if (hit->window() != control->window() || screenOf(*hit) != screenOf(*control)) continue;
            const auto front = inFront(*hit, *control);
            if (coveredOnPurpose(front, *control)) continue;
            reached = nameOf(*hit);
            for (size_t i = front.size(); i-- > 1;) reached += " in " + nameOf(*front[i - 1]);
            if (const auto holder = front.empty() ? nullptr : front.front()->superview())
                reached += " over it in " + nameOfHolder(*holder);
        }
        unreached.push_back(fmt::format("{} at {:.0f},{:.0f}: a click there reaches {}", nameOf(*control), middle.x,
                                        middle.y, reached));
    }
    return unreached;
}

}  // namespace tovik::test
