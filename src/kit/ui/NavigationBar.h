#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "kit/ui/Appearance.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/View.h"

namespace tovik::kit::ui {

// A bar of navigation items, the top one shown: its title and buttons, and a back
// button to the one below. A navigation controller keeps one in step with its
// stack; a screen may also have a bar of its own. A new bar takes the looks set for
// all bars (Appearance). Main thread only.
class NavigationBar : public View {
public:
    static constexpr double kHeight = 44;
    static constexpr const char* kDefaultBackTitle = "Back";

    NavigationBar();

    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
    std::shared_ptr<NavigationItem> topItem() const;
    std::shared_ptr<NavigationItem> backItem() const;
    void pushNavigationItem(const std::shared_ptr<NavigationItem>& item);
    std::shared_ptr<NavigationItem> popNavigationItem();
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items);

    // The button that goes back: titled after the item below (its own back item, else
    // its title, else kDefaultBackTitle); pressing it runs onBack. nullptr when
    // there is nothing below, or the top item hides it or has buttons on the left.
    std::shared_ptr<BarButtonItem> backButton() const;
    std::function<void()> onBack;

    std::optional<StretchableImage> backgroundImage;
    std::optional<StretchableImage> shadowImage;
    std::optional<TextAttributes> titleTextAttributes;

    // The top item's buttons that have views of their own stand in the bar, from
    // kEdgeMargin at each side inwards (a fixed space moves the next one), vertically
    // centred; they are placed again whenever the items or their buttons change.
    static constexpr double kEdgeMargin = 16;
    void layoutSubviews() override;

private:
    // Places the buttons again at the next layout pass when an item's buttons change.
    void follow(const std::shared_ptr<NavigationItem>& item);

    std::vector<std::shared_ptr<NavigationItem>> items_;
    // The button views this bar placed, to take away again.
    std::vector<std::weak_ptr<View>> placed_;
};

}  // namespace tovik::kit::ui
