#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/ButtonAlert.h"
#include "kit/ui/TextField.h"

namespace tovik::kit::ui {

class AlertView;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void clickedButtonAtIndex(AlertView&, int) {}
    virtual void didDismissWithButtonIndex(AlertView&, int) {}
};

// An alert with a title, a message, buttons (the cancel button first, index 0, when
// there is one) and, by its style, text fields; showing it puts the focus in the
// first field. Main thread only.
class AlertView : public ButtonAlert {
public:
    enum class Style { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

    static std::shared_ptr<AlertView> make(std::string title, std::string message,
                                           std::weak_ptr<AlertViewDelegate> delegate,
                                           std::optional<std::string> cancelButtonTitle,
                                           std::vector<std::string> otherButtonTitles);

    std::string message;
    std::weak_ptr<AlertViewDelegate> delegate;

    Style alertViewStyle() const { return style_; }
    void setAlertViewStyle(Style style);
    // nullptr for an index the style has no field for.
    std::shared_ptr<TextField> textFieldAtIndex(size_t index) const;

    void show();

protected:
    void tellClicked(int index) override;
    void tellDismissed(int index) override;
    std::string faceMessage() const override { return message; }
    std::vector<std::shared_ptr<TextField>> faceFields() const override { return fields_; }

private:
    Style style_ = Style::Default;
    std::vector<std::shared_ptr<TextField>> fields_;
};

}  // namespace tovik::kit::ui
