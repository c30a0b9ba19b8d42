#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/Button.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

namespace tovik::kit::ui {

// The plain face of an alert or action sheet over the whole screen: the screen
// dimmed, and a rounded box with the title, the message, the text fields and one
// button a choice, centred (alert) or at the foot (sheet, its cancel choice last).
// Main thread only.
class AlertFace : public View {
public:
    static constexpr double kWidth = 270;
    static constexpr double kButtonHeight = 44;

    struct Choice {
        enum class Look { Default, Cancel, Destructive };
        std::string title;
        Look look = Look::Default;
        // Runs on a person's tap on the choice's button.
        std::function<void()> tapped;
    };

    static std::shared_ptr<AlertFace> make(const std::string& title, const std::string& message,
                                           const std::vector<std::shared_ptr<TextField>>& fields,
                                           const std::vector<Choice>& choices, bool sheet);

    // The choices' buttons, in the order of the choices.
    const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }
    void layoutSubviews() override;

private:
    std::shared_ptr<View> box_ = std::make_shared<View>();
    std::vector<std::shared_ptr<Button>> buttons_;
    bool sheet_ = false;
};

}  // namespace tovik::kit::ui
