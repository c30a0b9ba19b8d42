#include "kit/ui/ButtonColumn.h"

namespace tovik::kit::ui {

ButtonColumn::ButtonColumn() { backgroundColor = Color::whiteColor(); }

std::shared_ptr<Button> ButtonColumn::addButton(const std::string& title, const std::string& identifier,
                                                Button::Action action) {
    auto button = std::make_shared<Button>();
    button->setTitle(title, ControlState::Normal);
    button->accessibilityIdentifier = identifier;
    button->accessibilityLabel = title;
    button->addTarget(std::move(action), ControlEvent::TouchUpInside);
    addSubview(button);
    setNeedsLayout();
    return button;
}

std::shared_ptr<Label> ButtonColumn::addText(const std::string& text, const std::string& identifier) {
    auto label = std::make_shared<Label>();
    label->text = text;
    label->accessibilityIdentifier = identifier;
    addSubview(label);
    setNeedsLayout();
    return label;
}

void ButtonColumn::layoutSubviews() {
    double y = 0;
    for (const auto& view : subviews()) {
        view->setFrame({0, y, bounds().width(), kRowHeight});
        y += kRowHeight;
    }
}

}  // namespace tovik::kit::ui
