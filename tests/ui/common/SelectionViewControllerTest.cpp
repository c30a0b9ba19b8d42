#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AnalyticsTrackerImpl.h"
#include "config/ThemeSettings.h"
#include "harness/UiHarness.h"
#include "kit/accessibility/ScreenReader.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/BarButtonItem.h"
#include "ui/common/CommonNibs.h"
#include "ui/common/CustomAccessoryControl.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/common/SelectionViewController.h"

namespace tovik {
namespace {

class Answers : public SelectionViewDelegate {
public:
    std::vector<int> heard;
    void selectionViewController(SelectionViewController&, int statusSelection) override {
        heard.push_back(statusSelection);
    }
};

// A list pushed over a root screen, as the callers push it.
struct Fixture {
    explicit Fixture(test::UiHarness& ui, std::shared_ptr<SelectionViewController> list) : ui(ui), list(list) {
        registerCommonNibs();
        list->delegate = answers;
        list->title = "Status";
        navigation = SafeNavigationController::initWithRootViewController(std::make_shared<kit::ui::ViewController>());
        ui.setRootViewController(navigation);
        navigation->pushViewController(list, false);
        ui.pump();
    }
    std::shared_ptr<kit::ui::TableViewCell> cell(int64_t row) const {
        return list->layout()->tableStatus->cellForRowAtIndexPath({0, row});
    }
    // Whether the row shows the check mark (as a view inside its cell).
    bool checked(int64_t row) const {
        auto c = cell(row);
        if (c == nullptr) return false;
        for (const auto& part : c->subviews())
            if (std::dynamic_pointer_cast<CustomAccessoryControl>(part) != nullptr) return true;
        return false;
    }
    test::UiHarness& ui;
    std::shared_ptr<SelectionViewController> list;
    std::shared_ptr<Answers> answers = std::make_shared<Answers>();
    std::shared_ptr<SafeNavigationController> navigation;
};

std::shared_ptr<SelectionViewController> singleChoice() {
    auto list = SelectionViewController::initWithInformation("Choose how others see you.");
    list->arraySelections = {"Available", "Busy", "Away"};
    list->selection = 0;
    return list;
}

std::shared_ptr<SelectionViewController> multipleChoice(int maxSelections) {
    auto list = SelectionViewController::initWithInformation("Pick up to two languages.");
    list->multiSelect = true;
    list->maxSelections = maxSelections;
    for (const char* name : {"English", "Deutsch", "Français"}) list->arrayResults.push_back(SelectionEntry::initWithName(name));
    return list;
}

TEST(SelectionViewControllerTest, SingleChoiceMovesTheMarkAtOnceAndAnswersOnceLater) {
    test::UiHarness ui;
    auto analytics = std::make_shared<RecordingAnalyticsSink>();
    AnalyticsTrackerImpl::get().setSink(analytics);
    AnalyticsTrackerImpl::get().start("2026-12-01");
    Fixture f(ui, singleChoice());
    EXPECT_EQ(ui.visibleScreen(), SelectionViewController::kVisibleScreenCode);
    bool reported = false;
    for (const auto& hit : analytics->hits())
        reported |= hit.kind == AnalyticsHit::Kind::PageView && hit.screenName == "/Selection/Status";
    EXPECT_TRUE(reported);
    EXPECT_TRUE(f.checked(0));
    ui.saveScreen("selection_single");

    ASSERT_TRUE(ui.tapText("Busy"));
    EXPECT_TRUE(f.checked(1));
    EXPECT_FALSE(f.checked(0));
    ui.advance(SelectionViewController::kAnswerDelaySeconds - 0.05);
    EXPECT_TRUE(f.answers->heard.empty());
    ui.advance(0.1);
    EXPECT_EQ(f.answers->heard, std::vector<int>{1});
    // A further tap before the screen leaves does not answer again.
    ASSERT_TRUE(ui.tapText("Away"));
    ui.advance(1);
    f.list->donePressed();
    EXPECT_EQ(f.answers->heard, std::vector<int>{1});
}

TEST(SelectionViewControllerTest, MultipleChoiceKeepsToItsLimit) {
    struct Case {
        int maxSelections;
        std::vector<bool> ticks;
    };
    for (const Case& c : {Case{2, {true, true, false}}, Case{-1, {true, true, true}}}) {
        test::UiHarness ui({{{320, 568}, 2, true, {}}});
        kit::ScreenReader::clearPosted();
        Fixture f(ui, multipleChoice(c.maxSelections));
        for (const char* name : {"English", "Deutsch", "Français"}) ASSERT_TRUE(ui.tapText(name));
        std::vector<bool> ticks;
        for (const auto& entry : f.list->arrayResults) ticks.push_back(entry->selected);
        EXPECT_EQ(ticks, c.ticks) << c.maxSelections;
        if (c.maxSelections == 2) {
            // The refused tick speaks the information to the screen reader.
            EXPECT_EQ(ui.announcements(), std::vector<std::string>{"Pick up to two languages."});
            ui.saveScreen("selection_multiple");
            ASSERT_TRUE(ui.tapText("English"));
            ASSERT_TRUE(ui.tapText("Français"));
            EXPECT_FALSE(f.list->arrayResults[0]->selected);
            EXPECT_TRUE(f.list->arrayResults[2]->selected);
            EXPECT_EQ(f.cell(2)->accessibilityLabel, "Français, selected");
        }
        EXPECT_TRUE(f.answers->heard.empty());
        EXPECT_EQ(ui.barButtons(*f.navigation).back(), "Done");
        ASSERT_TRUE(ui.tapBarButton(f.navigation, "Done"));
        EXPECT_EQ(f.answers->heard, std::vector<int>{-1});
    }
}

TEST(SelectionViewControllerTest, CancelAnswersMinusTwoAndAPlainBackNothing) {
    {
        test::UiHarness ui;
        auto list = singleChoice();
        list->showCancel = true;
        Fixture f(ui, list);
        ASSERT_TRUE(ui.tapBarButton(f.navigation, "Cancel"));
        f.list->cancelPressed();
        EXPECT_EQ(f.answers->heard, std::vector<int>{SelectionViewDelegate::kCancelled});
    }
    {
        test::UiHarness ui;
        Fixture f(ui, singleChoice());
        EXPECT_TRUE(f.list->navigationItem()->hidesBackButton);
        ASSERT_TRUE(ui.tapIdentifier("button_back"));
        ui.advance(1);
        EXPECT_TRUE(f.answers->heard.empty());
        EXPECT_EQ(f.navigation->viewControllers().size(), 1u);
        // Already leaving: a done after the back answers nothing either.
        f.list->donePressed();
        EXPECT_TRUE(f.answers->heard.empty());
    }
    {
        test::UiHarness ui;
        auto list = singleChoice();
        list->forceDone = true;
        Fixture f(ui, list);
        f.list->onBackPressed();
        EXPECT_EQ(f.answers->heard, std::vector<int>{0});
    }
}

TEST(SelectionViewControllerTest, RowHeights) {
    test::UiHarness ui;
    auto list = multipleChoice(-1);
    list->arrayResults[0]->name = std::string(300, 'w');
    Fixture f(ui, list);
    // Multiple choice without detail: 44 points whatever the title.
    EXPECT_EQ(f.list->heightOfRow(0), SelectionViewController::kMultipleChoiceRowHeight);
    EXPECT_EQ(f.list->layout()->tableStatus->rectForRowAtIndexPath({0, 0}).height(), 44);

    // With details, the title height comes from arraySelections, which this mode
    // left empty: those rows measure 0 for their title.
    f.list->arrayDetailText = std::vector<std::string>{"first", "", "third"};
    f.list->arraySelections = {"Only the first has a title"};
    double detail = f.list->heightOfRow(2) - SelectionViewController::kRowPadding;
    EXPECT_GT(detail, 0);
    EXPECT_GT(f.list->heightOfRow(0), detail + SelectionViewController::kRowPadding);
    EXPECT_EQ(f.list->heightOfRow(1), 44);  // an empty detail counts as none

    // Single choice: the title's own height plus 24, taller for a long title.
    auto single = singleChoice();
    single->arraySelections.push_back(std::string(200, 'w') + " " + std::string(40, 'x'));
    test::UiHarness other;
    Fixture g(other, single);
    EXPECT_GT(g.list->heightOfRow(3), g.list->heightOfRow(0));
    EXPECT_GT(g.list->heightOfRow(0), SelectionViewController::kRowPadding);
}

TEST(SelectionViewControllerTest, InformationPlacesTheTable) {
    test::UiHarness ui;
    Fixture f(ui, singleChoice());
    auto& label = *f.list->layout()->labelInformation;
    EXPECT_FALSE(label.hidden);
    EXPECT_EQ(label.frame().y(), 5);
    EXPECT_EQ(f.list->layout()->tableStatus->frame().y(), 5 + label.frame().height() + 5);

    test::UiHarness other;
    auto list = singleChoice();
    list->information = "";
    Fixture g(other, list);
    EXPECT_TRUE(g.list->layout()->labelInformation->hidden);
    EXPECT_EQ(g.list->layout()->tableStatus->frame().y(), 0);
}

TEST(SelectionViewControllerTest, RowsAreSeparatedAndTheScrollerIsAdjustableAndFollowsTheScreen) {
    test::UiHarness ui;
    Fixture f(ui, singleChoice());
    const auto& layout = *f.list->layout();
    EXPECT_NE(layout.scrollView->accessibilityTraits & kit::ui::AccessibilityTraitAdjustable, 0u);
    EXPECT_EQ(layout.scrollView->frame().height(), f.list->view()->bounds().height());
    f.list->view()->setFrame({0, 0, 320, 300});
    EXPECT_EQ(layout.scrollView->frame().height(), 300);

    const auto& table = *layout.tableStatus;
    EXPECT_EQ(table.separatorColor, ThemeSettings::getTableGroupSeparatorColor());
    // Zero insets: the line under the first row runs from the table's left edge.
    kit::Rect row = table.convertRectToView(table.rectForRowAtIndexPath({0, 0}), nullptr);
    auto shot = ui.screenshot();
    kit::Pixel line = shot->pixelAtPoint({row.x() + 1, row.y() + row.height() - 0.25});
    kit::Pixel cell = shot->pixelAtPoint({row.x() + 1, row.y() + row.height() - 2});
    kit::Color expected = table.separatorColor.value_or(kit::ui::TableView::defaultSeparatorColor()).clamped();
    EXPECT_NE(line, cell);
    EXPECT_NEAR(line.red, expected.red * 255, 2);
    EXPECT_NEAR(line.green, expected.green * 255, 2);
    EXPECT_NEAR(line.blue, expected.blue * 255, 2);
}

TEST(SelectionViewControllerTest, PagingDownFromTheLastPageStays) {
    test::UiHarness ui({{{320, 480}, 2, true, {}}});
    auto list = singleChoice();
    list->arraySelections.clear();
    for (int i = 0; i < 30; ++i) list->arraySelections.push_back("Row " + std::to_string(i));
    Fixture f(ui, list);
    kit::ScreenReader::clearPosted();
    int moves = 0;
    while (f.list->pageNumber() == moves && moves < 50) {
        EXPECT_TRUE(f.list->accessibilityScroll(UIScrollViewEx::kScrollDirectionDown));
        ++moves;
    }
    int last = f.list->pageNumber();
    ASSERT_GT(last, 0);
    size_t said = kit::ScreenReader::posted().size();
    EXPECT_TRUE(f.list->accessibilityScroll(UIScrollViewEx::kScrollDirectionDown));
    EXPECT_EQ(f.list->pageNumber(), last);
    EXPECT_EQ(kit::ScreenReader::posted().size(), said);
    EXPECT_TRUE(f.list->accessibilityScroll(1));
    EXPECT_EQ(f.list->pageNumber(), last - 1);
    const auto& scroll = *f.list->layout()->scrollView;
    EXPECT_DOUBLE_EQ(scroll.contentOffset().y, (scroll.frame().height() - UIScrollViewEx::kPageOverlap) * (last - 1));
}

}  // namespace
}  // namespace tovik
