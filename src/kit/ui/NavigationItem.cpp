/*
 * Settles which title shows and what each side of the bar holds. The header's setters send their
 * input through single() or list(), which may put the spacer in front, and the one-button getters
 * use firstButton() to look past it.
 */
#include "kit/ui/NavigationItem.h"

#include <algorithm>

#include "kit/ui/ViewController.h"

namespace tovik::kit::ui {

std::string NavigationItem::shownTitle() const {
    if (!title.empty()) return title;
    const auto owner = screen.lock();
    return owner ? owner->title : std::string();
}

bool NavigationItem::buttonsHaveText(const std::vector<std::shared_ptr<BarButtonItem>>& items) {
    return std::any_of(items.begin(), items.end(), [](const auto& item) { return item && item->hasTitle(); });
}

std::vector<std::shared_ptr<BarButtonItem>> NavigationItem::single(const std::shared_ptr<BarButtonItem>& item) {
    if (item == nullptr) return {};
    // A titleless item without a custom view gets no spacer here, though list() would give it one.
    if (!item->hasTitle() && item->customView != nullptr) return {BarButtonItem::fixedSpace(kEdgeSpacerWidth), item};
    return {item};
}

std::vector<std::shared_ptr<BarButtonItem>> NavigationItem::list(
    const std::vector<std::shared_ptr<BarButtonItem>>& items) {
    std::vector<std::shared_ptr<BarButtonItem>> kept;
    std::copy_if(items.begin(), items.end(), std::back_inserter(kept), [](const auto& item) { return item != nullptr; });
    if (kept.empty() || buttonsHaveText(kept)) return kept;
    kept.insert(kept.begin(), BarButtonItem::fixedSpace(kEdgeSpacerWidth));
    return kept;
}

// Items are used unchecked because single() and list() drop null before a side is stored.
std::shared_ptr<BarButtonItem> NavigationItem::firstButton(const std::vector<std::shared_ptr<BarButtonItem>>& items) {
    for (const auto& item : items) {
        if (!item->isFixedSpace()) return item;
    }
    return nullptr;
}

}  // namespace tovik::kit::ui
