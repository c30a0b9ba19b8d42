// The contact rows on their own: the busy look with its counter and meter, reuse,
// the request badge, the show-or-collapse parts, the pickers' check marks and the
// blocked-user row's frames.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "kit/ui/LayoutPass.h"
#include "kit/ui/NibRegistry.h"
#include "ui/contacts/ContactMeshTableViewCell.h"
#include "ui/contacts/ContactNibs.h"
#include "ui/contacts/ContactRequestTableViewCell.h"
#include "ui/contacts/ContactTableViewCell.h"
#include "ui/contacts/ConversationUserMeshTableViewCell.h"
#include "ui/contacts/ConversationUserTableViewCell.h"
#include "ui/contacts/LocalBlockedUserTableViewCell.h"

namespace tovik {
namespace {

// The cells are loaded from their nibs and never put in a window, so nothing lays them out by
// itself: a test that compares frames after a change has to call layOut() first. Time moves
// through the harness's advance().
class ContactRowCells : public ::testing::Test {
protected:
    // The nibs must be registered before load() asks the registry for a cell by name.
    void SetUp() override { registerContactNibs(); }
    template <class T>
    static std::shared_ptr<T> load() {
        auto cell = kit::ui::NibRegistry::load<T>(T::kNibName);
        // ASSERT_NE cannot be used in a function that returns a value, so a missing nib is
        // recorded as a failure here and the null still goes back to the caller.
        EXPECT_NE(cell, nullptr) << T::kNibName;
        return cell;
    }
    // A cell outside a window settles in its second pass: the first takes up the
    // layout requests its constraint changes made.
    static void layOut(kit::ui::View& cell) {
        kit::ui::LayoutPass::run(cell);
        kit::ui::LayoutPass::run(cell);
    }
    // The result is in the coordinates of the view's parent, so it can be compared only with views
    // that share that parent.
    static double right(const kit::ui::View& view) { return view.frame().x() + view.frame().width(); }
    test::UiHarness ui;
};

TEST_F(ContactRowCells, TheCounterShowsMinutesAndSecondsAtOnceAndTicksEachSecond) {
    struct Case {
        int32_t seconds;
        const char* first;
        const char* next;
    };
    // Whole hours are dropped: 3725 seconds are 1 hour, 2 minutes and 5 seconds and read 02:05.
    // The last case crosses the hour, where 3599 + 1 = 3600 reads 00:00 again.
    const Case cases[] = {{75, "01:15", "01:16"}, {3600, "00:00", "00:01"}, {3725, "02:05", "02:06"},
                          {3599, "59:59", "00:00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        auto cell = load<ContactTableViewCell>();
        // The count is set before the row turns busy, because showBusy(true) writes the counter's
        // first text at once from it.
        cell->setSecondsOnline(c.seconds);
        cell->showBusy(true);
        EXPECT_EQ(cell->labelDetailText->text, c.first) << "at once";
        ui.advance(1.0);
        EXPECT_EQ(cell->labelDetailText->text, c.next) << "a second later";
        // Leaving busy ends the counter before the next case loads its own cell and moves the same
        // clock.
        cell->showBusy(false);
    }
}

TEST_F(ContactRowCells, ASecondBusyOnlyRecoloursAndLeavingPutsTheIdleTextBack) {
    auto cell = load<ContactTableViewCell>();
    // This text is kept apart from the label, which is how it can return after the counter has
    // written over it.
    cell->setDetailText("Online");
    cell->setSecondsOnline(10);
    cell->showBusy(true);
    ui.advance(2.0);
    EXPECT_EQ(cell->labelDetailText->text, "00:12");
    cell->showBusy(true);
    EXPECT_EQ(cell->labelDetailText->text, "00:12") << "the counter is not restarted";
    ui.advance(1.0);
    // A second timer started by the repeated showBusy(true) would make this 00:14.
    EXPECT_EQ(cell->labelDetailText->text, "00:13") << "one timer, one tick a second";
    EXPECT_FALSE(cell->levelMeter->hidden);
    EXPECT_TRUE(cell->levelMeter->isRunning());

    cell->showBusy(false);
    EXPECT_EQ(cell->labelDetailText->text, "Online");
    EXPECT_FALSE(cell->busy());
    EXPECT_TRUE(cell->levelMeter->hidden);
    EXPECT_FALSE(cell->levelMeter->isRunning());
    EXPECT_EQ(cell->backgroundColor, kit::Color::clearColor());
    ui.advance(2.0);
    EXPECT_EQ(cell->labelDetailText->text, "Online") << "no counter left behind";

    // Leaving busy also dropped the count. Had it been kept, the text would go on from 00:13 or
    // later, so a caller sets the seconds anew before each busy spell.
    cell->showBusy(true);
    EXPECT_EQ(cell->labelDetailText->text, "00:00") << "busy again without a new count starts at 0";
}

TEST_F(ContactRowCells, AReusedBusyRowIsIdleWithItsMeterStopped) {
    auto cell = load<ContactTableViewCell>();
    cell->setSecondsOnline(30);
    cell->showBusy(true);
    cell->showResendButton(true);
    // Reuse has to undo all of the busy look, since the table hands the same cell object to
    // another contact: a timer left running would write over that contact's text.
    cell->prepareForReuse();
    EXPECT_FALSE(cell->busy());
    EXPECT_FALSE(cell->levelMeter->isRunning());
    EXPECT_TRUE(cell->levelMeter->hidden);
    EXPECT_EQ(cell->secondsOnline(), 0);
    EXPECT_TRUE(cell->buttonResend->hidden);
    EXPECT_FALSE(cell->imageStatus->hidden);
    EXPECT_FALSE(cell->imageProfile->hidden);
    // What the text is after reuse is left open here; the test asks just that no timer changes it.
    const std::string before = cell->labelDetailText->text;
    ui.advance(2.0);
    EXPECT_EQ(cell->labelDetailText->text, before);
}

TEST_F(ContactRowCells, LeavingBusyShowsOnlyTextGivenThroughSetDetailText) {
    auto fresh = load<ContactMeshTableViewCell>();
    fresh->labelDetailText->text = "written directly";
    // The row was never busy, yet showBusy(false) still writes the stored detail text over the
    // label. A text put in the label directly is therefore lost, here to an empty one.
    fresh->showBusy(false);
    EXPECT_EQ(fresh->labelDetailText->text, "") << "a fresh row never got a detail text";

    auto reused = load<ContactMeshTableViewCell>();
    reused->setDetailText("Away");
    // Reuse does not clear the stored detail text, so a reused row can show the previous contact's
    // text unless setDetailText() is called for the new one.
    reused->prepareForReuse();
    reused->labelDetailText->text = "written directly";
    reused->showBusy(false);
    EXPECT_EQ(reused->labelDetailText->text, "Away") << "the text the cell object last got";
}

TEST_F(ContactRowCells, WithNoMessageTheLevelIsMinus100AndNoBarLights) {
    auto cell = load<ContactTableViewCell>();
    EXPECT_FLOAT_EQ(cell->getLevel(), -100.0f);
    // The meter is set up from the row's layout, and keeps the theme's colour.
    EXPECT_EQ(cell->levelMeter->bands, 6) << "bands from the meter's 40 points";
    // Without a colour in the theme the meter falls back to blue, so the test holds with or
    // without one.
    EXPECT_EQ(cell->levelMeter->bandsColor(),
              ThemeSettings::getTableCellLevelMeterColor().value_or(kit::Color::blueColor()));
    cell->showBusy(true);
    // Four of the meter's own time steps pass, so it has had time to draw before its image is
    // checked.
    ui.advance(cell->levelMeter->animationTimeStep * 4);
    EXPECT_TRUE(cell->levelMeter->isRunning());
    // The row's level of -100 comes out as 0 on the meter's own scale, which lights no bar though
    // the meter keeps running.
    EXPECT_FLOAT_EQ(cell->levelMeter->level, 0.0f);
    ASSERT_NE(cell->levelMeter->image, nullptr) << "the unlit bars are drawn";
    cell->showBusy(false);
    EXPECT_FALSE(cell->levelMeter->isRunning());
}

TEST_F(ContactRowCells, TheBadgeReadsTheCountWithTwoBlanksAndThousandsAbove1000) {
    struct Case {
        int64_t count;
        bool shown;
        const char* text;
    };
    // The short form starts strictly above 1000, so 1000 is still written out. The thousands are
    // rounded down: 25999 / 1000 gives 25, and the plus sign stands for the rest. Zero and
    // negative counts hide the badge.
    const Case cases[] = {{-3, false, ""}, {0, false, ""}, {1, true, "1  "}, {1000, true, "1000  "},
                          {1001, true, "1K+  "}, {25999, true, "25K+  "}};
    // One cell goes through all the cases, so the badge must also come back at its full width
    // after being hidden for -3 and 0.
    auto cell = load<ContactRequestTableViewCell>();
    const double nibWidth = cell->defaultWidthLabelCount;
    EXPECT_GT(nibWidth, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        cell->setPendingCount(c.count);
        EXPECT_EQ(cell->labelCount->hidden, !c.shown);
        // Hiding the label alone would leave its space empty, so the width constraint goes to 0
        // with it and returns to the nib's width when the badge shows.
        EXPECT_DOUBLE_EQ(cell->constraintLabelCountWidth->constant(), c.shown ? nibWidth : 0);
        if (c.shown) {
            EXPECT_EQ(cell->labelCount->text, c.text);
            EXPECT_EQ(cell->labelCount->backgroundColor, SystemHelper::badgeColor());
            EXPECT_DOUBLE_EQ(cell->labelCount->cornerRadius, 8.0);
        }
    }
}

TEST_F(ContactRowCells, ACollapsedPartHidesWithWidthZeroAndItsNeighboursCloseTheGap) {
    auto cell = load<ContactTableViewCell>();
    // The positions before any change are the baseline that the later frames are measured against.
    layOut(*cell);
    const double statusX = cell->imageStatus->frame().x();
    const double titleEnd = right(*cell->labelTitleText);
    cell->showImageLeft(false);
    layOut(*cell);
    EXPECT_TRUE(cell->imageProfile->hidden);
    EXPECT_TRUE(cell->buttonProfile->hidden);
    EXPECT_DOUBLE_EQ(cell->constraintImageLeftWidth->constant(), 0);
    // The status icon moves left by exactly the width the image gave up, so the spacing between
    // the parts stays.
    EXPECT_DOUBLE_EQ(cell->imageStatus->frame().x(), statusX - cell->defaultWidthImageLeft);
    EXPECT_FALSE(cell->imageStatus->hidden) << "the status icon stays as it was";
    cell->showImageLeft(true);
    layOut(*cell);
    EXPECT_DOUBLE_EQ(cell->imageStatus->frame().x(), statusX);

    cell->showResendButton(true);
    layOut(*cell);
    EXPECT_FALSE(cell->buttonResend->hidden);
    EXPECT_DOUBLE_EQ(cell->constraintButtonResendWidth->constant(), cell->defaultWidthButtonResend);
    // The title stops 4 points before the button, the same gap the badge and the job title keep
    // below.
    EXPECT_DOUBLE_EQ(right(*cell->labelTitleText), cell->buttonResend->frame().x() - 4)
        << "the title ends at the resend button";
    EXPECT_LT(right(*cell->labelTitleText), titleEnd);
    cell->showResendButton(false);
    layOut(*cell);
    // Hiding the button gives the title its old end back, so showing and hiding leaves nothing
    // behind in the layout.
    EXPECT_DOUBLE_EQ(right(*cell->labelTitleText), titleEnd);

    // The request row's texts start after the status icon and end at the badge.
    auto request = load<ContactRequestTableViewCell>();
    // The badge is collapsed at 0 and shown at 12. The same relations must hold in both, as the
    // texts are tied to the badge's left edge and follow it.
    for (const int64_t count : {0, 12}) {
        SCOPED_TRACE(count);
        request->setPendingCount(count);
        layOut(*request);
        for (const auto& label : {request->labelTitleText, request->labelDetailText}) {
            EXPECT_DOUBLE_EQ(label->frame().x(), right(*request->imageStatus) + 6);
            EXPECT_DOUBLE_EQ(right(*label), request->labelCount->frame().x() - 4);
        }
    }

    auto mesh = load<ContactMeshTableViewCell>();
    // The job title starts collapsed, unlike the left image, and takes up space only after
    // showJobTitle(true).
    EXPECT_TRUE(mesh->labelJobTitle->hidden);
    EXPECT_DOUBLE_EQ(mesh->constraintJobTitleWidth->constant(), 0);
    mesh->showJobTitle(true);
    layOut(*mesh);
    EXPECT_DOUBLE_EQ(mesh->constraintJobTitleWidth->constant(), mesh->defaultWidthJobTitle);
    EXPECT_DOUBLE_EQ(right(*mesh->labelTitleText), mesh->labelJobTitle->frame().x() - 4);
}

TEST_F(ContactRowCells, TheTitleEndsAtTheFirstShownNeighbourWithThePrioritiesInOrder) {
    auto cell = load<ContactMeshTableViewCell>();
    auto priorities = [&] {
        std::vector<float> found;
        // The title's right edge has several competing constraints, told apart by priority. They
        // are collected in the order the content view holds them, which the expected lists below
        // rely on.
        for (const auto& c : cell->contentView->constraints()) {
            if (c->firstItem() == cell->labelTitleText && c->firstAttribute() == kit::ui::LayoutAttribute::Right)
                found.push_back(c->priority());
        }
        return found;
    };
    // Job title, level meter, the row's edge.
    EXPECT_EQ(priorities(), (std::vector<float>{500, 500, 999}));
    // The meter is now the first shown neighbour and gets 999, the row's edge drops to 750 and the
    // hidden job title stays at 500. Exactly one constraint has 999 at a time, so the title's end
    // is never in doubt.
    cell->showBusy(true);
    EXPECT_EQ(priorities(), (std::vector<float>{500, 999, 750}));
    // The job title comes before the meter, so it takes 999 although the row is still busy, and
    // the meter and the edge move down to 750 and 500.
    cell->showJobTitle(true);
    EXPECT_EQ(priorities(), (std::vector<float>{999, 750, 500}));
    cell->showBusy(false);
}

TEST_F(ContactRowCells, ButtonsReachTheDelegateThatListens) {
    // One callback is overridden and the others keep the base class's defaults, so pressing resend
    // must pass without effect.
    struct Listener : ContactTableViewCellDelegate {
        int profile = 0;
        void contactCellProfilePressed(ContactTableViewCell&) override { ++profile; }
    };
    auto cell = load<ContactTableViewCell>();
    auto listener = std::make_shared<Listener>();
    cell->delegate = listener;
    // The event is sent to the button directly, so the cell needs no window and no touch has to
    // find the button.
    cell->buttonResend->sendActionsForControlEvents(kit::ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(listener->profile, 0) << "resend is not implemented by this delegate: nothing";
    cell->buttonProfile->sendActionsForControlEvents(kit::ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(listener->profile, 1);
}

TEST_F(ContactRowCells, CheckLabelsTheRowWithTheTitleItHasAtThatMoment) {
    auto cell = load<ConversationUserTableViewCell>();
    // The accessibility label is put together when check() is called and is not updated when the
    // title changes later, so a picker must set the title first. With no title yet it starts with
    // the comma.
    cell->check(true);
    EXPECT_EQ(cell->accessibilityLabel, ", " + SystemHelper::localize("label_selected")) << "before the title";
    cell->labelTitleText->text = "Ann";
    cell->check(true);
    EXPECT_EQ(cell->accessibilityLabel, "Ann, " + SystemHelper::localize("label_selected"));
    cell->check(false);
    EXPECT_EQ(cell->accessibilityLabel, "Ann, " + SystemHelper::localize("label_not_selected"));

    auto mesh = load<ConversationUserMeshTableViewCell>();
    mesh->hideCheck();
    EXPECT_TRUE(mesh->imageCheck->hidden);
    // Even check(false) brings the mark back, so a row that should have none must call hideCheck()
    // after check().
    mesh->check(false);
    EXPECT_FALSE(mesh->imageCheck->hidden) << "check shows the mark again";
}

TEST_F(ContactRowCells, TheBlockedUserRowOn320Points) {
    auto cell = load<LocalBlockedUserTableViewCell>();
    // The frames are read as loaded, without a layout pass. Across the row, the mark ends at 8 +
    // 24 = 32 and the picture starts 10 points on at 42; the picture ends at 88 and the name
    // starts at 98; the name ends at 310, which leaves 10 of the 320 points.
    EXPECT_EQ(cell->imageSelection->frame(), (kit::Rect{8, 14, 24, 24}));
    EXPECT_EQ(cell->imageProfile->frame(), (kit::Rect{42, 3, 46, 46}));
    EXPECT_EQ(cell->labelName->frame(), (kit::Rect{98, 16, 212, 16}));
    EXPECT_DOUBLE_EQ(cell->imageProfile->cornerRadius, 5.0);
    EXPECT_DOUBLE_EQ(cell->imageProfile->borderWidth, 1.3);
}

}  // namespace
}  // namespace tovik
