#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertView.h"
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
