// The recents rows: where their labels end, the pending badge, the busy counter and
// what the busy look hides, on the manual clock.
#include <gtest/gtest.h>

#include <memory>

#include "harness/ViewHarness.h"
#include "kit/graphics/Image.h"
#include "ui/contacts/RecentsBaseTableViewCell.h"
#include "ui/contacts/RecentsTableViewCell.h"

namespace tovik {
namespace {

using Cell = RecentsBaseTableViewCell;
// The cases compare constraint priorities with these three levels. In each row of the table below,
// one title constraint and one detail constraint are expected at kIn, the one that decides where
// that label ends; the title also has one at kFall.
constexpr float kIn = Cell::kPriorityInForce;
constexpr float kFall = Cell::kPriorityFallback;
constexpr float kOff = Cell::kPriorityUnused;

// Builds a row of the given type and calls awakeFromNib by hand, since make_shared runs only the
// constructor and no nib is loaded here. The type parameter lets one helper make both the
// enterprise and the consumer row.
template <class T>
std::shared_ptr<T> loaded() {
    auto cell = std::make_shared<T>();
    cell->awakeFromNib();
    return cell;
}

// Takes a fresh cell through each combination of the three neighbours and reads back eight
// priorities. With thumbnail and crosslink shown, both labels end at the crosslink (kIn), the
// title keeps the thumbnail as its fallback, and the history button's constraints are out of use.
TEST(RecentsRowCell, LabelsEndAtTheNearestVisibleNeighbour) {
    // The constraints a case does not name keep what earlier changes left: kAny.
    constexpr float kAny = -1;
    // The fields are filled by position from the braces in the table, title first and then detail.
    // All are floats, so two values swapped by mistake would still compile and would check the
    // wrong constraint.
    struct Expect {
        float titleThumbnail, titleLocation, titleCrosslink, titleHistory;
        float detailThumbnail, detailLocation, detailCrosslink, detailHistory;
    };
    const struct {
        const char* name;
        bool thumbnail, location, crosslink;
        Expect expect;
    } cases[] = {
        {"thumbnail and crosslink", true, false, true, {kFall, kAny, kIn, kOff, kAny, kAny, kIn, kOff}},
        {"thumbnail, location and crosslink", true, true, true, {kFall, kAny, kIn, kOff, kAny, kAny, kIn, kOff}},
        {"thumbnail alone", true, false, false, {kIn, kAny, kFall, kOff, kIn, kAny, kAny, kOff}},
        {"location and crosslink", false, true, true, {kAny, kFall, kIn, kOff, kAny, kAny, kIn, kOff}},
        {"location alone", false, true, false, {kAny, kIn, kFall, kOff, kAny, kIn, kAny, kOff}},
        {"crosslink alone", false, false, true, {kOff, kAny, kIn, kFall, kOff, kOff, kIn, kFall}},
        {"nothing", false, false, false, {kOff, kAny, kFall, kIn, kOff, kOff, kFall, kIn}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cell = loaded<Cell>();
        // The order of these calls belongs to the case: crosslink first, thumbnail last. Another
        // order could leave different values in the constraints marked kAny.
        cell->showImageCrosslink(c.crosslink);
        cell->showLocationMessage(c.location);
        cell->showImageMessage(c.thumbnail);
        // Pairs the cell's own constraint members with the expected values. The index in a failure
        // message follows this order: 0 to 3 are the title's thumbnail, location, crosslink and
        // history, and 4 to 7 the detail's, so "check 5" is the detail label against the location.
        const std::pair<const Cell::Constraint*, float> checks[] = {
            {&cell->constraintLabelTitleTrailingImageMessage, c.expect.titleThumbnail},
            {&cell->constraintLabelTitleTrailingLocationMessage, c.expect.titleLocation},
            {&cell->constraintLabelTitleTrailingCrosslinkButton, c.expect.titleCrosslink},
            {&cell->constraintLabelTitleTrailingHistoryButton, c.expect.titleHistory},
            {&cell->constraintLabelDetailTrailingImageMessage, c.expect.detailThumbnail},
            {&cell->constraintLabelDetailTrailingLocationMessage, c.expect.detailLocation},
            {&cell->constraintLabelDetailTrailingCrosslinkButton, c.expect.detailCrosslink},
            {&cell->constraintLabelDetailTrailingHistoryButton, c.expect.detailHistory},
        };
        for (size_t i = 0; i < std::size(checks); ++i) {
            // A kAny entry is skipped. In "location alone" checks 0, 4 and 6 are left out and the
            // other five are compared.
            if (checks[i].second != kAny) {
                EXPECT_EQ((*checks[i].first)->priority(), checks[i].second) << "check " << i;
            }
        }
    }
}

// Expects the location to win as in the "location alone" case above. Had the removed button
// counted as visible, the title's location constraint would be the fallback, as in "location and
// crosslink".
TEST(RecentsRowCell, ACrosslinkMissingFromTheRowCountsAsHidden) {
    const auto cell = loaded<Cell>();
    cell->buttonCrosslink->removeFromSuperview();
    // Set after the removal so that the flag alone says visible; only the missing superview can
    // tell the cell otherwise.
    cell->buttonCrosslink->hidden = false;
    cell->showLocationMessage(true);
    EXPECT_EQ(cell->constraintLabelTitleTrailingLocationMessage->priority(), kIn);
    EXPECT_EQ(cell->constraintLabelDetailTrailingLocationMessage->priority(), kIn);
}

// Sets a count and then zero on a row whose history button starts with an image, which shows that
// the two directions differ: the badge goes away, the image does not come back.
TEST(RecentsRowCell, TheBadgeTakesTheHistoryButtonsPlace) {
    // Up to 1000 the number is written out in full; above it, whole thousands are kept and the
    // rest is dropped, so 1200 gives 1K+ and 25999 gives 25K+, not 26K+. The two trailing spaces
    // are part of the text.
    const struct {
        int64_t count;
        const char* text;
    } cases[] = {{1, "1  "}, {1000, "1000  "}, {1200, "1K+  "}, {25999, "25K+  "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const auto cell = loaded<Cell>();
        const auto icon = kit::Image::filled({10, 10}, kit::Color::blackColor());
        // The button needs an image first, or finding none afterwards would prove nothing.
        cell->buttonHistory->setImage(icon, kit::ui::ControlState::Normal);
        cell->setPendingCount(c.count);
        EXPECT_FALSE(cell->labelCount->hidden);
        EXPECT_EQ(cell->labelCount->text, c.text);
        EXPECT_EQ(cell->buttonHistory->imageForState(kit::ui::ControlState::Normal), nullptr);
        EXPECT_EQ(cell->labelCount->cornerRadius, 8.0);
        cell->setPendingCount(0);
        EXPECT_TRUE(cell->labelCount->hidden);
        EXPECT_EQ(cell->buttonHistory->imageForState(kit::ui::ControlState::Normal), nullptr)
            << "the image stays removed until the screen sets it again";
    }
}

// The counter starts from secondsOnline and moves with the harness's clock: 65 is one minute and
// five seconds, so 01:05 shows at once and 01:06 after one more second. With an empty author the
// dash is left out too.
TEST(RecentsRowCell, TheBusyCounterNamesTheAuthorAndStopsWithTheBusyLook) {
    test::ViewHarness ui;
    const struct {
        const char* author;
        const char* first;
        const char* second;
    } cases[] = {{"Anna", "01:05 - Anna", "01:06 - Anna"}, {"", "01:05", "01:06"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.author);
        const auto cell = loaded<Cell>();
        // This text has to be in place before the busy look starts, because it is what the row
        // must show again when the look ends.
        cell->setDetailText("5 min ago");
        cell->author = c.author;
        cell->secondsOnline = 65;
        cell->showBusy(true);
        EXPECT_EQ(cell->labelDetailText->text, c.first);
        EXPECT_FALSE(cell->levelMeter->hidden);
        EXPECT_EQ(cell->constraintLabelTitleTrailingLevelMeter->priority(), kIn);
        ui.advance(1);
        EXPECT_EQ(cell->labelDetailText->text, c.second);
        cell->showBusy(false);
        EXPECT_EQ(cell->labelDetailText->text, "5 min ago");
        EXPECT_TRUE(cell->levelMeter->hidden);
        EXPECT_EQ(cell->constraintLabelTitleTrailingHistoryButton->priority(), kIn);
        // Three more seconds on the clock would let a counter still running write over the
        // restored text.
        ui.advance(3);
        EXPECT_EQ(cell->labelDetailText->text, "5 min ago") << "the counter has stopped";
    }
}

// The base class serves as the enterprise row and its subclass as the consumer row. Both get a
// visible crosslink and the same showBusy call, so any difference comes from the subclass.
TEST(RecentsRowCell, OnlyTheEnterpriseRowGivesUpItsCrosslinkWhenBusy) {
    test::ViewHarness ui;
    const auto enterprise = loaded<Cell>();
    const auto consumer = loaded<RecentsTableViewCell>();
    // The cast gives both list elements one pointer type, which the braced list in a range loop
    // needs.
    for (const auto& cell : {enterprise, std::static_pointer_cast<Cell>(consumer)}) cell->showImageCrosslink(true);
    enterprise->showBusy(true);
    consumer->showBusy(true);
    EXPECT_TRUE(enterprise->buttonCrosslink->hidden);
    EXPECT_TRUE(enterprise->imageCrosslink->hidden);
    EXPECT_EQ(enterprise->constraintLabelTitleTrailingLevelMeter->priority(), kIn);
    EXPECT_FALSE(consumer->buttonCrosslink->hidden);
    enterprise->showBusy(false);
    EXPECT_TRUE(enterprise->buttonCrosslink->hidden) << "the screen's next configuration brings it back";
}

// The optional parts are switched on first, so that each hidden flag read after prepareForReuse
// shows a change made by it and not the state the row was loaded in.
TEST(RecentsRowCell, AReusedRowStartsIdleAndEmpty) {
    test::ViewHarness ui;
    const auto cell = loaded<Cell>();
    cell->showImageMessage(true);
    cell->showLocationMessage(true);
    cell->showButtonHistory(true);
    cell->setPendingCount(3);
    cell->showBusy(true);
    cell->prepareForReuse();
    EXPECT_TRUE(cell->imageMessage->hidden);
    EXPECT_TRUE(cell->locationMessage->hidden);
    EXPECT_TRUE(cell->buttonHistory->hidden);
    EXPECT_TRUE(cell->labelCount->hidden);
    EXPECT_FALSE(cell->isBusy());
    // The picture's width is also taken back to zero, besides its hidden flag.
    EXPECT_EQ(cell->constraintImageMessageWidth->constant(), 0);
}

}  // namespace
}  // namespace tovik
