/*
 * Ties one accessory view at the right edge of a text field to its focus, and fills placeholders
 * with theme colours. Focus changes only set rightViewMode and ask for a layout; layoutSubviews
 * then turns the mode into a frame and a hidden flag through isRightViewVisible. The three
 * placeholder functions share one helper and differ just in the colour they pass.
 */
#include "ui/common/CustomTextField.h"

#include "config/ThemeSettings.h"

namespace tovik {

std::shared_ptr<CustomTextField> CustomTextField::init() {
    auto field = std::make_shared<CustomTextField>();
    field->clearButtonMode = ClearButtonMode::WhileEditing;
    return field;
}

void CustomTextField::setRightView(std::shared_ptr<kit::ui::View> view) {
    // The old view leaves the field before its pointer is overwritten; otherwise it would stay a
    // subview that layout no longer places or hides.
    if (rightView != nullptr) rightView->removeFromSuperview();
    rightView = std::move(view);
    if (rightView != nullptr) addSubview(rightView);
    setNeedsLayout();
}

bool CustomTextField::becomeFirstResponder() {
    bool focused = TextField::becomeFirstResponder();
    if (focused && clearButtonMode == ClearButtonMode::WhileEditing) {
        // The text is looked at here, at the moment of focus: an empty field gets Never, a filled
        // one Always.
        rightViewMode = text.empty() ? ViewMode::Never : ViewMode::Always;
    } else {
        rightViewMode = ViewMode::Never;
    }
    setNeedsLayout();
    return focused;
}

bool CustomTextField::resignFirstResponder() {
    bool resigned = TextField::resignFirstResponder();
    if (resigned && clearButtonMode == ClearButtonMode::WhileEditing) rightViewMode = ViewMode::WhileEditing;
    setNeedsLayout();
    return resigned;
}

bool CustomTextField::isRightViewVisible() const {
    switch (rightViewMode) {
        case ViewMode::Never: return false;
        case ViewMode::WhileEditing: return isEditing();
        case ViewMode::UnlessEditing: return !isEditing();
        case ViewMode::Always: return true;
    }
    return false;
}

void CustomTextField::layoutSubviews() {
    if (rightView == nullptr) return;
    kit::Rect own = rightView->frame();
    kit::Rect b = bounds();
    // The view keeps its own size: 20 by 20 in a 300 by 40 field lands at x 280, y 10.
    rightView->setFrame({b.width() - own.width(), (b.height() - own.height()) / 2, own.width(), own.height()});
    rightView->hidden = !isRightViewVisible();
}

namespace {
void styledPlaceholder(kit::ui::TextField& field, const std::optional<std::string>& text,
                       std::optional<kit::Color> color) {
    field.placeholder = text.value_or("");
    // The styled placeholder keeps the colour of the moment; a plain one the field's own.
    field.placeholderColor = text ? color : std::nullopt;
}
}  // namespace

void placeholderTextWithThemeColor(kit::ui::TextField& field, const std::optional<std::string>& text) {
    styledPlaceholder(field, text, ThemeSettings::getTextFieldPlaceholderColor());
}

void placeholderTextWithThemeTextColor(kit::ui::TextField& field, const std::optional<std::string>& text) {
    styledPlaceholder(field, text, ThemeSettings::getTableGroupTitleColor());
}

void placeholderTextWithThemeErrorColor(kit::ui::TextField& field, const std::optional<std::string>& text) {
    styledPlaceholder(field, text, ThemeSettings::getTextErrorColor());
}

}  // namespace tovik
