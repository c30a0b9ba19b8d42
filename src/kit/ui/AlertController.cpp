#include "kit/ui/AlertController.h"

#include "kit/ui/AlertFace.h"

namespace tovik::kit::ui {

std::shared_ptr<AlertAction> AlertAction::actionWithTitle(std::string title, Style style, Handler handler) {
    auto action = std::make_shared<AlertAction>();
    action->title_ = std::move(title);
    action->style_ = style;
    action->handler_ = std::move(handler);
    return action;
}

std::shared_ptr<AlertController> AlertController::alertControllerWithTitle(std::string title, std::string message,
                                                                           Style preferredStyle) {
    auto alert = std::make_shared<AlertController>();
    alert->title = std::move(title);
    alert->message = std::move(message);
    alert->style_ = preferredStyle;
    alert->modalPresentationStyle = ModalPresentationStyle::OverFullScreen;
    return alert;
}

void AlertController::addAction(const std::shared_ptr<AlertAction>& action) {
    if (action != nullptr) actions_.push_back(action);
}

void AlertController::addTextFieldWithConfigurationHandler(const std::function<void(TextField&)>& configure) {
    if (style_ != Style::Alert) return;
    auto field = std::make_shared<TextField>();
    field->borderStyle = TextField::BorderStyle::Line;
    if (configure) configure(*field);
    fields_.push_back(field);
}

std::shared_ptr<Button> AlertController::buttonForAction(const AlertAction& action) const {
    for (const auto& [shown, button] : buttons_) {
        if (shown.lock().get() == &action) return button;
    }
    return nullptr;
}

void AlertController::loadView() {
    std::vector<AlertFace::Choice> choices;
    std::weak_ptr<AlertController> weakSelf = std::static_pointer_cast<AlertController>(weak_from_this().lock());
    for (const auto& action : actions_) {
        using Look = AlertFace::Choice::Look;
        const Look look = action->style() == AlertAction::Style::Cancel        ? Look::Cancel
                          : action->style() == AlertAction::Style::Destructive ? Look::Destructive
                                                                               : Look::Default;
        std::weak_ptr<AlertAction> weakAction = action;
        choices.push_back({action->title(), look, [weakSelf, weakAction] {
                               auto self = weakSelf.lock();
                               auto chosen = weakAction.lock();
                               if (self && chosen) self->choose(chosen);
                           }});
    }
    auto face = AlertFace::make(title, message, fields_, choices, style_ == Style::ActionSheet);
    for (size_t i = 0; i < actions_.size(); ++i) buttons_.emplace_back(actions_[i], face->buttons()[i]);
    view_ = face;
}

void AlertController::viewDidAppear(bool) {
    if (!fields_.empty()) fields_.front()->becomeFirstResponder();
}

void AlertController::choose(const std::shared_ptr<AlertAction>& action) {
    if (chosen_ || !action->enabled || !isVisible()) return;
    chosen_ = true;
    if (auto focused = View::firstResponder(); focused && focused->isDescendantOfView(view().get()))
        focused->resignFirstResponder();
    auto keep = shared_from_this();
    dismissViewControllerAnimated(true, [keep, action] {
        if (action->handler_) action->handler_(*action);
    });
}

}  // namespace tovik::kit::ui
