#include "kit/ui/View.h"

#include <algorithm>

namespace tovik::kit::ui {

void View::addSubview(const std::shared_ptr<View>& view) {
    if (view == nullptr || view.get() == this) return;
    view->removeFromSuperview();
    subviews_.push_back(view);
    view->superview_ = weak_from_this();
}

void View::removeFromSuperview() {
    std::shared_ptr<View> parent = superview_.lock();
    superview_.reset();
    if (parent == nullptr) return;
    auto& siblings = parent->subviews_;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [this](const auto& v) { return v.get() == this; }),
                   siblings.end());
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    auto found = std::find(subviews_.begin(), subviews_.end(), view);
    if (found == subviews_.end()) return;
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

}  // namespace tovik::kit::ui
