/*
 * Makes the kinds of bar button items and answers what a bar asks of them. Items with a title, an
 * image or a view of their own start from the shared navigation bar looks; a fixed space does not,
 * since it shows nothing.
 */
#include "kit/ui/BarButtonItem.h"

namespace tovik::kit::ui {

namespace {
// Bar buttons made afterwards take the looks set for all of them.
std::shared_ptr<BarButtonItem> withAppearance() {
    auto item = std::make_shared<BarButtonItem>();
    const NavigationBarAppearance& looks = Appearance::navigationBar();
    // A copy: changing the shared looks later leaves this item as it is.
    item->titleTextAttributes = looks.barButtonTitleAttributes;
    // Only the Normal entry is filled; other states reach it through the fallback in
    // backgroundImageFor.
    if (looks.barButtonBackgroundImage) item->backgroundImages[ControlState::Normal] = *looks.barButtonBackgroundImage;
    return item;
}
}  // namespace

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, Style style, Action action) {
    auto item = withAppearance();
    item->title = std::move(title);
    item->style = style;
    item->action = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(std::shared_ptr<const Image> image, Style style,
                                                        Action action) {
    auto item = withAppearance();
    item->image = std::move(image);
    item->style = style;
    item->action = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
    auto item = withAppearance();
    item->customView = std::move(view);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::fixedSpace(double width) {
    auto item = std::make_shared<BarButtonItem>();
    // The flag is private, so this factory is the only way to get a fixed space; setting width
    // alone on another item does not make one.
    item->fixedSpace_ = true;
    item->width = width;
    return item;
}

void BarButtonItem::press() const {
    // An item may have no action, and calling an empty std::function would throw.
    if (enabled && action) action();
}

const StretchableImage* BarButtonItem::backgroundImageFor(ControlState state) const {
    // Points into the item's own map, so use it only while the item lives and the entry stays.
    return lookForState(backgroundImages, state);
}

}  // namespace tovik::kit::ui
