/*
 * Drives the passcode entry through typed keys, bar buttons and resets, and compares its four
 * boxes, its hidden text field and the calls its delegate gets. Digits go into the field and show
 * as stars in the boxes; the fourth completes the entry, which reaches the delegate only at the
 * next pump. The boxes then stay full until a reset or the next key. Since both the delivery and
 * the resets wait for the run loop, the tests check the state before and after `ui.pump()`.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "kit/audio/SystemSound.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/settings/PasscodeViewController.h"

namespace tovik {
namespace {

class Answers : public PasscodeViewControllerDelegate {
public:
    std::vector<std::string> entries;
    int cancels = 0;
    // The two overloads differ only in their last parameter. A string literal passed here would
    // choose the bool one, as that conversion ranks above the one to `std::string`.
    void passcodeController(PasscodeViewController&, const std::string& passcodeEntered) override {
        entries.push_back(passcodeEntered);
    }
    // Counts a cancel whatever the flag says.
    void passcodeController(PasscodeViewController&, bool) override { ++cancels; }
};

// The entry as its openers show it: the root of a stack of its own.
struct Fixture {
    explicit Fixture(test::UiHarness& ui) : ui(ui) {
        entry->delegate = answers;
        entry->title = SystemHelper::localize("label_enter_passcode");
        navigation = SafeNavigationController::initWithRootViewController(entry);
        ui.setRootViewController(navigation);
        ui.pump();
    }
    // One character for each box, with "_" for an empty one: three digits typed give "***_".
    std::string boxes() const {
        std::string shown;
        for (const auto& box : entry->textPins) shown += box->text.empty() ? "_" : box->text;
        return shown;
    }
    test::UiHarness& ui;
    std::shared_ptr<PasscodeViewController> entry = std::make_shared<PasscodeViewController>();
    std::shared_ptr<Answers> answers = std::make_shared<Answers>();
    std::shared_ptr<SafeNavigationController> navigation;
};

TEST(PasscodeViewControllerTest, BoxesFollowTheDigitsAndTheFourthIsNeverKept) {
    test::UiHarness ui;
    Fixture f(ui);
    EXPECT_EQ(ui.visibleScreen(), PasscodeViewController::kVisibleScreenCode);
    EXPECT_EQ(f.entry->titleLabel->text, SystemHelper::localize("label_enter_passcode"));
    EXPECT_TRUE(f.entry->textTemp->secureTextEntry);
    EXPECT_EQ(f.boxes(), "____");
    // Typed without a tap first, so the field must have the focus as soon as the screen is shown.
    ASSERT_TRUE(ui.type("1"));
    EXPECT_EQ(f.boxes(), "*___");
    ASSERT_TRUE(ui.deleteBackward());
    EXPECT_EQ(f.boxes(), "____");
    ASSERT_TRUE(ui.type("123"));
    EXPECT_EQ(f.boxes(), "***_");
    ui.saveScreen("passcode_three_digits");
    // The fourth digit is refused: the field keeps three, and the delegate hears
    // once the key press has been handled.
    EXPECT_FALSE(f.entry->shouldChangeCharacters(*f.entry->textTemp, {3, 0}, "4"));
    EXPECT_EQ(f.boxes(), "****");
    EXPECT_EQ(f.entry->textTemp->text, "123");
    EXPECT_TRUE(f.answers->entries.empty());
    ui.pump();
    EXPECT_EQ(f.answers->entries, std::vector<std::string>{"1234"});
    EXPECT_TRUE(f.entry->textTemp->text.empty());
    EXPECT_EQ(f.boxes(), "****") << "the boxes wait for the delegate's reset";
    // Typed, the same: the entry goes to the delegate and the field is empty.
    ASSERT_TRUE(ui.type("5678"));
    ui.pump();
    EXPECT_EQ(f.answers->entries, (std::vector<std::string>{"1234", "5678"}));
    EXPECT_TRUE(f.entry->textTemp->text.empty());
    // The next key starts a new entry.
    ASSERT_TRUE(ui.type("9"));
    EXPECT_EQ(f.boxes(), "*___");
    EXPECT_EQ(f.entry->textTemp->text, "9");
}

TEST(PasscodeViewControllerTest, ResetsClearAtOnceOrWhenTheirAnimationEnds) {
    struct Case {
        int mode;
        const char* name;
        bool clearsAtOnce;
        double animationSeconds;
        bool vibrates;
    };
    // Mode 7 is no known reset and must behave like the plain clear.
    for (const Case& c : {Case{PasscodeResetClear, "clear", true, 0, false}, Case{7, "unknown", true, 0, false},
                          Case{PasscodeResetShake, "shake", false, 0.4, true},
                          Case{PasscodeResetSwipe, "swipe", true, 0.5, false}}) {
        test::UiHarness ui;
        Fixture f(ui);
        // Vibrations of earlier rounds stay in the list, so only the difference counts.
        const size_t vibrationsBefore = kit::audio::SystemSound::vibrations().size();
        ASSERT_TRUE(ui.type("1234"));
        ui.pump();
        f.entry->resetWithAnimation(c.mode);
        EXPECT_EQ(f.boxes(), "****") << c.name << ": the reset waits for the run loop";
        ui.pump();
        // The swipe empties the boxes before its animation ends; the shake keeps the stars until
        // it is over.
        EXPECT_EQ(f.boxes(), c.clearsAtOnce ? "____" : "****") << c.name;
        EXPECT_EQ(kit::audio::SystemSound::vibrations().size() - vibrationsBefore, c.vibrates ? 1u : 0u) << c.name;
        if (c.animationSeconds == 0) continue;
        if (c.mode == PasscodeResetShake) {
            ui.saveScreen("passcode_shake");
            EXPECT_EQ(f.entry->animationView->animations().count("position"), 1u);
        }
        // A digit typed while the animation plays goes with it.
        ASSERT_TRUE(ui.type("5"));
        // Stops 0.02 s short of the end and then goes 0.02 s past it: for the shake 0.38 s, where
        // the typed 5 is still in the field, and 0.42 s, where field, boxes and animations must
        // all be empty.
        ui.advance(c.animationSeconds - 0.02);
        EXPECT_FALSE(f.entry->textTemp->text.empty()) << c.name;
        ui.advance(0.04);
        EXPECT_EQ(f.boxes(), "____") << c.name;
        EXPECT_TRUE(f.entry->textTemp->text.empty()) << c.name;
        EXPECT_TRUE(f.entry->animationView->animations().empty()) << c.name;
    }
}

TEST(PasscodeViewControllerTest, CancelHandsOnlyTheCancel) {
    test::UiHarness ui;
    Fixture f(ui);
    // Two digits are left unfinished, so the test also shows that a partial entry is not handed
    // over with the cancel.
    ASSERT_TRUE(ui.type("12"));
    ASSERT_TRUE(ui.tapBarButton(f.navigation, SystemHelper::localize("button_cancel")));
    ui.pump();
    EXPECT_EQ(f.answers->cancels, 1);
    EXPECT_TRUE(f.answers->entries.empty());
}

}  // namespace
}  // namespace tovik
