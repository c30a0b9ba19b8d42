#include "kit/ui/NavigationBar.h"

namespace tovik::kit::ui {

NavigationBar::NavigationBar() {
    const NavigationBarAppearance& looks = Appearance::navigationBar();
    backgroundImage = looks.backgroundImage;
    shadowImage = looks.shadowImage;
    titleTextAttributes = looks.titleTextAttributes;
    tintColor = looks.tintColor;
}

std::shared_ptr<NavigationItem> NavigationBar::topItem() const { return items_.empty() ? nullptr : items_.back(); }

std::shared_ptr<NavigationItem> NavigationBar::backItem() const {
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

void NavigationBar::pushNavigationItem(const std::shared_ptr<NavigationItem>& item) {
    if (item != nullptr) items_.push_back(item);
}

std::shared_ptr<NavigationItem> NavigationBar::popNavigationItem() {
    if (items_.empty()) return nullptr;
    auto top = items_.back();
    items_.pop_back();
    return top;
}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items) { items_ = std::move(items); }

std::shared_ptr<BarButtonItem> NavigationBar::backButton() const {
    auto below = backItem();
    auto top = topItem();
    if (below == nullptr || top->hidesBackButton || !top->leftBarButtonItems().empty()) return nullptr;
    auto button = BarButtonItem::withTitle({}, BarButtonItem::Style::Plain, onBack);
    if (below->backBarButtonItem != nullptr) {
        button->title = below->backBarButtonItem->title;
        button->image = below->backBarButtonItem->image;
    } else {
        button->title = below->title.empty() ? kDefaultBackTitle : below->title;
    }
    return button;
}

}  // namespace tovik::kit::ui
