#pragma once

#include <array>
#include <memory>
#include <string>

#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"

namespace tovik {

class PasscodeViewController;

// Hears a complete four-digit entry and the cancel; it decides what the digits mean,
// answers with resetWithAnimation() to stay or dismisses the screen.
class PasscodeViewControllerDelegate {
public:
    virtual ~PasscodeViewControllerDelegate() = default;
    virtual void passcodeController(PasscodeViewController& screen, const std::string& passcodeEntered) = 0;
    virtual void passcodeController(PasscodeViewController& screen, bool cancelPressed) = 0;
};

// How the boxes are emptied after an entry.
enum PasscodeResetAnimation : int {
    PasscodeResetClear = 0,
    // Vibration and a shake of the box area; the boxes empty when it ends.
    PasscodeResetShake = 1,
    // The boxes empty at once and a fresh entry slides in from the right.
    PasscodeResetSwipe = 2,
};

// Reads one four-digit passcode into a hidden field behind four boxes that show "*"
// and hands it to the delegate; it judges nothing itself. The opener titles it and
// presents it in a navigation stack of its own. The digits are never logged. Main
// thread only.
class PasscodeViewController : public kit::ui::ViewController, public kit::ui::TextFieldDelegate {
public:
    static constexpr int kVisibleScreenCode = 72;
    static constexpr size_t kDigits = 4;
    static constexpr double kShakeOffset = 14;
    static constexpr double kShakeSeconds = 0.05;
    static constexpr int kShakeRepeats = 4;
    static constexpr double kSwipeSeconds = 0.5;
    // The platform's number pad.
    static constexpr int kNumberPad = 4;

    ~PasscodeViewController() override;

    std::weak_ptr<PasscodeViewControllerDelegate> delegate;
    std::shared_ptr<kit::ui::Label> titleLabel;
    std::shared_ptr<kit::ui::Label> instructionLabel;
    std::array<std::shared_ptr<kit::ui::TextField>, kDigits> textPins;
    std::shared_ptr<kit::ui::TextField> textTemp;
    std::shared_ptr<kit::ui::View> animationView;

    // After the event in hand has been handled, empties the entry in the given way.
    void resetWithAnimation(int mode);
    void onCancelButton();
    // The end of the shake or the swipe.
    void animationDidStop(bool finished);

    bool shouldChangeCharacters(kit::ui::TextField& field, kit::ui::TextRange range,
                                const std::string& replacement) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    std::shared_ptr<PasscodeViewController> self();
    void showFilled(size_t count);
    void notifyDelegate(const std::string& passcode);
    void internalResetWithAnimation(int mode);
    void clearEntry();
    void endAnimationAfter(double seconds);
};

}  // namespace tovik
