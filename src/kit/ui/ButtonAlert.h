#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/ui/AlertFace.h"
#include "kit/ui/Transition.h"
#include "kit/ui/View.h"

namespace tovik::kit::ui {

class Window;

// A modal choice among buttons, shown in a window of its own above the application
// with its plain face (AlertFace), whose buttons a person taps. A tap on a button,
// or tapButtonAtIndex, tells the choice (clicked) and then, once the alert has
// gone (kDismissSeconds later on kit::Clock), the dismissal; a dismissal by code
// tells only the dismissal. A shown alert stays alive until it is dismissed.
// Main thread only.
class ButtonAlert : public View {
public:
    static constexpr double kDismissSeconds = 0.2;

    std::string title;
    // The new button's index.
    int addButtonWithTitle(std::string buttonTitle);
    int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
    // Empty for an index that is not a button's.
    std::string buttonTitleAtIndex(int index) const;
    int cancelButtonIndex = -1;

    bool isVisible() const { return window_.lock() != nullptr && !dismissing_; }
    // A person's tap; nothing when the alert is not shown or there is no such button.
    void tapButtonAtIndex(int index);
    // The button shown for the index; nullptr while the alert is not shown.
    std::shared_ptr<Button> buttonAtIndex(int index) const;
    void dismissWithClickedButtonIndex(int index, bool animated);

    // The alerts shown now, the latest last.
    static std::vector<std::shared_ptr<ButtonAlert>> visibleAlerts();

protected:
    void showInWindow();
    virtual void tellClicked(int index) = 0;
    virtual void tellDismissed(int index) = 0;
    // What the face shows besides the title and buttons.
    virtual std::string faceMessage() const { return {}; }
    virtual std::vector<std::shared_ptr<TextField>> faceFields() const { return {}; }
    virtual bool isSheet() const { return false; }
    virtual AlertFace::Choice::Look lookOfButton(int index) const;

private:
    std::vector<std::string> buttons_;
    std::shared_ptr<AlertFace> face_;
    std::weak_ptr<Window> window_;
    Transition dismissal_;
    bool dismissing_ = false;
};

}  // namespace tovik::kit::ui
