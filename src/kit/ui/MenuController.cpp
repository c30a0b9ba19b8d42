#include "kit/ui/MenuController.h"

#include <algorithm>

#include "kit/ui/View.h"

namespace tovik::kit::ui {

namespace {
constexpr EditAction kMenuOrder[] = {EditAction::Copy, EditAction::Paste};
}

MenuController& MenuController::sharedMenuController() {
    static auto* menu = new MenuController();
    return *menu;
}

void MenuController::setTargetRect(Rect rect, const std::shared_ptr<View>& view) {
    target_ = rect;
    targetView_ = view;
}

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
    return view ? view->convertRectToView(target_, nullptr) : target_;
}

bool MenuController::chooseItem(EditAction action) {
    if (!visible_ || std::find(items_.begin(), items_.end(), action) == items_.end()) return false;
    setMenuVisible(false);
    auto responder = View::firstResponder();
    if (responder == nullptr || !responder->canPerformAction(action)) return false;
    responder->performEditAction(action);
    return true;
}

}  // namespace tovik::kit::ui
