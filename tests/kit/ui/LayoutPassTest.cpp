#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/ui/LayoutConstraint.h"
#include "kit/ui/View.h"

namespace tovik::kit::ui {
namespace {

using A = LayoutAttribute;

std::shared_ptr<View> viewAt(Rect frame) {
    auto view = std::make_shared<View>();
    view->setFrame(frame);
    return view;
}

// A row of a cell: a thumbnail of fixed width at the left, the title right after it,
// ending 10 before the row's end.
struct Row {
    std::shared_ptr<View> row = viewAt({0, 0, 320, 44});
    std::shared_ptr<View> thumb = viewAt({0, 0, 0, 30});
    std::shared_ptr<View> title = viewAt({0, 0, 0, 21});
    std::shared_ptr<LayoutConstraint> thumbWidth = LayoutConstraint::constraintWithItem(
        thumb, A::Width, nullptr, A::NotAnAttribute, 1, 40);

    Row() {
        row->addSubview(thumb);
        row->addSubview(title);
        row->addConstraint(thumbWidth);
        row->addConstraint(pin(thumb, A::Leading, row, A::Leading, 8));
        row->addConstraint(pin(thumb, A::CenterY, row, A::CenterY, 0));
    }
};

TEST(LayoutPassTest, ACollapsedWidthMovesTheViewPlacedAfterIt) {
    Row r;
    // Added before the constraints that place the thumbnail: the pass repeats until
    // the title has followed.
    r.row->addConstraint(pin(r.title, A::Leading, r.thumb, A::Trailing, 6));
    r.row->addConstraint(pin(r.title, A::Trailing, r.row, A::Trailing, -10));
    r.row->addConstraint(pin(r.title, A::Top, r.row, A::Top, 4));
    r.row->layoutIfNeeded();
    EXPECT_EQ(r.thumb->frame(), (Rect{8, 7, 40, 30}));
    EXPECT_EQ(r.title->frame(), (Rect{54, 4, 256, 21}));

    r.thumbWidth->setConstant(0);
    EXPECT_TRUE(r.row->needsLayout());
    r.row->layoutIfNeeded();
    EXPECT_EQ(r.thumb->frame(), (Rect{8, 7, 0, 30}));
    EXPECT_EQ(r.title->frame(), (Rect{14, 4, 296, 21}));

    // A wider row moves what hangs on its end.
    r.row->setFrame({0, 0, 375, 44});
    r.row->layoutIfNeeded();
    EXPECT_EQ(r.title->frame(), (Rect{14, 4, 351, 21}));
}

TEST(LayoutPassTest, TheTrailingConstraintOfHighestPriorityIsInForce) {
    struct Case {
        const char* name;
        float toButton, toMeter, toEnd;
        double expectedRight;
    };
    // The title ends before the history button (at 250), before the level meter (at
    // 200) or at the row's end (310).
    const Case cases[] = {
        {"button in force", 999, 750, 500, 245},
        {"meter in force", 500, 999, 750, 195},
        {"fallback to the end", 500, 500, 750, 310},
        {"tie: the later one", 750, 750, 750, 310},
    };
    for (const Case& c : cases) {
        Row r;
        auto button = viewAt({250, 0, 40, 44});
        auto meter = viewAt({200, 0, 30, 44});
        r.row->addSubview(button);
        r.row->addSubview(meter);
        r.row->addConstraint(pin(r.title, A::Leading, r.row, A::Leading, 60));
        r.row->addConstraint(pin(r.title, A::Trailing, button, A::Leading, -5, c.toButton));
        r.row->addConstraint(pin(r.title, A::Trailing, meter, A::Leading, -5, c.toMeter));
        r.row->addConstraint(pin(r.title, A::Trailing, r.row, A::Trailing, -10, c.toEnd));
        r.row->layoutIfNeeded();
        EXPECT_EQ(r.title->frame().x() + r.title->frame().width(), c.expectedRight) << c.name;
        EXPECT_EQ(r.title->frame().x(), 60) << c.name;
    }
}

TEST(LayoutPassTest, FreeAttributesKeepTheFrameAndInactiveOrOrphanedConstraintsDoNothing) {
    auto box = viewAt({0, 0, 200, 100});
    auto inner = viewAt({5, 6, 30, 20});
    box->addSubview(inner);
    auto centreX = pin(inner, A::CenterX, box, A::CenterX, 0);
    box->addConstraint(centreX);
    box->layoutIfNeeded();
    EXPECT_EQ(inner->frame(), (Rect{85, 6, 30, 20}));

    centreX->setActive(false);
    inner->setFrame({5, 6, 30, 20});
    box->layoutIfNeeded();
    EXPECT_EQ(inner->frame(), (Rect{5, 6, 30, 20}));

    // Against a view that is gone: ignored, not placed at 0.
    {
        auto gone = viewAt({100, 0, 10, 10});
        box->addConstraint(pin(inner, A::Left, gone, A::Right, 0));
    }
    box->layoutIfNeeded();
    EXPECT_EQ(inner->frame(), (Rect{5, 6, 30, 20}));

    // A negative length from the constraints is held at 0.
    box->addConstraint(pin(inner, A::Left, box, A::Left, 150));
    box->addConstraint(pin(inner, A::Right, box, A::Left, 100));
    box->layoutIfNeeded();
    EXPECT_EQ(inner->frame().width(), 0);
}

class RecordingView : public View {
public:
    RecordingView(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void layoutSubviews() override {
        log_.push_back(name_);
        // Placing a child in code asks the child's own pass, which follows in this one.
        if (!subviews().empty()) subviews().front()->setFrame({0, 0, frame().width() / 2, 10});
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

TEST(LayoutPassTest, LayoutSubviewsRunsOuterViewsFirstAndOnlyWhereAsked) {
    std::vector<std::string> log;
    auto outer = std::make_shared<RecordingView>("outer", log);
    auto inner = std::make_shared<RecordingView>("inner", log);
    outer->setFrame({0, 0, 100, 100});
    outer->addSubview(inner);
    inner->addSubview(std::make_shared<View>());
    outer->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner"}));
    EXPECT_EQ(inner->subviews().front()->frame().width(), 25);

    log.clear();
    outer->layoutIfNeeded();
    EXPECT_TRUE(log.empty());
    inner->setNeedsLayout();
    outer->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"inner"}));
}

}  // namespace
}  // namespace tovik::kit::ui
