#pragma once

#include <memory>

#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Label.h"

namespace tovik {

// A label whose whole text a long press offers to copy, with Copy alone in the edit
// menu. Main thread only.
class UILabelCopy : public kit::ui::Label {
public:
    static constexpr double kPressSeconds = 0.5;

    // Made in code, with the long press attached.
    static std::shared_ptr<UILabelCopy> initWithFrame(kit::Rect frame);

    void awakeFromNib() override { attachTapHandler(); }
    void attachTapHandler();
    // Every state the press reports shows the menu over the label.
    void handlePress(kit::ui::GestureRecognizer& recognizer);

    bool canBecomeFirstResponder() const override { return true; }
    bool canPerformAction(kit::ui::EditAction action) const override { return action == kit::ui::EditAction::Copy; }
    void performEditAction(kit::ui::EditAction action) override;

private:
    bool attached_ = false;
};

}  // namespace tovik
