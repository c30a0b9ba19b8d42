// A press on a control inside a scroll view, as the scroll view holds it: a drag that
// begins on the control scrolls and presses nothing, a press that stays reaches the
// control after the delay, a quick tap reaches it whole, and a control that has the
// press hears it cancelled once the content drags.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/ui/Button.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Slider.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TouchRouter.h"
#include "kit/ui/Window.h"
#include "support/ManualClockTest.h"

namespace tovik::kit::ui {
namespace {

using Events = std::vector<std::string>;

// Logs the control's events by name.
void logEvents(Control& control, Events& log) {
    const std::pair<ControlEvent, const char*> named[] = {
        {ControlEvent::TouchDown, "down"},           {ControlEvent::TouchDragInside, "drag"},
        {ControlEvent::TouchUpInside, "up inside"},  {ControlEvent::TouchUpOutside, "up outside"},
        {ControlEvent::TouchCancel, "cancel"},
    };
    for (const auto& [event, name] : named) control.addTarget([&log, name = name] { log.push_back(name); }, event);
}

// A window with a page of 320 x 440 at its top left, 2,000 points of content that
// scrolls up and down, and a button at 20,100 of 200 x 44 on it.
struct Page {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<ScrollView> page = std::make_shared<ScrollView>();
    std::shared_ptr<Button> button = std::make_shared<Button>();
    Events log;
    TouchRouter finger;

