/*
 * Reads the shared looks once, in the constructor, picks a title colour for each item's state, and
 * turns the end of a touch into a tap on an item.
 */
#include "kit/ui/TabBar.h"

#include <cmath>

namespace tovik::kit::ui {

TabBar::TabBar() {
    const TabBarAppearance& looks = Appearance::tabBar();
    selectionIndicatorImage = looks.selectionIndicatorImage;
    tintColor = looks.tintColor;
    itemTitleTextAttributes = looks.itemTitleTextAttributes;
}

Color TabBar::itemTitleColor(size_t index) const {
    const bool selected = selectedIndex == index;
    const bool enabled = index < items.size() && items[index]->enabled;
    // Disabled wins over selected, and an index past the items counts as disabled.
    const ControlState state = !enabled ? ControlState::Disabled : selected ? ControlState::Selected : ControlState::Normal;
    if (const auto set = itemTitleTextAttributes.find(state); set != itemTitleTextAttributes.end() && set->second.textColor)
        return *set->second.textColor;
    if (!selected) return Color::grayColor();
    return tintColor && tintColor->alpha > 0 ? *tintColor : Color::systemTintColor();
}

void TabBar::tapItem(size_t index) {
    if (index >= items.size() || !items[index]->enabled || hidden) return;
    if (onSelect) onSelect(index);
}

void TabBar::touchesEnded(const std::vector<Touch>& touches) {
    if (touches.empty() || items.empty()) return;
    const Point at = locationOfTouch(touches.front());
    const double width = bounds().width() / static_cast<double>(items.size());
    if (width <= 0 || at.x < 0 || at.y < 0 || at.y > bounds().height()) return;
    // On a bar 320 wide with 4 items each gets 80, so x = 170 taps item 2. At x = 320 the index is
    // 4, which tapItem() drops.
    tapItem(static_cast<size_t>(std::floor(at.x / width)));
}

}  // namespace tovik::kit::ui
