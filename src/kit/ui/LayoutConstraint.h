#pragma once

#include <memory>

namespace tovik::kit::ui {

class View;

// Leading and trailing are left and right: every text here runs left to right.
enum class LayoutAttribute { NotAnAttribute, Left, Right, Top, Bottom, Leading, Trailing, Width, Height, CenterX, CenterY };

// One equation of the layout: first.attribute = second.secondAttribute * multiplier
// + constant (without a second item: the constant alone). The view that holds the
// constraint (View::addConstraint) has it solved in its layout pass; among the
// constraints on one attribute of a view the one of highest priority is in force.
// The items are held weakly: a constraint of a view that is gone does nothing.
// Main thread only.
class LayoutConstraint {
public:
    static constexpr float kPriorityRequired = 1000;
    static constexpr float kPriorityDefaultHigh = 750;
    static constexpr float kPriorityDefaultLow = 250;

    static std::shared_ptr<LayoutConstraint> constraintWithItem(const std::shared_ptr<View>& item,
                                                                LayoutAttribute attribute,
                                                                const std::shared_ptr<View>& toItem,
                                                                LayoutAttribute secondAttribute, double multiplier,
                                                                double constant);

    std::shared_ptr<View> firstItem() const { return firstItem_.lock(); }
    LayoutAttribute firstAttribute() const { return firstAttribute_; }
    std::shared_ptr<View> secondItem() const { return secondItem_.lock(); }
    bool hasSecondItem() const { return hasSecondItem_; }
    LayoutAttribute secondAttribute() const { return secondAttribute_; }
    double multiplier() const { return multiplier_; }

    // Each change asks the first item's superview for a layout pass, so the views
    // placed after this one move with it.
    double constant() const { return constant_; }
    void setConstant(double constant);
    float priority() const { return priority_; }
    void setPriority(float priority);
    bool isActive() const { return active_; }
    void setActive(bool active);

private:
    void changed() const;

    std::weak_ptr<View> firstItem_;
    LayoutAttribute firstAttribute_ = LayoutAttribute::NotAnAttribute;
    std::weak_ptr<View> secondItem_;
    bool hasSecondItem_ = false;
    LayoutAttribute secondAttribute_ = LayoutAttribute::NotAnAttribute;
    double multiplier_ = 1;
    double constant_ = 0;
    float priority_ = kPriorityRequired;
    bool active_ = true;
};

// A constraint of item's attribute to toItem's (multiplier 1) at the priority.
std::shared_ptr<LayoutConstraint> pin(const std::shared_ptr<View>& item, LayoutAttribute attribute,
                                      const std::shared_ptr<View>& toItem, LayoutAttribute toAttribute,
                                      double constant, float priority = LayoutConstraint::kPriorityRequired);

}  // namespace tovik::kit::ui
