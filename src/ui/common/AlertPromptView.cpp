/*
 * Builds and runs an alert that asks for one line of secret text, such as a channel password. The
 * factory cuts the title to width, adds the buttons in a fixed order and prepares the field;
 * show() then stores that field, makes the alert its delegate and gives it the focus. After that
 * enteredText() reads the stored field, and the return key closes the alert with the index of the
 * accept button.
 */
#include "ui/common/AlertPromptView.h"

#include "foundation/SystemHelper.h"

namespace tovik {

namespace {
// Drops the last `count` whole characters (code points) of UTF-8 text.
std::string withoutLastCharacters(const std::string& text, int count) {
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte, so a character is not
    // split: "aé" with a count of 1 loses two bytes and leaves "a". Text shorter than the count
    // ends up empty.
    size_t end = text.size();
    for (int i = 0; i < count && end > 0; ++i) {
        do {
            --end;
        } while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80);
    }
    return text.substr(0, end);
}

double widthOf(const std::string& text) {
    return SystemHelper::sizeWithFontNoWrap(text, kit::Font::systemFont(AlertPromptView::kPromptFontSize), {1e6, 1e6})
        .width;
}
}  // namespace

std::string AlertPromptView::fittedPrompt(const std::string& prompt) {
    std::string fitted = prompt;
    // The first pass trades four characters for three dots; each later pass drops the dots and one
    // more character, so "Password" becomes "Pass..." and then "Pas...".
    while (widthOf(fitted) > kMaxPromptWidth) {
        std::string shorter = withoutLastCharacters(fitted, 4) + "...";
        // "..." alone cannot get shorter; nothing that wide is left to cut.
        if (shorter == fitted) break;
        fitted = std::move(shorter);
    }
    return fitted;
}

std::shared_ptr<AlertPromptView> AlertPromptView::showChannelPassword(
    std::weak_ptr<kit::ui::AlertViewDelegate> delegate) {
    auto prompt = initWithPrompt(SystemHelper::localize("enter_channel_password"), std::move(delegate),
                                 SystemHelper::localize("button_cancel"), SystemHelper::localize("button_ok"),
                                 SystemHelper::localize("placeholder_password"), true);
    prompt->show();
    return prompt;
}

std::shared_ptr<AlertPromptView> AlertPromptView::initWithPrompt(const std::string& prompt,
                                                                 std::weak_ptr<kit::ui::AlertViewDelegate> delegate,
                                                                 const std::string& cancelButtonTitle,
                                                                 const std::string& acceptButtonTitle,
                                                                 const std::string& placeholder, bool isPassword) {
    auto alert = std::make_shared<AlertPromptView>();
    alert->isPassword = isPassword;
    alert->placeholder = placeholder;
    alert->title = fittedPrompt(prompt);
    alert->delegate = std::move(delegate);
    // Cancel is added first, which leaves index 1, kAcceptButtonIndex, to the accept button;
    // swapping the two calls would make the return key cancel.
    alert->cancelButtonIndex = alert->addButtonWithTitle(cancelButtonTitle);
    alert->addButtonWithTitle(acceptButtonTitle);
    alert->setAlertViewStyle(Style::SecureTextInput);
    // The caller's placeholder shows in the field, framed so a person sees where to type.
    auto field = alert->textFieldAtIndex(0);
    field->placeholder = placeholder;
    field->borderStyle = kit::ui::TextField::BorderStyle::RoundedRect;
    return alert;
}

AlertPromptView::~AlertPromptView() {
    // The field is stored by show(), so an alert that was not shown has nothing to detach.
    if (auto field = textFieldInput()) field->delegate.reset();
}

void AlertPromptView::show() {
    auto field = textFieldAtIndex(0);
    {
        std::lock_guard lock(mutex_);
        textFieldInput_ = field;
    }
    // shared_from_this() needs a shared_ptr owner, which initWithPrompt() provides.
    field->delegate = std::dynamic_pointer_cast<AlertPromptView>(shared_from_this());
    AlertView::show();
    field->becomeFirstResponder();
}

std::shared_ptr<kit::ui::TextField> AlertPromptView::textFieldInput() const {
    std::lock_guard lock(mutex_);
    return textFieldInput_;
}

std::string AlertPromptView::enteredText() const {
    auto field = textFieldInput();
    // Empty text also stands for an alert that has not been shown yet.
    return field != nullptr ? field->text : std::string();
}

bool AlertPromptView::shouldReturn(kit::ui::TextField& field) {
    field.resignFirstResponder();
    dismissWithClickedButtonIndex(kAcceptButtonIndex, true);
    dismissed = true;
    return false;
}

}  // namespace tovik
