/*
 * Collects a passcode through a zero-sized text field and mirrors its length as stars in a row of
 * boxes. shouldChangeCharacters follows each edit of that field; when the entry is complete it
 * passes the code to the delegate on a later turn of the main queue. The screen does not judge the
 * code itself. The listener can answer with resetWithAnimation, which plays a swipe or a shake and
 * then empties boxes and field.
 */
#include "ui/settings/PasscodeViewController.h"

#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "kit/audio/SystemSound.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/TextEditing.h"

namespace tovik {

namespace {
constexpr double kBoxSide = 50;
constexpr double kBoxGap = 15;
}  // namespace

PasscodeViewController::~PasscodeViewController() {
    if (textTemp != nullptr) textTemp->delegate.reset();
}

std::shared_ptr<PasscodeViewController> PasscodeViewController::self() {
    return std::dynamic_pointer_cast<PasscodeViewController>(shared_from_this());
}

void PasscodeViewController::loadView() {
    kit::Rect screen = kit::Screen::bounds();
    view_ = std::make_shared<kit::ui::View>();
    view_->setFrame({0, 0, screen.width(), screen.height()});
    titleLabel = std::make_shared<kit::ui::Label>();
    titleLabel->setFrame({20, 40, 280, 24});
    titleLabel->textAlignment = kit::ui::TextAlignment::Center;
    view_->addSubview(titleLabel);
    // Four boxes of 50 and three gaps of 15 make 245, so the row starts at (320 - 245) / 2 = 37.5
    // on a layout 320 wide; viewDidLoad centres it again for the real width.
    const double areaWidth = kDigits * kBoxSide + (kDigits - 1) * kBoxGap;
    animationView = std::make_shared<kit::ui::View>();
    animationView->setFrame({(320 - areaWidth) / 2, 80, areaWidth, kBoxSide});
    view_->addSubview(animationView);
    for (size_t i = 0; i < kDigits; ++i) {
        auto box = std::make_shared<kit::ui::TextField>();
        box->setFrame({double(i) * (kBoxSide + kBoxGap), 0, kBoxSide, kBoxSide});
        box->borderStyle = kit::ui::TextField::BorderStyle::Bezel;
        box->textAlignment = kit::ui::TextAlignment::Center;
        box->font = kit::Font::boldSystemFont(28);
        // The boxes are for display: a tap on one must not take the keyboard away from textTemp.
        box->userInteractionEnabled = false;
        box->accessibilityIdentifier = "passcode_box_" + std::to_string(i);
        animationView->addSubview(box);
        textPins[i] = box;
    }
    instructionLabel = std::make_shared<kit::ui::Label>();
    instructionLabel->setFrame({20, 150, 280, 42});
    instructionLabel->numberOfLines = 0;
    instructionLabel->textAlignment = kit::ui::TextAlignment::Center;
    view_->addSubview(instructionLabel);
}

void PasscodeViewController::viewDidLoad() {
    textTemp = std::make_shared<kit::ui::TextField>();
    textTemp->setFrame({0, 0, 0, 0});
    textTemp->delegate = std::static_pointer_cast<kit::ui::TextFieldDelegate>(self());
    textTemp->keyboardType = kNumberPad;
    textTemp->secureTextEntry = true;
    textTemp->accessibilityIdentifier = "passcode_entry";
    // The field has to be in the view before it can become first responder and bring up the
    // keyboard.
    view_->addSubview(textTemp);
    textTemp->becomeFirstResponder();
    titleLabel->text = SystemHelper::localize("label_enter_passcode");
    for (auto* label : {titleLabel.get(), instructionLabel.get()}) {
        label->textColor = ThemeSettings::getNavbarTextColor();
        label->shadowColor = kit::Color::clearColor();
    }
    SystemHelper::adjustWidth(view_.get());
    SystemHelper::centerView(animationView.get());
    SystemHelper::adjustLabel(titleLabel.get());
    SystemHelper::adjustLabel(instructionLabel.get());
    const std::weak_ptr<PasscodeViewController> weak = self();
    navigationItem()->setRightBarButtonItems({UINavigationBarTovik::createNavButton(
        SystemHelper::localize("button_cancel"), kit::ui::BarButtonItem::Style::Plain, [weak] {
            if (auto screen = weak.lock()) screen->onCancelButton();
        })});
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
}

void PasscodeViewController::viewDidAppear(bool) { Tovik::setVisibleScreen(kVisibleScreenCode); }

void PasscodeViewController::showFilled(size_t count) {
    // Shows how many digits there are, not which: a count of 2 gives two stars and two empty
    // boxes, 0 blanks the row.
    for (size_t i = 0; i < kDigits; ++i) textPins[i]->text = i < count ? "*" : "";
}

bool PasscodeViewController::shouldChangeCharacters(kit::ui::TextField& field, kit::ui::TextRange range,
                                                    const std::string& replacement) {
    // The field still holds the old text here, so the result of the edit is worked out first.
    // Deletions pass through too: "12" losing its last digit gives length 1 and one star. Without
    // a result the edit is refused.
    const std::optional<std::string> after = kit::ui::TextEditing::replace(field.text, range, replacement);
    if (!after) return false;
    const auto length = size_t(kit::ui::TextEditing::characterCount(*after));
    if (length < kDigits) {
        showFilled(length);
        return true;
    }
    if (length > kDigits) return true;
    showFilled(kDigits);
    // The fourth digit never stays in the field: the next key starts a new entry.
    const std::weak_ptr<PasscodeViewController> weak = self();
    // Deferred so that the text field finishes this edit before the listener acts. The code
    // travels by value, because the refused edit leaves the field without the last digit.
    kit::DispatchQueue::main()->async([weak, passcode = *after] {
        if (auto screen = weak.lock()) screen->notifyDelegate(passcode);
    });
    return false;
}

// The caller's locked pointer keeps the screen alive throughout, so the field can still be cleared
// if the listener lets go of the screen. The stars stay until a reset or the next edit.
void PasscodeViewController::notifyDelegate(const std::string& passcode) {
    if (auto listener = delegate.lock()) listener->passcodeController(*this, passcode);
    textTemp->text.clear();
}

void PasscodeViewController::resetWithAnimation(int mode) {
    const std::weak_ptr<PasscodeViewController> weak = self();
    // Queued, so a reset asked for from within passcodeController starts after notifyDelegate has
    // cleared the field.
    kit::DispatchQueue::main()->async([weak, mode] {
        if (auto screen = weak.lock()) screen->internalResetWithAnimation(mode);
    });
}

void PasscodeViewController::internalResetWithAnimation(int mode) {
    if (mode == PasscodeResetSwipe) {
        // Blanked before the animation is added, so the row that slides in is already empty.
        showFilled(0);
        kit::ui::LayerAnimation swipe;
        swipe.type = "push";
        swipe.subtype = "fromRight";
        swipe.duration = kSwipeSeconds;
        swipe.timingFunction = "easeInEaseOut";
        animationView->addAnimation(swipe, "swipe");
        endAnimationAfter(kSwipeSeconds);
        return;
    }
    if (mode == PasscodeResetShake) {
        kit::audio::SystemSound::vibrate();
        // The shake swings about the row's own centre, kShakeOffset to either side.
        const kit::Point centre = animationView->center();
        kit::ui::LayerAnimation shake;
        shake.keyPath = "position";
        shake.fromValue = centre.x - kShakeOffset;
        shake.toValue = centre.x + kShakeOffset;
        shake.duration = kShakeSeconds;
        shake.repeatCount = kShakeRepeats;
        animationView->addAnimation(shake, "position");
        // Each repeat runs there and back.
        endAnimationAfter(kShakeSeconds * kShakeRepeats * 2);
        return;
    }
    // Other modes empty the entry at once, without an animation.
    clearEntry();
}

// The end is timed and not reported by the animation, so the seconds must match the length set on
// it; otherwise the row would be cleared too early or too late.
void PasscodeViewController::endAnimationAfter(double seconds) {
    const std::weak_ptr<PasscodeViewController> weak = self();
    kit::DispatchQueue::main()->after(seconds, [weak] {
        if (auto screen = weak.lock()) screen->animationDidStop(true);
    });
}

void PasscodeViewController::animationDidStop(bool) {
    animationView->removeAllAnimations();
    clearEntry();
}

void PasscodeViewController::clearEntry() {
    showFilled(0);
    textTemp->text.clear();
}

void PasscodeViewController::onCancelButton() {
    // Cancelling uses the overload that takes a bool, while a finished code goes out as a string.
    if (auto listener = delegate.lock()) listener->passcodeController(*this, true);
}

}  // namespace tovik
