#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/BarButtonItem.h"

namespace tovik::kit::ui {

class ViewController;

// What a screen shows in the navigation bar while it is on top: its title (or a view
// in its place) and the buttons of both sides. Main thread only.
//
// The setters of the sides apply the bar's spacing rule: a side whose buttons carry
// no title gets a fixed space of kEdgeSpacerWidth in front, so image buttons sit
// closer to the screen's edge.
class NavigationItem {
public:
    static constexpr double kEdgeSpacerWidth = -11;

    std::string title;
    // What the screen reader says for the title, when it says more than the title.
    std::string accessibilityLabel;
    std::shared_ptr<View> titleView;
    // The screen whose item this is (its stack tells it): a screen titles its own
    // item, so its title shows while the item has none of its own.
    std::weak_ptr<const ViewController> screen;
    std::string shownTitle() const;
    std::shared_ptr<BarButtonItem> backBarButtonItem;
    bool hidesBackButton = false;

    const std::vector<std::shared_ptr<BarButtonItem>>& leftBarButtonItems() const { return left_; }
    const std::vector<std::shared_ptr<BarButtonItem>>& rightBarButtonItems() const { return right_; }
    // The first button of the side that is not a space, or nullptr.
    std::shared_ptr<BarButtonItem> leftBarButtonItem() const { return firstButton(left_); }
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const { return firstButton(right_); }

    // One item: a spacer goes in front when it has no title and a custom view.
    void setLeftBarButtonItem(const std::shared_ptr<BarButtonItem>& item) { changed(left_ = single(item)); }
    void setRightBarButtonItem(const std::shared_ptr<BarButtonItem>& item) { changed(right_ = single(item)); }
    // A list: a spacer goes in front when it is not empty and no item has a title.
    void setLeftBarButtonItems(const std::vector<std::shared_ptr<BarButtonItem>>& items) {
        changed(left_ = list(items));
    }
    void setRightBarButtonItems(const std::vector<std::shared_ptr<BarButtonItem>>& items) {
        changed(right_ = list(items));
    }
    // Told after each change of the buttons (the bar that shows the item).
    std::function<void()> onButtonsChanged;

    // Whether any of the items has a title.
    static bool buttonsHaveText(const std::vector<std::shared_ptr<BarButtonItem>>& items);

private:
    void changed(const std::vector<std::shared_ptr<BarButtonItem>>&) const {
        if (onButtonsChanged) onButtonsChanged();
    }
    static std::vector<std::shared_ptr<BarButtonItem>> single(const std::shared_ptr<BarButtonItem>& item);
    static std::vector<std::shared_ptr<BarButtonItem>> list(const std::vector<std::shared_ptr<BarButtonItem>>& items);
    static std::shared_ptr<BarButtonItem> firstButton(const std::vector<std::shared_ptr<BarButtonItem>>& items);

    std::vector<std::shared_ptr<BarButtonItem>> left_;
    std::vector<std::shared_ptr<BarButtonItem>> right_;
};

}  // namespace tovik::kit::ui