    Page() {
        window->makeKeyAndVisible();
        page->setFrame({0, 0, 320, 440});
        page->contentSize = {320, 2000};
        window->addSubview(page);
        button->setFrame({20, 100, 200, 44});
        page->addSubview(button);
        logEvents(*button, log);
        window->layoutIfNeeded();
    }
};

constexpr Point kOnTheButton{120, 122};

class ContentTouchesTest : public test::ManualClockTest {};

TEST_F(ContentTouchesTest, APressOnAControlIsHeldUntilItStaysMovesOrEnds) {
    struct Case {
        const char* name;
        // The press from kOnTheButton, moved by `move` after `wait` seconds (none when
        // the move is zero), held `hold` seconds more and let go there.
        double wait;
        Point move;
        double hold;
        Events heard;
        double offset;
    };
    const double delay = ScrollView::kContentTouchDelay;
    const Case cases[] = {
        {"a quick tap is a whole tap at the release", 0, {}, 0, {"down", "up inside"}, 0},
        {"a press that stays is pressed after the delay", delay, {}, 0, {"down", "up inside"}, 0},
        {"a tremble within the drag distance is a tap", 0.05, {0, -6}, 0, {"down", "up inside"}, 0},
        {"a quick drag up scrolls and presses nothing", 0.05, {0, -60}, 0, {}, 60},
        {"a drag down at the top bounces back and presses nothing", 0.05, {0, 60}, 0, {}, 0},
        {"a drag after the delay scrolls and cancels the press", delay + 0.05, {0, -60}, 0, {"down", "cancel"}, 60},
        {"sideways, where the page cannot go, is the control's at once", 0.05, {40, 0}, 0,
         {"down", "drag", "up inside"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Page p;
        p.finger.down(kOnTheButton);
        advanceAndPump(c.wait);
        const Point to{kOnTheButton.x + c.move.x, kOnTheButton.y + c.move.y};
        if (c.move != Point{}) p.finger.move(to);
        advanceAndPump(c.hold);
        p.finger.up(to);
        EXPECT_EQ(p.log, c.heard);
        EXPECT_EQ(p.page->contentOffset().y, c.offset);
        EXPECT_FALSE(p.button->highlighted);
    }
}

TEST_F(ContentTouchesTest, TheControlIsPressedAfterTheDelayWhileTheFingerStaysDown) {
    Page p;
    p.finger.down(kOnTheButton);
    advanceAndPump(ScrollView::kContentTouchDelay - 0.01);
    EXPECT_TRUE(p.log.empty()) << "held for the delay";
    advanceAndPump(0.01);
    EXPECT_EQ(p.log, Events{"down"});
    EXPECT_TRUE(p.button->highlighted);
    // Moves within the drag distance are the control's.
    p.finger.move({kOnTheButton.x + 4, kOnTheButton.y});
    EXPECT_EQ(p.log, (Events{"down", "drag"}));
    p.finger.up({kOnTheButton.x + 4, kOnTheButton.y});
    EXPECT_EQ(p.log, (Events{"down", "drag", "up inside"}));
}

TEST_F(ContentTouchesTest, APageThatDoesNotHoldOrCannotScrollLeavesThePressToTheControlAtOnce) {
    struct Case {
        const char* name;
        void (*shape)(ScrollView&);
    };
    const Case cases[] = {
        {"the delay switched off", [](ScrollView& page) { page.delaysContentTouches = false; }},
        {"scrolling switched off", [](ScrollView& page) { page.scrollEnabled = false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Page p;
        c.shape(*p.page);
        p.finger.down(kOnTheButton);
        EXPECT_EQ(p.log, Events{"down"});
        p.finger.up(kOnTheButton);
        EXPECT_EQ(p.log, (Events{"down", "up inside"}));
    }
}

TEST_F(ContentTouchesTest, ASliderOnAPageFollowsASidewaysDragAndAPageDragTakesItsPress) {
    Page p;
    auto slider = std::make_shared<Slider>();
    slider->setFrame({20, 200, 200, 30});
    p.page->addSubview(slider);
    p.window->layoutIfNeeded();
    p.finger.down({120, 215});
    p.finger.move({200, 215});
    p.finger.up({200, 215});
    EXPECT_GT(slider->value(), 0.7) << "the thumb followed at once";

    const double before = slider->value();
    p.finger.down({120, 215});
    p.finger.move({120, 120});
    p.finger.up({120, 120});
    EXPECT_EQ(slider->value(), before);
    EXPECT_EQ(p.page->contentOffset().y, 95);
}

struct ButtonCell : TableViewCell {
    ButtonCell() : TableViewCell(TableViewCellStyle::Default, "Row") {}
    std::shared_ptr<Button> button = std::make_shared<Button>();
};

// Rows of 44 with a button at the right of each; the rows log their selection.
class ButtonRows : public TableViewDataSource, public TableViewDelegate {
public:
    Events log;
    int64_t numberOfRowsInSection(TableView&, int64_t) override { return 120; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath path) override {
        auto cell = std::static_pointer_cast<ButtonCell>(table.dequeueReusableCellWithIdentifier("Row"));
        if (cell == nullptr) {
            cell = std::make_shared<ButtonCell>();
            cell->button->setFrame({240, 2, 70, 40});
            cell->addSubview(cell->button);
        }
        const auto& button = cell->button;
        button->removeTargetsForControlEvent(ControlEvent::TouchUpInside);
        button->removeTargetsForControlEvent(ControlEvent::TouchDown);
        const std::string row = std::to_string(path.row);
        button->addTarget([this, row] { log.push_back("down " + row); }, ControlEvent::TouchDown);
        button->addTarget([this, row] { log.push_back("button " + row); }, ControlEvent::TouchUpInside);
        return cell;
    }
    void didSelectRowAtIndexPath(TableView&, IndexPath path) override {
        log.push_back("select " + std::to_string(path.row));
    }
};

TEST_F(ContentTouchesTest, ATableRowsButtonIsPressedByATapAndNotByADragThatScrollsTheTable) {
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    auto table = std::make_shared<TableView>();
    auto rows = std::make_shared<ButtonRows>();
    table->setFrame({0, 0, 320, 440});
    table->dataSource = rows;
    table->setDelegate(rows);
    window->addSubview(table);
    window->layoutIfNeeded();
    TouchRouter finger;
    const Point button{275, 2 * 44 + 22};

    // A drag up by four rows that begins on row 2's button.
    finger.down(button);
    for (int step = 1; step <= 4; ++step) {
        advanceAndPump(0.03);
        finger.move({button.x, button.y - 44.0 * step});
    }
    finger.up({button.x, button.y - 4 * 44});
    window->layoutIfNeeded();
    EXPECT_TRUE(rows->log.empty()) << rows->log.front();
    EXPECT_EQ(table->contentOffset().y, 4 * 44);

    // A click on the button now there (row 6) presses it, and selects no row.
    finger.down(button);
    finger.up(button);
    EXPECT_EQ(rows->log, (Events{"down 6", "button 6"}));
    // A click beside it selects its row.
    finger.down({100, button.y});
    finger.up({100, button.y});
    EXPECT_EQ(rows->log, (Events{"down 6", "button 6", "select 6"}));
}

TEST_F(ContentTouchesTest, AButtonHeldWhileItsTableReloadsIsPressedAtTheRelease) {
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    auto table = std::make_shared<TableView>();
    auto rows = std::make_shared<ButtonRows>();
    table->setFrame({0, 0, 320, 440});
    table->dataSource = rows;
    table->setDelegate(rows);
    window->addSubview(table);
    window->layoutIfNeeded();
    TouchRouter finger;
    const Point button{275, 2 * 44 + 22};

    finger.down(button);
    advanceAndPump(ScrollView::kContentTouchDelay + 0.05);
    // The rows told again (their times, say) while the finger holds the button.
    table->reloadData();
    window->layoutIfNeeded();
    advanceAndPump(0.5);
    finger.up(button);
    EXPECT_EQ(rows->log, (Events{"down 2", "button 2"}));
}

TEST_F(ContentTouchesTest, ASidewaysDragOnAButtonOfAListInsideAPagerTurnsThePageAndPressesNothing) {
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    auto pager = std::make_shared<ScrollView>();
    pager->setFrame({0, 0, 320, 440});
    pager->contentSize = {640, 440};
    pager->pagingEnabled = true;
    window->addSubview(pager);
    auto list = std::make_shared<ScrollView>();
    list->setFrame({0, 0, 320, 440});
    list->contentSize = {320, 2000};
    pager->addSubview(list);
    auto button = std::make_shared<Button>();
    button->setFrame({20, 100, 200, 44});
    list->addSubview(button);
    Events log;
    logEvents(*button, log);
    window->layoutIfNeeded();
    TouchRouter finger;

    finger.down(kOnTheButton);
    for (int step = 1; step <= 5; ++step) {
        advanceAndPump(0.03);
        finger.move({kOnTheButton.x - 40.0 * step, kOnTheButton.y});
    }
    finger.up({kOnTheButton.x - 200, kOnTheButton.y});
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_EQ(pager->contentOffset().x, 320);
    EXPECT_EQ(list->contentOffset().y, 0);
}

}  // namespace
}  // namespace tovik::kit::ui
