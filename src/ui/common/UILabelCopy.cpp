/*
 * Turns a long press on the label into an edit menu over it, whose Copy action puts the whole text
 * on the pasteboard. Both ways of making the label, in code or from an interface file, go through
 * attachTapHandler.
 */
#include "ui/common/UILabelCopy.h"

#include "kit/ui/LongPressGestureRecognizer.h"
#include "kit/ui/MenuController.h"
#include "kit/ui/Pasteboard.h"

namespace tovik {

std::shared_ptr<UILabelCopy> UILabelCopy::initWithFrame(kit::Rect frame) {
    auto label = std::make_shared<UILabelCopy>();
    label->setFrame(frame);
    label->attachTapHandler();
    return label;
}

void UILabelCopy::attachTapHandler() {
    // Once, however often the label is woken.
    if (attached_) return;
    attached_ = true;
    userInteractionEnabled = true;
    auto press = std::make_shared<kit::ui::LongPressGestureRecognizer>();
    press->minimumPressDuration = kPressSeconds;
    // The callback holds a plain this: the label keeps the recognizer, so a shared pointer here
    // would keep the label alive in a cycle.
    press->addTarget([this](kit::ui::GestureRecognizer& recognizer) { handlePress(recognizer); });
    addGestureRecognizer(press);
}

void UILabelCopy::handlePress(kit::ui::GestureRecognizer&) {
    becomeFirstResponder();
    auto& menu = kit::ui::MenuController::sharedMenuController();
    // The frame is in the superview's coordinates, so the superview goes with it.
    menu.setTargetRect(frame(), superview());
    menu.setMenuVisible(true, true);
}

void UILabelCopy::performEditAction(kit::ui::EditAction action) {
    if (action == kit::ui::EditAction::Copy) kit::ui::Pasteboard::general().string = text;
}

}  // namespace tovik
