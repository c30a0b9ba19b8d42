/*
 * Turns the constraints of a view tree into frames, then runs the pending layoutSubviews calls.
 * collect gathers the active constraints by the view they place, and solveGroup works out each
 * view's two axes separately through solveAxis. Frames are the only state passed between rounds: a
 * view placed against another reads that one's current frame, so the groups are solved again until
 * none moves. layoutTree comes last, so layoutSubviews starts from the solved frames.
 */
#include "kit/ui/LayoutPass.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "kit/ui/LayoutConstraint.h"
#include "kit/ui/View.h"

namespace tovik::kit::ui {

namespace {

using Attribute = LayoutAttribute;

// One axis of a frame: where it starts and how long it is.
struct Span {
    double start = 0;
    double length = 0;
};

// The values index the four slots in solveAxis, and their order settles ties between equal
// priorities there.
enum class Role { Start, End, Length, Middle };

struct AxisAttribute {
    Role role;
    bool horizontal;
};

// Leading shares a role with Left and Trailing with Right, so they compete for one slot.
std::optional<AxisAttribute> axisOf(Attribute attribute) {
    switch (attribute) {
        case Attribute::Left:
        case Attribute::Leading: return AxisAttribute{Role::Start, true};
        case Attribute::Right:
        case Attribute::Trailing: return AxisAttribute{Role::End, true};
        case Attribute::Width: return AxisAttribute{Role::Length, true};
        case Attribute::CenterX: return AxisAttribute{Role::Middle, true};
        case Attribute::Top: return AxisAttribute{Role::Start, false};
        case Attribute::Bottom: return AxisAttribute{Role::End, false};
        case Attribute::Height: return AxisAttribute{Role::Length, false};
        case Attribute::CenterY: return AxisAttribute{Role::Middle, false};
        case Attribute::NotAnAttribute: break;
    }
    return std::nullopt;
}

Span spanOf(Rect rect, bool horizontal) {
    return horizontal ? Span{rect.x(), rect.width()} : Span{rect.y(), rect.height()};
}

double valueOf(Span span, Role role) {
    switch (role) {
        case Role::Start: return span.start;
        case Role::End: return span.start + span.length;
        case Role::Length: return span.length;
        case Role::Middle: return span.start + span.length / 2;
    }
    return 0;
}

// The attribute of the second item in the coordinates of the first item's superview.
std::optional<double> secondValue(const LayoutConstraint& constraint, const View& first) {
    // Zero makes the multiplier drop out, leaving the constant alone.
    if (!constraint.hasSecondItem()) return 0.0;
    std::shared_ptr<View> second = constraint.secondItem();
    auto axis = axisOf(constraint.secondAttribute());
    // No value means that solveAxis passes over the constraint, as if it were not there.
    if (second == nullptr || !axis) return std::nullopt;
    std::shared_ptr<View> parent = first.superview();
    Rect rect;
    // A length needs no position, so it is taken from the frame without converting coordinates.
    if (axis->role == Role::Length) {
        rect = Rect{{}, second->frame().size};
    } else if (second == parent) {
        // The first item's frame is measured in its superview's own coordinates, hence bounds here
        // and not frame.
        rect = second->bounds();
    } else if (second.get() == &first) {
        rect = first.frame();
    } else {
        rect = second->convertRectToView(second->bounds(), parent.get());
    }
    return valueOf(spanOf(rect, axis->horizontal), axis->role);
}

struct Chosen {
    Role role;
    double value;
    float priority;
};

// The new span of one axis of the view from the constraints on it.
Span solveAxis(const View& view, const std::vector<const LayoutConstraint*>& constraints, bool horizontal) {
    std::array<std::optional<Chosen>, 4> byRole;
    for (const LayoutConstraint* c : constraints) {
        auto axis = axisOf(c->firstAttribute());
        if (!axis || axis->horizontal != horizontal) continue;
        std::optional<double> second = secondValue(*c, view);
        if (!second) continue;
        auto& slot = byRole[static_cast<size_t>(axis->role)];
        // On equal priority the constraint collected later replaces the earlier one.
        if (!slot || c->priority() >= slot->priority)
            slot = Chosen{axis->role, *second * c->multiplier() + c->constant(), c->priority()};
    }
    std::vector<Chosen> chosen;
    for (const auto& slot : byRole) {
        if (slot) chosen.push_back(*slot);
    }
    // Stable, so equal priorities stay in the order start, end, length, middle. With left, right
    // and width all at 1000, the width is dropped.
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const Chosen& a, const Chosen& b) { return a.priority > b.priority; });
    if (chosen.size() > 2) chosen.resize(2);

