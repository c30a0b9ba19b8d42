/*
 * Keeps the list of edits on offer and works out where their items stand on the screen.
 * setMenuVisible() fills the list by asking the first responder, itemFrames() derives the frames
 * afresh from that list and the target, and pressAt() tests a press against those frames before
 * handing it to chooseItem().
 */
#include "kit/ui/MenuController.h"

#include <algorithm>

#include "kit/graphics/Screen.h"
#include "kit/graphics/TextLayout.h"
#include "kit/ui/View.h"

namespace tovik::kit::ui {

namespace {
constexpr EditAction kMenuOrder[] = {EditAction::Copy, EditAction::Paste};
constexpr double kItemPadding = 12;
}  // namespace

Font MenuController::font() { return Font::systemFont(14); }

MenuController& MenuController::sharedMenuController() {
    static auto* menu = new MenuController();
    return *menu;
}

void MenuController::setTargetRect(Rect rect, const std::shared_ptr<View>& view) {
    target_ = rect;
    targetView_ = view;
}

// Starts from hidden and empty each time, so a repeated call with true asks the responder again.
// With no responder, or one that can do neither edit, the menu stays hidden.
void MenuController::setMenuVisible(bool visible, bool) {
    items_.clear();
    visible_ = false;
    if (!visible) return;
    auto responder = View::firstResponder();
    if (responder == nullptr) return;
    for (EditAction action : kMenuOrder) {
        if (responder->canPerformAction(action)) items_.push_back(action);
    }
    visible_ = !items_.empty();
}

std::string MenuController::titleOf(EditAction action) {
    switch (action) {
        case EditAction::Copy: return "Copy";
        case EditAction::Paste: return "Paste";
    }
    return {};
}

Rect MenuController::targetRectOnScreen() const {
    auto view = targetView_.lock();
    // Without a live view the rectangle is taken as screen coordinates already.
    return view ? view->convertRectToView(target_, nullptr) : target_;
}

std::vector<MenuController::Item> MenuController::itemFrames() const {
    std::vector<Item> frames;
    if (!visible_) return frames;
    double width = 0;
    for (EditAction action : items_) {
        double w = TextLayout::measure(titleOf(action), font(), 0, TextLayout::Lines::Single).width + 2 * kItemPadding;
        frames.push_back({action, {width, 0, w, kHeight}});
        width += w;
    }
    Rect target = targetRectOnScreen();
    // Centred on the target, then kept on the screen: items 50 and 60 wide over a target at x 100,
    // 20 wide, start at 100 + (20 - 110) / 2 = 55. The inner max keeps the upper bound from
    // falling below 0, as std::clamp requires.
    double x = std::clamp(target.x() + (target.width() - width) / 2, 0.0,
                          std::max(0.0, Screen::bounds().width() - width));
    double y = target.y() >= kHeight ? target.y() - kHeight : target.y() + target.height();
    for (Item& item : frames) item.frame = {x + item.frame.x(), y, item.frame.width(), kHeight};
    return frames;
}

bool MenuController::pressAt(Point point) {
    if (!visible_) return false;
    for (const Item& item : itemFrames()) {
        Rect f = item.frame;
        if (point.x >= f.x() && point.x < f.x() + f.width() && point.y >= f.y() && point.y < f.y() + f.height()) {
            chooseItem(item.action);
            return true;
        }
    }
    setMenuVisible(false);
    return false;
}

bool MenuController::chooseItem(EditAction action) {
    if (!visible_ || std::find(items_.begin(), items_.end(), action) == items_.end()) return false;
    // Closing empties items_, so the check above has to come first. The responder is asked again
    // because it may have changed since the menu was shown.
    setMenuVisible(false);
    auto responder = View::firstResponder();
    if (responder == nullptr || !responder->canPerformAction(action)) return false;
    responder->performEditAction(action);
    return true;
}

}  // namespace tovik::kit::ui
