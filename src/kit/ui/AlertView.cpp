/*
 * Builds alerts with a message, optional text fields and a delegate on top of ButtonAlert, which
 * does the showing and dismissing. The style decides the fields, and ButtonAlert reads them
 * through faceFields() when it makes the face, so the style has to be set before show(). Taps and
 * dismissals come back through tellClicked and tellDismissed, which pass them on to the delegate.
 */
#include "kit/ui/AlertView.h"

namespace tovik::kit::ui {

std::shared_ptr<AlertView> AlertView::make(std::string title, std::string message,
                                           std::weak_ptr<AlertViewDelegate> delegate,
                                           std::optional<std::string> cancelButtonTitle,
                                           std::vector<std::string> otherButtonTitles) {
    auto alert = std::make_shared<AlertView>();
    alert->title = std::move(title);
    alert->message = std::move(message);
    alert->delegate = std::move(delegate);
    // Added before the others so that it gets index 0: cancel "No" with others "Yes" and "Later"
    // gives 0, 1 and 2. Without a cancel title the others start at 0 and cancelButtonIndex keeps
    // its default.
    if (cancelButtonTitle) alert->cancelButtonIndex = alert->addButtonWithTitle(std::move(*cancelButtonTitle));
    for (auto& other : otherButtonTitles) alert->addButtonWithTitle(std::move(other));
    return alert;
}

void AlertView::setAlertViewStyle(Style style) {
    style_ = style;
    // The fields are made anew even when the style stays the same, so text typed into the old ones
    // does not carry over.
    for (const auto& field : fields_) field->removeFromSuperview();
    fields_.clear();
    auto add = [this](bool secure) {
        auto field = std::make_shared<TextField>();
        field->secureTextEntry = secure;
        // A line round the field shows where to type before anything is typed.
        field->borderStyle = TextField::BorderStyle::Line;
        fields_.push_back(field);
    };
    switch (style) {
        case Style::Default: break;
        case Style::SecureTextInput: add(true); break;
        case Style::PlainTextInput: add(false); break;
        case Style::LoginAndPasswordInput:
            // The order fixes the indexes: the plain login field is 0, the secure password field
            // 1.
            add(false);
            add(true);
            break;
    }
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(size_t index) const {
    return index < fields_.size() ? fields_[index] : nullptr;
}

void AlertView::show() {
    showInWindow();
    if (!fields_.empty()) fields_.front()->becomeFirstResponder();
}

void AlertView::tellClicked(int index) {
    // The delegate is held weakly: once it is gone the click goes untold, and the lock keeps it
    // alive during the call.
    if (auto listener = delegate.lock()) listener->clickedButtonAtIndex(*this, index);
}

void AlertView::tellDismissed(int index) {
    if (auto listener = delegate.lock()) listener->didDismissWithButtonIndex(*this, index);
}

}  // namespace tovik::kit::ui
