/*
 * Creates constraints and passes their changes on to the views they affect. The setters store the
 * value and call changed, which only marks views; the frames move in a later layout pass. Creation
 * alone marks nothing, but pin does, as it goes through setPriority.
 */
#include "kit/ui/LayoutConstraint.h"

#include "kit/ui/View.h"

namespace tovik::kit::ui {

std::shared_ptr<LayoutConstraint> LayoutConstraint::constraintWithItem(const std::shared_ptr<View>& item,
                                                                       LayoutAttribute attribute,
                                                                       const std::shared_ptr<View>& toItem,
                                                                       LayoutAttribute secondAttribute,
                                                                       double multiplier, double constant) {
    auto constraint = std::make_shared<LayoutConstraint>();
    constraint->firstItem_ = item;
    constraint->firstAttribute_ = attribute;
    constraint->secondItem_ = toItem;
    // Kept apart from the weak pointer, to tell a constraint made without a second item, which
    // uses its constant alone, from one whose second item has gone, which is skipped.
    constraint->hasSecondItem_ = toItem != nullptr;
    constraint->secondAttribute_ = toItem != nullptr ? secondAttribute : LayoutAttribute::NotAnAttribute;
    constraint->multiplier_ = multiplier;
    constraint->constant_ = constant;
    return constraint;
}

// Marks both the item and its superview, even when the new value equals the old. With the item
// gone there is nothing to mark.
void LayoutConstraint::changed() const {
    auto item = firstItem();
    if (item == nullptr) return;
    item->setNeedsLayout();
    if (auto parent = item->superview()) parent->setNeedsLayout();
}

void LayoutConstraint::setConstant(double constant) {
    constant_ = constant;
    changed();
}

void LayoutConstraint::setPriority(float priority) {
    priority_ = priority;
    changed();
}

void LayoutConstraint::setActive(bool active) {
    active_ = active;
    changed();
}

std::shared_ptr<LayoutConstraint> pin(const std::shared_ptr<View>& item, LayoutAttribute attribute,
                                      const std::shared_ptr<View>& toItem, LayoutAttribute toAttribute,
                                      double constant, float priority) {
    auto constraint = LayoutConstraint::constraintWithItem(item, attribute, toItem, toAttribute, 1, constant);
    constraint->setPriority(priority);
    return constraint;
}

}  // namespace tovik::kit::ui
