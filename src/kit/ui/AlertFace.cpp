#include "kit/ui/AlertFace.h"

#include <algorithm>
#include <cmath>

#include "kit/graphics/TextLayout.h"
#include "kit/ui/Label.h"

namespace tovik::kit::ui {

namespace {

constexpr double kPadding = 16;
constexpr double kFieldHeight = 28;
constexpr double kSheetMargin = 8;
const Color kDimming = Color::white(0, 0.4);
const Color kDestructive = Color::rgb255(255, 59, 48);

// As high as the text wrapped to the box's width, so that a long title or message
// takes the lines it needs above what follows instead of running into it.
std::shared_ptr<Label> textLabel(const std::string& text, const Font& font, double& y) {
    auto label = std::make_shared<Label>();
    label->text = text;
    label->font = font;
    label->numberOfLines = 0;
    label->textAlignment = TextAlignment::Center;
    const double width = AlertFace::kWidth - 2 * kPadding;
    const double wrapped = TextLayout::measure(text, font, width, TextLayout::Lines::Wrapped).height;
    const double height = std::max(font.pointSize * 1.4, std::ceil(wrapped));
    label->setFrame({kPadding, y, width, height});
    y += height;
    return label;
}

}  // namespace

// Made whole before its parts go in: a view takes subviews once it is shared.
std::shared_ptr<AlertFace> AlertFace::make(const std::string& title, const std::string& message,
                                           const std::vector<std::shared_ptr<TextField>>& fields,
                                           const std::vector<Choice>& choices, bool sheet) {
    auto face = std::make_shared<AlertFace>();
    face->sheet_ = sheet;
    face->backgroundColor = kDimming;
    auto& box = *face->box_;
    auto& buttons = face->buttons_;
    box.backgroundColor = Color::white(0.97);
    box.cornerRadius = 12;
    box.clipsToBounds = true;
    // With nothing above the choices (a sheet of choices alone), the first choice is
    // the box's top row: no empty band over it.
    const bool head = !title.empty() || !message.empty() || !fields.empty();
    double y = head ? kPadding : 0;
    if (!title.empty()) box.addSubview(textLabel(title, Font::boldSystemFont(17), y));
    if (!message.empty()) box.addSubview(textLabel(message, Font::systemFont(13), y));
    for (const auto& field : fields) {
        y += 8;
        field->setFrame({kPadding, y, kWidth - 2 * kPadding, kFieldHeight});
        box.addSubview(field);
        y += kFieldHeight;
    }
    if (head) y += kPadding;
    for (const auto& choice : choices) {
        auto button = std::make_shared<Button>();
        button->setTitle(choice.title, ControlState::Normal);
        if (choice.look == Choice::Look::Destructive) button->titleColors[ControlState::Normal] = kDestructive;
        if (choice.look == Choice::Look::Cancel) button->titleLabel->font = Font::boldSystemFont(17);
        button->borderWidth = 0.5;
        button->borderColor = Color::white(0.8);
        if (choice.tapped) button->addTarget(choice.tapped, ControlEvent::TouchUpInside);
        buttons.push_back(button);
    }
    // A sheet keeps its cancel choice at the foot, as people look for it there.
    std::vector<size_t> order(choices.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (sheet)
        std::stable_partition(order.begin(), order.end(),
                              [&](size_t i) { return choices[i].look != Choice::Look::Cancel; });
    for (size_t i : order) {
        buttons[i]->setFrame({0, y, kWidth, kButtonHeight});
        box.addSubview(buttons[i]);
        y += kButtonHeight;
    }
    box.setFrame({0, 0, kWidth, y});
    face->addSubview(face->box_);
    return face;
}

void AlertFace::layoutSubviews() {
    Rect b = bounds();
    Size size = box_->frame().size;
    double y = sheet_ ? b.height() - size.height - kSheetMargin : (b.height() - size.height) / 2;
    box_->setFrame({(b.width() - size.width) / 2, y, size.width, size.height});
}

}  // namespace tovik::kit::ui
