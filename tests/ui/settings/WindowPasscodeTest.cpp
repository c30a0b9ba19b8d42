// The passcode entry in the client's window, typed on the keyboard as a person does,
// from each place that asks for it: after a wrong code has shaken the boxes, the
// keyboard is still up and the next try typed on it counts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/TovikConfig.h"
#include "foundation/SystemHelper.h"
#include "kit/clock/Clock.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NavigationController.h"
#include "ui/settings/PasscodeViewController.h"
#include "ui/settings/RestrictionsViewController.h"

// Last: it brings Xlib, whose macros would clash with the headers above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

class WindowPasscodeTest : public WindowProgramFixture {
protected:
    // The entry presented over the stack, once it shows; null when it does not.
    std::shared_ptr<PasscodeViewController> entryOver(const kit::ui::NavigationController& stack) {
        std::shared_ptr<PasscodeViewController> entry;
        pumpUntil([&] {
            kit::Clock::advance(0.1);
            const auto presented =
                std::dynamic_pointer_cast<kit::ui::NavigationController>(stack.presentedViewController());
            entry = presented ? std::dynamic_pointer_cast<PasscodeViewController>(presented->topViewController())
                              : nullptr;
            return entry && entry->isVisible();
        });
        return entry;
    }
    // The text clicked until an entry shows over the stack: that entry, settled.
    std::shared_ptr<PasscodeViewController> entryFromText(const kit::ui::NavigationController& stack,
                                                          const std::string& text) {
        EXPECT_TRUE(clickUntil([&] { return centreOfText(text); },
                               [&] { return stack.presentedViewController() != nullptr; }))
            << ui_->tree();
        const auto entry = entryOver(stack);
        if (entry) settle();
        return entry;
    }
    // The digits typed on the keyboard, then the shake or the slide they bring played out.
    void typeCode(const std::string& digits) {
        typeKeys(digits);
        settle();
    }
    // After a wrong code the keyboard is still up, its field has the keys and the boxes are empty.
    void readyForTheNextTry(const PasscodeViewController& entry, const std::string& saved) {
        ui_->saveScreen(saved);
        EXPECT_TRUE(kit::ui::Keyboard::isVisible()) << ui_->tree();
        EXPECT_TRUE(entry.textTemp->isFirstResponder()) << ui_->tree();
        for (const auto& box : entry.textPins) EXPECT_TRUE(box->text.empty()) << ui_->tree();
    }
};

// A guard: the lock set with a confirmation typed wrong once, the options' question
// and the lock's turning off each answered wrong once, then right.
TEST_F(WindowPasscodeTest, AfterAWrongCodeTheNextTryTypedOnTheSameKeyboardCounts) {
    auto* config = TovikConfig::get();
    const auto stack = annsOptions();
    ASSERT_TRUE(stack);
    const auto restrictions = pushedByRow<RestrictionsViewController>(stack, "label_restrictions");
    ASSERT_TRUE(restrictions) << ui_->tree();

    auto entry = entryFromText(*stack, SystemHelper::localize("label_enable_lock"));
    ASSERT_NE(entry, nullptr) << ui_->tree();
    typeCode("2468");
    typeCode("1357");
    readyForTheNextTry(*entry, "window-passcode-set-after-mismatch");
    typeCode("2468");
    typeCode("2468");
    ASSERT_TRUE(pumpUntil([&] { return config->lockRestrictions() && !stack->presentedViewController(); }))
        << ui_->tree();
    EXPECT_TRUE(config->isRestrictionPasscodeEqual("2468"));

    // Back to the options, whose restrictions row now asks for the code.
    ASSERT_TRUE(clickUntil([&] { return centreOfShown(ui_->findByIdentifier("button_back")); },
                           [&] {
                               kit::Clock::advance(0.1);
                               return stack->topViewController() != restrictions;
                           }))
        << ui_->tree();
    settle();
    entry = entryFromText(*stack, SystemHelper::localize("label_restrictions"));
    ASSERT_NE(entry, nullptr) << ui_->tree();
    typeCode("1357");
    readyForTheNextTry(*entry, "window-passcode-options-after-wrong-code");
    typeCode("2468");
    std::shared_ptr<RestrictionsViewController> unlocked;
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        unlocked = std::dynamic_pointer_cast<RestrictionsViewController>(stack->topViewController());
        return unlocked && unlocked->isVisible() && !stack->presentedViewController();
    })) << ui_->tree();
    settle();

    entry = entryFromText(*stack, SystemHelper::localize("label_disable_lock"));
    ASSERT_NE(entry, nullptr) << ui_->tree();
    typeCode("1357");
    readyForTheNextTry(*entry, "window-passcode-turn-off-after-wrong-code");
    typeCode("2468");
    EXPECT_TRUE(pumpUntil([&] { return !config->lockRestrictions() && !stack->presentedViewController(); }))
        << ui_->tree();
}

}  // namespace
}  // namespace tovik
