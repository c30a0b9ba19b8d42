#pragma once

#include <any>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "kit/ui/AlertView.h"

namespace tovik {

// The password prompt: an alert with a title, one masked field and two buttons. A
// long prompt is shortened to fit, the field takes the focus at once, and the return
// key accepts (button 1). The return key's close reaches the delegate only as the
// dismissal with index 1, which it takes as an answer when `dismissed` is set.
// Main thread only.
class AlertPromptView : public kit::ui::AlertView, public kit::ui::TextFieldDelegate {
public:
    static constexpr double kMaxPromptWidth = 240;
    static constexpr double kPromptFontSize = 18;
    static constexpr int kAcceptButtonIndex = 1;

    static std::shared_ptr<AlertPromptView> initWithPrompt(const std::string& prompt,
                                                           std::weak_ptr<kit::ui::AlertViewDelegate> delegate,
                                                           const std::string& cancelButtonTitle,
                                                           const std::string& acceptButtonTitle,
                                                           const std::string& placeholder, bool isPassword);
    // The prompt for a channel's join password (Cancel, OK, a password field), shown.
    static std::shared_ptr<AlertPromptView> showChannelPassword(std::weak_ptr<kit::ui::AlertViewDelegate> delegate);
    ~AlertPromptView() override;

    // The prompt cut by whole characters, "..." at its end, until it measures at most
    // 240 points in the system font of 18 points.
    static std::string fittedPrompt(const std::string& prompt);

    void show();
    std::string enteredText() const;
    std::shared_ptr<kit::ui::TextField> textFieldInput() const;

    bool dismissed = false;
    bool isPassword = false;
    std::string placeholder;
    // The caller's own slot.
    std::any key;

    bool shouldReturn(kit::ui::TextField& field) override;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<kit::ui::TextField> textFieldInput_;
};

}  // namespace tovik
