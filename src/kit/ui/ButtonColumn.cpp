#include "kit/ui/ButtonColumn.h"

#include <algorithm>
#include <vector>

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

std::shared_ptr<TextField> ButtonColumn::addField(const std::string& text, const std::string& placeholder,
                                                  const std::string& identifier) {
    auto field = std::make_shared<TextField>();
    field->text = text;
    field->placeholder = placeholder;
    field->borderStyle = TextField::BorderStyle::RoundedRect;
    field->accessibilityIdentifier = identifier;
    addSubview(field);
    setNeedsLayout();
    return field;
}

void ButtonColumn::layoutSubviews() {
    double y = 0;
    std::vector<std::shared_ptr<View>> fillers;
    for (const auto& view : subviews()) {
        const bool line = dynamic_cast<Label*>(view.get()) != nullptr || dynamic_cast<TextField*>(view.get()) != nullptr;
        if (dynamic_cast<Button*>(view.get()) == nullptr && !line) {
            fillers.push_back(view);
            continue;
        }
        // Texts keep off the edges; buttons centre their titles anyway.
        double inset = line ? kTextInset : 0;
        view->setFrame({inset, y, std::max(0.0, bounds().width() - 2 * inset), kRowHeight});
        y += kRowHeight;
    }
    for (const auto& view : fillers) view->setFrame({0, y, bounds().width(), std::max(0.0, bounds().height() - y)});
}

}  // namespace tovik::kit::ui
