#include "kit/ui/TabBar.h"

namespace tovik::kit::ui {

TabBar::TabBar() {
    const TabBarAppearance& looks = Appearance::tabBar();
    selectionIndicatorImage = looks.selectionIndicatorImage;
    tintColor = looks.tintColor;
    itemTitleTextAttributes = looks.itemTitleTextAttributes;
}

void TabBar::tapItem(size_t index) {
    if (index >= items.size() || !items[index]->enabled || hidden) return;
    if (onSelect) onSelect(index);
}

}  // namespace tovik::kit::ui
