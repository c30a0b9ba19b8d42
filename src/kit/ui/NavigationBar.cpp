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
    if (item == nullptr) return;
    items_.push_back(item);
    follow(item);
}

void NavigationBar::follow(const std::shared_ptr<NavigationItem>& item) {
    std::weak_ptr<View> weakSelf = shared_from_this();
    item->onButtonsChanged = [weakSelf] {
        if (auto bar = weakSelf.lock()) bar->setNeedsLayout();
    };
    setNeedsLayout();
}

void NavigationBar::layoutSubviews() {
    for (const auto& weak : placed_) {
        if (auto view = weak.lock(); view && view->superview().get() == this) view->removeFromSuperview();
    }
    placed_.clear();
    auto top = topItem();
    if (top == nullptr) return;
    const double height = bounds().height();
    auto place = [&](const std::shared_ptr<BarButtonItem>& item, double x) {
        const Rect f = item->customView->frame();
        item->customView->setFrame({x, (height - f.height()) / 2, f.width(), f.height()});
        addSubview(item->customView);
        placed_.push_back(item->customView);
    };
    double x = kEdgeMargin;
    for (const auto& item : top->leftBarButtonItems()) {
        if (item->isFixedSpace()) {
            x += item->width;
        } else if (item->customView) {
            place(item, x);
            x += item->customView->frame().width();
        }
    }
    x = bounds().width() - kEdgeMargin;
    for (const auto& item : top->rightBarButtonItems()) {
        if (item->isFixedSpace()) {
            x -= item->width;
        } else if (item->customView) {
            x -= item->customView->frame().width();
            place(item, x);
        }
    }
}

std::shared_ptr<NavigationItem> NavigationBar::popNavigationItem() {
    if (items_.empty()) return nullptr;
    auto top = items_.back();
    items_.pop_back();
    setNeedsLayout();
    return top;
}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items) {
    items_ = std::move(items);
    for (const auto& item : items_) follow(item);
    setNeedsLayout();
}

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