    // Starting from the present frame keeps whatever no constraint sets.
    Span span = spanOf(view.frame(), horizontal);
    std::optional<double> start, end, length, middle;
    for (const Chosen& c : chosen) {
        switch (c.role) {
            case Role::Start: start = c.value; break;
            case Role::End: end = c.value; break;
            case Role::Length: length = c.value; break;
            case Role::Middle: middle = c.value; break;
        }
    }
    // Set before the branches, since an end or a middle alone needs the length to find the start:
    // end 300 with length 100 gives start 200.
    if (length) span.length = *length;
    if (start && end) {
        span = {*start, *end - *start};
    } else if (start && middle) {
        // The middle is half a length from the start: start 10 and middle 60 give length 100.
        span = {*start, 2 * (*middle - *start)};
    } else if (end && middle) {
        // End 110 and middle 60 give start 10 and length 100.
        span = {2 * *middle - *end, 2 * (*end - *middle)};
    } else if (start) {
        span.start = *start;
    } else if (end) {
        span.start = *end - span.length;
    } else if (middle) {
        span.start = *middle - span.length / 2;
    }
    // A right edge left of the left edge gives length 0: left 10 and right 5 would make -5.
    span.length = std::max(0.0, span.length);
    return span;
}

// The view is kept alive here, but the constraints are plain pointers, good only while the views
// go on holding them; run reads them before layoutSubviews can change the tree.
struct Group {
    std::shared_ptr<View> view;
    std::vector<const LayoutConstraint*> constraints;
};

void collect(const View& view, std::vector<Group>& groups) {
    for (const auto& constraint : view.constraints()) {
        std::shared_ptr<View> first = constraint->firstItem();
        if (!constraint->isActive() || first == nullptr) continue;
        // A view's constraints may be held by several views, so they are merged into one group
        // before priorities are compared.
        auto found = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.view == first; });
        if (found == groups.end()) {
            groups.push_back({first, {}});
            found = groups.end() - 1;
        }
        found->constraints.push_back(constraint.get());
    }
    for (const auto& subview : view.subviews()) collect(*subview, groups);
}

// Both axes are read from the old frame, so a width tied to the view's own height catches up in
// the next round. Returns whether the frame changed, which is what keeps run going.
bool solveGroup(const Group& group) {
    Span x = solveAxis(*group.view, group.constraints, true);
    Span y = solveAxis(*group.view, group.constraints, false);
    Rect frame{x.start, y.start, x.length, y.length};
    if (frame == group.view->frame()) return false;
    group.view->setFrame(frame);
    return true;
}

}  // namespace

void LayoutPass::layoutTree(View& view) {
    if (view.needsLayout_) {
        view.layoutSubviews();
        // Cleared after: placing its subviews marks the view itself again.
        view.needsLayout_ = false;
    }
    // A copy that keeps them alive: layoutSubviews may add or remove views.
    std::vector<std::shared_ptr<View>> subviews = view.subviews();
    for (const auto& subview : subviews) layoutTree(*subview);
}

void LayoutPass::run(View& root) {
    std::vector<Group> groups;
    collect(root, groups);
    // Each round settles at least one more link of a chain of views placed after
    // each other; a cycle stops after as many rounds as there are views.
    for (size_t round = 0; round <= groups.size(); ++round) {
        bool moved = false;
        // solveGroup stands first in the "or": the other way round, groups after the first one
        // moved would be skipped in that round.
        for (const Group& group : groups) moved = solveGroup(group) || moved;
        if (!moved) break;
    }
    layoutTree(root);
}

}  // namespace tovik::kit::ui
