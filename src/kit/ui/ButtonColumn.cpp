/*
 * Builds a vertical stack of controls. Each add method sets up one subview, attaches it, asks for
 * layout and hands it back, so a caller can still adjust it. layoutSubviews later works out the
 * frames from the type of each subview, and the order of the subviews is the order of the rows.
 */
#include "kit/ui/ButtonColumn.h"

#include "kit/graphics/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tovik::kit::ui {

ButtonColumn::ButtonColumn() { backgroundColor = Color::whiteColor(); }

std::shared_ptr<Button> ButtonColumn::addButton(const std::string& title, const std::string& identifier,
                                                Button::Action action) {
    auto button = std::make_shared<Button>();
    button->setTitle(title, ControlState::Normal);
    button->accessibilityIdentifier = identifier;
    button->accessibilityLabel = title;
    // Runs on release within the tracking slop, so a finger dragged far away does not trigger it.
    button->addTarget(std::move(action), ControlEvent::TouchUpInside);
    addSubview(button);
    setNeedsLayout();
    return button;
}

std::shared_ptr<Label> ButtonColumn::addText(const std::string& text, const std::string& identifier) {
    auto label = std::make_shared<Label>();
    label->text = text;
    // Goes with the wrapped measuring in layoutSubviews, which gives a long text a taller row.
    label->numberOfLines = 0;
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
        // Texts keep off the edges; buttons centre their titles anyway. A text longer
        // than a line (a message's body) wraps in rows as high as it needs.
        double inset = line ? kTextInset : 0;
        // Clamped because a view narrower than both insets would give a negative width; a view 320
        // wide leaves a text 296.
        const double width = std::max(0.0, bounds().width() - 2 * inset);
        double height = kRowHeight;
        if (const auto* label = dynamic_cast<Label*>(view.get())) {
            const double needed = TextLayout::measure(label->text, label->font, width, TextLayout::Lines::Wrapped).height;
            // A measured height of 50.3 gives 51 + 24 = 75, while 15 gives 39 and stays at the
            // row's 44.
            height = std::max(kRowHeight, std::ceil(needed) + 2 * kTextInset);
        }
        view->setFrame({inset, y, width, height});
        y += height;
    }
    // Placed last because y is final only now. Rows ending at 100 in a view 480 high leave 380;
    // several fillers share this one frame.
    for (const auto& view : fillers) view->setFrame({0, y, bounds().width(), std::max(0.0, bounds().height() - y)});
}

}  // namespace tovik::kit::ui
