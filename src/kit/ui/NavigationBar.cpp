/*
 * Lays out, draws and takes taps for the top item of a stack of navigation items. slots() is the
 * one source of geometry: layoutSubviews() places the custom views from it, while drawRect(),
 * titleFrame() and touchesEnded() use it for what the bar draws itself. Slots are worked out anew
 * at each call and not stored, so a change to the items needs only a new layout pass for the
 * placed views. The back button is likewise made on demand from the item below the top one.
 */
#include "kit/ui/NavigationBar.h"

#include <algorithm>

#include "kit/graphics/ImageContext.h"
#include "kit/graphics/TextLayout.h"

namespace tovik::kit::ui {

namespace {

const Color kBarColour = Color::white(0.97);
const Color kShadowColour = Color::white(0.7);

// The font of a drawn button's title: the item's own look, else the platform's.
Font fontOf(const BarButtonItem& item) {
    auto looks = item.titleTextAttributes.find(ControlState::Normal);
    if (looks != item.titleTextAttributes.end() && looks->second.font) return *looks->second.font;
    return Font::systemFont(17);
}

}  // namespace

// The looks are copied here once; the bar does not read Appearance again, and its own fields can
// be changed freely afterwards.
NavigationBar::NavigationBar() {
    const NavigationBarAppearance& looks = Appearance::navigationBar();
    backgroundImage = looks.backgroundImage;
    shadowImage = looks.shadowImage;
    titleTextAttributes = looks.titleTextAttributes;
    tintColor = looks.tintColor;
}

std::shared_ptr<NavigationItem> NavigationBar::topItem() const { return items_.empty() ? nullptr : items_.back(); }

// With items A, B and C this is B; with fewer than two there is nothing to go back to.
std::shared_ptr<NavigationItem> NavigationBar::backItem() const {
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

void NavigationBar::pushNavigationItem(const std::shared_ptr<NavigationItem>& item) {
    if (item == nullptr) return;
    items_.push_back(item);
    follow(item);
}

void NavigationBar::follow(const std::shared_ptr<NavigationItem>& item) {
    // Weak, because the bar holds the item and the item holds this callback: a strong pointer
    // would keep both alive for good. It also means the bar must already be owned by a shared_ptr
    // here. The callback is replaced, so an item reports to the bar that followed it last.
    std::weak_ptr<View> weakSelf = shared_from_this();
    item->onButtonsChanged = [weakSelf] {
        if (auto bar = weakSelf.lock()) bar->setNeedsLayout();
    };
    setNeedsLayout();
}

std::vector<NavigationBar::Slot> NavigationBar::slots() const {
    std::vector<Slot> placed;
    auto top = topItem();
    if (top == nullptr) return placed;
    const double height = bounds().height();
    // The room an item takes across: its view's, or its drawn title's or image's.
    auto widthOf = [](const BarButtonItem& item, bool back) {
        if (item.customView) return item.customView->frame().width();
        // The image counts only when the title is empty; drawRect() makes the same choice, so the
        // measured width fits what is drawn.
        if (item.image && item.title.empty()) return item.image->size().width + 2 * kTextPadding;
        return TextLayout::measure(drawnTitleOf(item, back), fontOf(item), 0, TextLayout::Lines::Single).width +
               2 * kTextPadding;
    };
    auto frameAt = [&](const BarButtonItem& item, double x, double width) {
        if (!item.customView) return Rect{x, 0, width, height};
        const Rect f = item.customView->frame();
        // A custom view keeps its own size and gets no padding: one 30 high in a bar of 44 stands
        // at y 7.
        return Rect{x, (height - f.height()) / 2, f.width(), f.height()};
    };
    double x = kEdgeMargin;
    // backButton() gives nothing when the top item has left buttons, so this and the loop below do
    // not both place something.
    if (auto back = backButton()) {
        const double width = widthOf(*back, true);
        placed.push_back({back, frameAt(*back, x, width), true});
        x += width;
    }
    for (const auto& item : top->leftBarButtonItems()) {
        if (item->isFixedSpace()) {
            x += item->width;
            continue;
        }
        const double width = widthOf(*item, false);
        placed.push_back({item, frameAt(*item, x, width)});
        x += width;
    }
    // The right side is filled from the edge inwards, so the first item is the outermost. In a bar
    // 320 wide, x starts at 304; an item 50 wide stands at 254, a fixed space of 10 moves x to
    // 244, and a next item 40 wide stands at 204.
    x = bounds().width() - kEdgeMargin;
    for (const auto& item : top->rightBarButtonItems()) {
        if (item->isFixedSpace()) {
            x -= item->width;
            continue;
        }
        const double width = widthOf(*item, false);
        x -= width;
        placed.push_back({item, frameAt(*item, x, width)});
    }
    return placed;
}

void NavigationBar::layoutSubviews() {
    // What the last pass placed is taken away first, so views of a former top item do not linger.
    // A view that has since moved to another superview is left there.
    for (const auto& weak : placed_) {
        if (auto view = weak.lock(); view && view->superview().get() == this) view->removeFromSuperview();
    }
    placed_.clear();
    auto place = [&](const std::shared_ptr<View>& view, Rect frame) {
        view->setFrame(frame);
        addSubview(view);
        placed_.push_back(view);
    };
    for (const auto& slot : slots()) {
        if (slot.item->customView) place(slot.item->customView, slot.frame);
    }
    if (auto top = topItem(); top && top->titleView) {
        const Rect f = top->titleView->frame();
        place(top->titleView,
              {(bounds().width() - f.width()) / 2, (bounds().height() - f.height()) / 2, f.width(), f.height()});
    }
}

std::string NavigationBar::shownTitle() const {
    auto top = topItem();
    // A title view takes the title's place, so the empty string here keeps drawRect() from drawing
    // text beneath it.
    return top == nullptr || top->titleView ? std::string() : top->shownTitle();
}

Font NavigationBar::titleFont() const {
    return titleTextAttributes.value_or(TextAttributes{}).font.value_or(Font::boldSystemFont(17));
}

Rect NavigationBar::titleFrame() const {
    const double width = bounds().width();
    const double height = bounds().height();
    double left = kEdgeMargin;
    double right = width - kEdgeMargin;
    for (const auto& slot : slots()) {
        const Rect f = slot.frame;
        // A button counts as left or right by its own middle, whichever list it came from. The two
        // limits then close in on the room between the buttons.
        if (f.x() + f.width() / 2 < width / 2) {
            left = std::max(left, f.x() + f.width() + kTextPadding);
        } else {
            right = std::min(right, f.x() - kTextPadding);
        }
    }
    const double wanted = TextLayout::measure(shownTitle(), titleFont(), 0, TextLayout::Lines::Single).width;
    // The title is centred on the bar only if half of it fits on the narrower side. In a bar 320
    // wide with one right button at x 254, the limits are 16 and 248, so the sides have 144 and
    // 88: a title up to 176 wide is centred across the bar, and a wider one gets the 232 between
    // the limits.
    if (wanted / 2 <= std::min(width / 2 - left, right - width / 2)) return {0, 0, width, height};
    return {left, 0, std::max(0.0, right - left), height};
}

std::vector<NavigationBar::DrawnButton> NavigationBar::drawnButtons() const {
    std::vector<DrawnButton> drawn;
    for (const auto& slot : slots()) {
        if (!slot.item->customView) drawn.push_back({slot.item, slot.frame});
    }
    return drawn;
}

// Both the measuring in slots() and the drawing go through here, so the mark before a back title
// is part of the button's width.
std::string NavigationBar::drawnTitleOf(const BarButtonItem& item, bool isBack) {
    return isBack ? "\u2039 " + item.title : item.title;
}

void NavigationBar::drawRect(ImageContext& context, Rect rect) {
    // On whole pixels, as the screen under it, so that nothing shows between the two.
    const Rect background = context.onWholePixels(rect);
    if (backgroundImage && backgroundImage->image) {
        context.drawStretchableImage(*backgroundImage->image, backgroundImage->capInsets, background);
    } else {
        context.fillRect(background, kBarColour);
    }
    // The shadow takes the lowest point of the bar's own rectangle, so it is drawn after the
    // background, which would cover it.
    const Rect shadow{rect.x(), rect.y() + rect.height() - 1, rect.width(), 1};
    if (shadowImage && shadowImage->image) {
        context.drawStretchableImage(*shadowImage->image, shadowImage->capInsets, shadow);
    } else {
        context.fillRect(shadow, kShadowColour);
    }
    auto top = topItem();
    if (top == nullptr) return;
    if (const std::string title = shownTitle(); !title.empty()) {
        const TextAttributes looks = titleTextAttributes.value_or(TextAttributes{});
        context.drawTextLine(title, titleFrame(), titleFont(), looks.textColor.value_or(Color::blackColor()),
                             ImageContext::TextAlign::Center);
    }
    for (const auto& slot : slots()) {
        if (slot.item->customView) continue;
        const BarButtonItem& item = *slot.item;
        // The title's colour is settled from the weakest to the strongest: the system tint, the
        // bar's tint, the item's tint, then the item's own text colour. Being disabled fades
        // whichever won, so an alpha of 1 becomes 0.4.
        Color colour = item.tintColor.value_or(tintColor.value_or(Color::systemTintColor()));
        if (auto looks = item.titleTextAttributes.find(ControlState::Normal);
            looks != item.titleTextAttributes.end() && looks->second.textColor)
            colour = *looks->second.textColor;
        if (!item.enabled) colour.alpha *= 0.4;
        drawBackgroundOf(context, item, slot.frame);
        if (item.image && item.title.empty()) {
            const Size size = item.image->size();
            context.drawIcon(*item.image, {slot.frame.x() + kTextPadding, (slot.frame.height() - size.height) / 2,
                                           size.width, size.height});
        } else {
            // A disabled item's title need not be read.
            context.setDecorating(!item.enabled);
            context.drawTextLine(drawnTitleOf(item, slot.back), slot.frame, fontOf(item), colour,
                                 ImageContext::TextAlign::Center);
            // Set back at once, so that the mark for a disabled title does not carry over to the
            // next button.
            context.setDecorating(false);
        }
    }
}

void NavigationBar::drawBackgroundOf(ImageContext& context, const BarButtonItem& item, Rect frame) {
    const StretchableImage* background = item.backgroundImageFor(item.enabled ? ControlState::Normal : ControlState::Disabled);
    // An item without an image for its state simply has no background.
    if (background == nullptr || background->image == nullptr) return;
    // At the image's own height (a button within the bar), as wide as the slot.
    const double height = std::min(background->image->size().height, frame.height());
    context.drawStretchableImage(*background->image, background->capInsets,
                                 {frame.x(), frame.y() + (frame.height() - height) / 2, frame.width(), height});
}

// Nothing happens on touch down; the place where the touch ends decides.
void NavigationBar::touchesBegan(const std::vector<Touch>&) {}

void NavigationBar::touchesEnded(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    const Point at = locationOfTouch(touches.front());
    // The list holds its items by shared pointer, so a press may change the bar's items, or go
    // back, while the pressed button stays alive. The loop returns straight after the press.
    for (const auto& button : drawnButtons()) {
        const Rect& f = button.frame;
        // The right and lower edges are left out, so a point on the border of two neighbours
        // belongs to one of them only.
        if (at.x >= f.x() && at.x < f.x() + f.width() && at.y >= f.y() && at.y < f.y() + f.height()) {
            button.item->press();
            return;
        }
    }
}

// Takes off even the last item, after which the bar shows no title or buttons.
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
    // A new button at each call, so two results are not the same object.
    auto button = BarButtonItem::withTitle({}, BarButtonItem::Style::Plain, onBack);
    // The back button has a look of its own: not the frame set for all bar buttons.
    button->backgroundImages.clear();
    if (below->backBarButtonItem != nullptr) {
        // Only the title and image are taken from the item's back button; the press still runs
        // onBack. Its title is used even if empty, as the default title stands in only for an
        // empty title of the item below.
        button->title = below->backBarButtonItem->title;
        button->image = below->backBarButtonItem->image;
    } else {
        const std::string title = below->shownTitle();
        button->title = title.empty() ? kDefaultBackTitle : title;
    }
    return button;
}

}  // namespace tovik::kit::ui
