#pragma once

#include <memory>

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"

namespace tovik {

class CustomStatusViewController;

// Told as the screen closes; the opener dismisses it.
class CustomStatusViewControllerDelegate {
public:
    virtual ~CustomStatusViewControllerDelegate() = default;
    virtual void customStatusViewController(CustomStatusViewController& screen) = 0;
};

// The custom status text the user's contacts see. Whatever the field holds when the
// screen closes (Done or the return key) becomes the status, line feeds as blanks;
// the empty text clears it, an unchanged one sends nothing. Clear empties the field,
// and the change-password shortcut comes back to the field as it was. Main thread
// only.
class CustomStatusViewController : public kit::ui::ViewController, public kit::ui::TextFieldDelegate {
public:
    static constexpr int kVisibleScreenCode = 61;

    CustomStatusViewController();
    ~CustomStatusViewController() override;
    void setDelegate(const std::weak_ptr<CustomStatusViewControllerDelegate>& delegate) { delegate_ = delegate; }

    std::shared_ptr<kit::ui::Label> labelCustomStatus;
    std::shared_ptr<kit::ui::TextField> textCustomStatus;
    std::shared_ptr<kit::ui::Button> buttonClear;
    std::shared_ptr<kit::ui::Button> buttonPassword;

    // The Done button: stores the text and tells the delegate.
    void closeWindow();
    void onButtonClear();
    void onButtonChangePassword();
    bool shouldReturn(kit::ui::TextField& field) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    std::weak_ptr<CustomStatusViewControllerDelegate> delegate_;
};

}  // namespace tovik
