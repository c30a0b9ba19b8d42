#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TouchRouter.h"
#include "kit/ui/Window.h"
#include "support/ManualClockTest.h"

namespace tovik::kit::ui {
namespace {

class Answers : public AlertViewDelegate, public ActionSheetDelegate {
public:
    std::vector<std::string> log;
    void clickedButtonAtIndex(AlertView&, int index) override { log.push_back("clicked " + std::to_string(index)); }
    void didDismissWithButtonIndex(AlertView&, int index) override {
        log.push_back("dismissed " + std::to_string(index));
    }
    void clickedButtonAtIndex(ActionSheet&, int index) override { log.push_back("sheet " + std::to_string(index)); }
    void didDismissWithButtonIndex(ActionSheet&, int index) override {
        log.push_back("sheet gone " + std::to_string(index));
    }
};

class AlertsTest : public test::ManualClockTest {};

TEST_F(AlertsTest, ATapTellsTheChoiceThenTheDismissalAndCodeOnlyTheDismissal) {
    auto answers = std::make_shared<Answers>();
    auto alert = AlertView::make("alert_confirmation", "sure?", answers, "button_no", {"button_yes"});
    EXPECT_EQ(alert->cancelButtonIndex, 0);
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "button_yes");
    EXPECT_EQ(alert->buttonTitleAtIndex(2), "");
    alert->tapButtonAtIndex(1);  // not shown yet
    alert->show();
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(ButtonAlert::visibleAlerts(), (std::vector<std::shared_ptr<ButtonAlert>>{alert}));
    EXPECT_EQ(Window::windows().back()->windowLevel, Window::kLevelAlert);
    alert->tapButtonAtIndex(1);
    alert->tapButtonAtIndex(0);  // on its way out: taken no more
    EXPECT_EQ(answers->log, (std::vector<std::string>{"clicked 1"}));
    advanceAndPump(ButtonAlert::kDismissSeconds);
    EXPECT_EQ(answers->log, (std::vector<std::string>{"clicked 1", "dismissed 1"}));
    EXPECT_TRUE(ButtonAlert::visibleAlerts().empty());

    answers->log.clear();
    alert->show();
    alert->dismissWithClickedButtonIndex(1, false);
    EXPECT_EQ(answers->log, (std::vector<std::string>{"dismissed 1"}));
}

TEST_F(AlertsTest, PromptStylesHaveTheirFieldsAndFocusTheFirst) {
    struct Case {
        AlertView::Style style;
        std::vector<bool> secure;
    };
    const Case cases[] = {
        {AlertView::Style::Default, {}},
        {AlertView::Style::SecureTextInput, {true}},
        {AlertView::Style::PlainTextInput, {false}},
        {AlertView::Style::LoginAndPasswordInput, {false, true}},
    };
    for (const Case& c : cases) {
        auto alert = AlertView::make("t", "m", {}, "button_cancel", {"button_ok"});
        alert->setAlertViewStyle(c.style);
        alert->show();
        std::vector<bool> secure;
        for (size_t i = 0; alert->textFieldAtIndex(i); ++i) secure.push_back(alert->textFieldAtIndex(i)->secureTextEntry);
        EXPECT_EQ(secure, c.secure);
        if (!c.secure.empty()) {
            EXPECT_TRUE(alert->textFieldAtIndex(0)->isFirstResponder());
            alert->textFieldAtIndex(0)->insertText("pw");
        }
        // Gone, the alert leaves the focus free.
        alert->dismissWithClickedButtonIndex(0, false);
        EXPECT_EQ(View::firstResponder(), nullptr);
    }
}

TEST_F(AlertsTest, TheFaceShowsTheTextsAndAButtonAChoiceWhileShown) {
    auto answers = std::make_shared<Answers>();
    auto alert = AlertView::make("alert_confirmation", "sure?", answers, "button_no", {"button_yes"});
    alert->setAlertViewStyle(AlertView::Style::PlainTextInput);
    EXPECT_EQ(alert->buttonAtIndex(0), nullptr);
    alert->show();
    ASSERT_NE(alert->buttonAtIndex(1), nullptr);
    EXPECT_EQ(alert->buttonAtIndex(1)->currentTitle(), "button_yes");
    EXPECT_EQ(alert->buttonAtIndex(2), nullptr);
    EXPECT_TRUE(alert->textFieldAtIndex(0)->isDescendantOfView(alert.get()));
    std::vector<std::string> texts;
    std::function<void(const View&)> collect = [&](const View& v) {
        if (auto label = dynamic_cast<const Label*>(&v); label && !label->text.empty()) texts.push_back(label->text);
        for (const auto& sub : v.subviews()) collect(*sub);
    };
    collect(*alert);
    EXPECT_EQ(texts, (std::vector<std::string>{"alert_confirmation", "sure?"}));
    Window::windows().back()->layoutIfNeeded();
    // A touch on the drawn button is a person's choice.
    auto yes = alert->buttonAtIndex(1);
    Rect box = yes->convertRectToView(yes->bounds(), nullptr);
    TouchRouter finger;
    finger.down({box.x() + 5, box.y() + 5});
    finger.up({box.x() + 5, box.y() + 5});
    advanceAndPump(ButtonAlert::kDismissSeconds);
    EXPECT_EQ(answers->log, (std::vector<std::string>{"clicked 1", "dismissed 1"}));
    EXPECT_EQ(alert->buttonAtIndex(1), nullptr);

    // A sheet at the foot of the screen, its cancel choice last, whatever its index.
    auto sheet = std::make_shared<ActionSheet>();
    sheet->cancelButtonIndex = sheet->addButtonWithTitle("button_cancel");
    sheet->destructiveButtonIndex = sheet->addButtonWithTitle("menu_delete_image");
    sheet->showInView(std::make_shared<View>());
    Window::windows().back()->layoutIfNeeded();
    const auto cancel = sheet->buttonAtIndex(0)->convertRectToView(sheet->buttonAtIndex(0)->bounds(), nullptr);
    const auto remove = sheet->buttonAtIndex(1)->convertRectToView(sheet->buttonAtIndex(1)->bounds(), nullptr);
    EXPECT_GT(cancel.y(), remove.y());
    EXPECT_GT(cancel.y(), sheet->bounds().height() / 2);
    EXPECT_NE(sheet->buttonAtIndex(1)->titleColorForState(ControlState::Normal), std::nullopt);
}

TEST_F(AlertsTest, ActionSheetButtonsByIndex) {
    auto answers = std::make_shared<Answers>();
    auto sheet = std::make_shared<ActionSheet>();
    sheet->delegate = answers;
    sheet->addButtonWithTitle("menu_save_image");
    sheet->destructiveButtonIndex = sheet->addButtonWithTitle("menu_delete_image");
    sheet->cancelButtonIndex = sheet->addButtonWithTitle("button_cancel");
    EXPECT_EQ(sheet->numberOfButtons(), 3);
    auto host = std::make_shared<View>();
    sheet->showInView(host);
    sheet->tapButtonAtIndex(5);
    sheet->tapButtonAtIndex(sheet->cancelButtonIndex);
    advanceAndPump(ButtonAlert::kDismissSeconds);
    EXPECT_EQ(answers->log, (std::vector<std::string>{"sheet 2", "sheet gone 2"}));
}

}  // namespace
}  // namespace tovik::kit::ui
