#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "harness/ViewHarness.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/Label.h"
#include "kit/ui/MenuController.h"
#include "kit/ui/Pasteboard.h"
#include "kit/ui/TextField.h"

namespace tovik::kit::ui {
namespace {

class Screen : public ViewController {
public:
    std::vector<std::string> log;

protected:
    void viewWillDisappear(bool) override { log.push_back("screen disappears"); }
};

TEST(AlertControllerTest, AChoiceDismissesFirstThenRunsItsHandlerOverTheStillVisiblePresenter) {
    test::ViewHarness ui;
    auto screen = std::make_shared<Screen>();
    ui.setRootViewController(screen);
    auto alert = AlertController::alertControllerWithTitle("alert_information", "details_problem_description",
                                                           AlertController::Style::Alert);
    std::string typed;
    alert->addTextFieldWithConfigurationHandler([](TextField& field) { field.placeholder = "password"; });
    auto locked = AlertAction::actionWithTitle("button_later", AlertAction::Style::Default,
                                               [&](AlertAction&) { screen->log.push_back("later"); });
    locked->enabled = false;
    alert->addAction(locked);
    alert->addAction(AlertAction::actionWithTitle("button_dismiss", AlertAction::Style::Cancel, [&](AlertAction& a) {
        screen->log.push_back("handler " + a.title() + (alert->isVisible() ? " while shown" : " after"));
        typed = alert->textFields().front()->text;
    }));
    screen->presentViewController(alert, true);
    ui.advance(ViewController::kModalTransitionSeconds);

    EXPECT_EQ(ui.visibleAlertController(), alert);
    EXPECT_NE(ui.findByText("details_problem_description"), nullptr);
    EXPECT_TRUE(alert->textFields().front()->isFirstResponder());
    ASSERT_TRUE(ui.type("secret"));
    EXPECT_TRUE(ui.tapAlertButton("button_later"));  // shown but disabled: nothing happens
    EXPECT_EQ(ui.visibleAlertController(), alert);
    EXPECT_TRUE(ui.tapAlertButton("button_dismiss"));
    EXPECT_EQ(ui.visibleAlertController(), nullptr);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_EQ(screen->log, (std::vector<std::string>{"handler button_dismiss after"}));
    EXPECT_EQ(typed, "secret");
    EXPECT_FALSE(ui.tapAlertButton("button_dismiss"));
}

TEST(AlertControllerTest, ASheetKeepsCancelAtTheFootAndTakesNoFields) {
    test::ViewHarness ui;
    auto screen = std::make_shared<ViewController>();
    ui.setRootViewController(screen);
    auto sheet = AlertController::alertControllerWithTitle("", "", AlertController::Style::ActionSheet);
    sheet->addAction(AlertAction::actionWithTitle("button_cancel", AlertAction::Style::Cancel, nullptr));
    sheet->addAction(AlertAction::actionWithTitle("button_delete", AlertAction::Style::Destructive, nullptr));
    sheet->addTextFieldWithConfigurationHandler(nullptr);
    EXPECT_TRUE(sheet->textFields().empty());
    screen->presentViewController(sheet, false);
    ui.pump();
    auto cancel = sheet->buttonForAction(*sheet->actions()[0]);
    auto remove = sheet->buttonForAction(*sheet->actions()[1]);
    ASSERT_NE(cancel, nullptr);
    EXPECT_GT(cancel->frame().y(), remove->frame().y());
    EXPECT_TRUE(ui.tapAlertButton("button_cancel"));
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

// A label whose text a person copies from the edit menu after a long press.
class CopyLabel : public Label {
public:
    bool canBecomeFirstResponder() const override { return true; }
    bool canPerformAction(EditAction action) const override { return action == EditAction::Copy; }
    void performEditAction(EditAction) override { Pasteboard::general().string = text; }
};

TEST(EditMenuTest, OffersWhatTheFirstResponderCanDoAndHandsItTheChoice) {
    test::ViewHarness ui;
    auto screen = std::make_shared<ViewController>();
    ui.setRootViewController(screen);
    auto label = std::make_shared<CopyLabel>();
    label->text = "tovik://channel/abc";
    label->setFrame({20, 100, 200, 20});
    screen->view()->addSubview(label);
    auto& menu = MenuController::sharedMenuController();

    menu.setMenuVisible(true);  // nothing has the focus: no menu
    EXPECT_FALSE(menu.isMenuVisible());
    ASSERT_TRUE(label->becomeFirstResponder());
    menu.setTargetRect(label->frame(), screen->view());
    menu.setMenuVisible(true, true);
    EXPECT_EQ(ui.menuItems(), (std::vector<std::string>{"Copy"}));
    EXPECT_EQ(menu.targetRectOnScreen(), (Rect{20, 100, 200, 20}));
    EXPECT_FALSE(ui.tapMenuItem("Paste"));
    EXPECT_TRUE(ui.tapMenuItem("Copy"));
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_EQ(Pasteboard::general().string, "tovik://channel/abc");

    // A tap elsewhere closes the menu and reaches the screen; a tap on the item chooses it.
    Pasteboard::general().string.reset();
    menu.setMenuVisible(true);
    auto items = menu.itemFrames();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].frame.y(), 100 - MenuController::kHeight);
    ui.tapAt({300, 400});
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_FALSE(Pasteboard::general().string);
    menu.setMenuVisible(true);
    Rect item = menu.itemFrames().front().frame;
    ui.tapAt({item.x() + item.width() / 2, item.y() + item.height() / 2});
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_EQ(Pasteboard::general().string, "tovik://channel/abc");
}

TEST(EditMenuTest, FieldsCopyNoSecretAndPasteAsTyping) {
    auto field = std::make_shared<TextField>();
    field->text = "1234";
    EXPECT_TRUE(field->canPerformAction(EditAction::Copy));
    field->secureTextEntry = true;
    EXPECT_FALSE(field->canPerformAction(EditAction::Copy));
    field->secureTextEntry = false;

    Pasteboard::general().string = "5\n6";
    EXPECT_FALSE(field->canPerformAction(EditAction::Paste));  // not editing
    ASSERT_TRUE(field->becomeFirstResponder());
    int returns = 0;
    field->addTarget([&] { ++returns; }, ControlEvent::EditingDidEndOnExit);
    field->performEditAction(EditAction::Paste);
    EXPECT_EQ(field->text, "12345 6");
    EXPECT_EQ(returns, 0);
}

}  // namespace
}  // namespace tovik::kit::ui
