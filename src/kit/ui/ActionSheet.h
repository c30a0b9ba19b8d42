#pragma once

#include <memory>
#include <string>

#include "kit/ui/ButtonAlert.h"

namespace tovik::kit::ui {

class ActionSheet;

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void clickedButtonAtIndex(ActionSheet&, int) {}
    virtual void didDismissWithButtonIndex(ActionSheet&, int) {}
};

// A list of choices rising over a view; one may be marked destructive, one cancel.
// Main thread only.
class ActionSheet : public ButtonAlert {
public:
    std::weak_ptr<ActionSheetDelegate> delegate;
    int destructiveButtonIndex = -1;
    int actionSheetStyle = 0;

    // Shown over the view's window.
    void showInView(const std::shared_ptr<View>&) { showInWindow(); }

protected:
    void tellClicked(int index) override;
    void tellDismissed(int index) override;
    bool isSheet() const override { return true; }
    AlertFace::Choice::Look lookOfButton(int index) const override {
        return index == destructiveButtonIndex ? AlertFace::Choice::Look::Destructive : ButtonAlert::lookOfButton(index);
    }
};

}  // namespace tovik::kit::ui
