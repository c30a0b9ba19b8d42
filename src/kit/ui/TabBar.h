#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "kit/ui/Appearance.h"
#include "kit/ui/TabBarItem.h"
#include "kit/ui/View.h"

namespace tovik::kit::ui {

// The bar of tabs along the bottom, one item selected. A new bar takes the looks set
// for all tab bars (Appearance). Main thread only.
class TabBar : public View {
public:
    static constexpr double kHeight = 49;

    TabBar();

    std::vector<std::shared_ptr<TabBarItem>> items;
    std::optional<size_t> selectedIndex;
    // A person's tap on the item; runs onSelect for an enabled item.
    void tapItem(size_t index);
    std::function<void(size_t)> onSelect;
    // The items share the bar's width equally; a touch that ends there taps its item.
    void touchesEnded(const std::vector<Touch>& touches) override;

    std::optional<StretchableImage> backgroundImage;
    // Drawn under the selected item, across its share of the bar.
    std::optional<StretchableImage> selectionIndicatorImage;
    std::map<ControlState, TextAttributes> itemTitleTextAttributes;
    // The colour the item's title shows in: the one set for its state (disabled,
    // selected, normal); else the selected one in the tint and the others grey. A
    // clear tint (themes clear it so that item images keep their own colours) hides
    // no title: the default tint stands in.
    Color itemTitleColor(size_t index) const;
};

}  // namespace tovik::kit::ui
