#include "kit/ui/AlertController.h"

#include <algorithm>

#include "kit/ui/Label.h"

namespace tovik::kit::ui {

namespace {

constexpr double kPadding = 16;
constexpr double kFieldHeight = 28;
const Color kDimming = Color::white(0, 0.4);
const Color kDestructive = Color::rgb255(255, 59, 48);

// The dimmed screen with the box centred in it (alerts) or at its foot (sheets).
class AlertBackdrop : public View {
public:
    AlertBackdrop(std::shared_ptr<View> box, bool sheet) : box_(std::move(box)), sheet_(sheet) {}
    void layoutSubviews() override {
        Rect b = bounds();
        Size size = box_->frame().size;
        double y = sheet_ ? b.height() - size.height - 8 : (b.height() - size.height) / 2;
        box_->setFrame({(b.width() - size.width) / 2, y, size.width, size.height});
    }

private:
    std::shared_ptr<View> box_;
    bool sheet_;
};

std::shared_ptr<Label> textLabel(const std::string& text, const Font& font, double& y) {
    auto label = std::make_shared<Label>();
    label->text = text;
    label->font = font;
    label->numberOfLines = 0;
    label->textAlignment = TextAlignment::Center;
    double height = font.pointSize * 1.4;
    label->setFrame({kPadding, y, AlertController::kWidth - 2 * kPadding, height});
    y += height;
    return label;
}

}  // namespace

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
    auto box = std::make_shared<View>();
    box->backgroundColor = Color::white(0.97);
    box->cornerRadius = 12;
    box->clipsToBounds = true;
    double y = kPadding;
    if (!title.empty()) box->addSubview(textLabel(title, Font::boldSystemFont(17), y));
    if (!message.empty()) box->addSubview(textLabel(message, Font::systemFont(13), y));
    for (const auto& field : fields_) {
        y += 8;
        field->setFrame({kPadding, y, kWidth - 2 * kPadding, kFieldHeight});
        box->addSubview(field);
        y += kFieldHeight;
    }
    y += kPadding;
    // A sheet keeps its cancel choice at the foot, as people look for it there.
    std::vector<std::shared_ptr<AlertAction>> ordered = actions_;
    if (style_ == Style::ActionSheet)
        std::stable_partition(ordered.begin(), ordered.end(),
                              [](const auto& a) { return a->style() != AlertAction::Style::Cancel; });
    std::weak_ptr<AlertController> weakSelf = std::static_pointer_cast<AlertController>(weak_from_this().lock());
    for (const auto& action : ordered) {
        auto button = std::make_shared<Button>();
        button->setTitle(action->title(), ControlState::Normal);
        if (action->style() == AlertAction::Style::Destructive)
            button->titleColors[ControlState::Normal] = kDestructive;
        if (action->style() == AlertAction::Style::Cancel) button->titleLabel->font = Font::boldSystemFont(17);
        button->setFrame({0, y, kWidth, kButtonHeight});
        button->borderWidth = 0.5;
        button->borderColor = Color::white(0.8);
        std::weak_ptr<AlertAction> weakAction = action;
        button->addTarget(
            [weakSelf, weakAction] {
                auto self = weakSelf.lock();
                auto chosen = weakAction.lock();
                if (self && chosen) self->choose(chosen);
            },
            ControlEvent::TouchUpInside);
        box->addSubview(button);
        buttons_.emplace_back(action, button);
        y += kButtonHeight;
    }
    box->setFrame({0, 0, kWidth, y});
    view_ = std::make_shared<AlertBackdrop>(box, style_ == Style::ActionSheet);
    view_->backgroundColor = kDimming;
    view_->addSubview(box);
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
