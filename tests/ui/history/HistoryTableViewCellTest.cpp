// The history row: what every reuse puts back, the vote count, edit mode entered and
// left once, the activity text and alert layouts, progress, and which taps reach the
// delegate.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "harness/CellHost.h"
#include "harness/ViewHarness.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/Animation.h"
#include "ui/history/HistoryTableViewCell.h"

namespace tovik {
namespace {

using Cell = HistoryTableViewCell;

// Keeps the actions in the order they arrive and ignores the cell and the payload, so a test can
// compare a whole series of taps at once.
class RecordingHistoryDelegate : public HistoryCellDelegate {
public:
    void historyTableViewCell(HistoryTableViewCell&, HistoryCellAction action, const std::shared_ptr<void>&) override {
        actions.push_back(action);
    }
    std::vector<HistoryCellAction> actions;
};

// Read from the screen at each call, so the expected frames follow the width the harness runs with
// and aren't tied to one device.
double screenWidth() { return kit::Screen::bounds().width(); }

TEST(HistoryTableViewCell, ReuseAfterAPictureALinkAndEditModeRestoresThePlainRow) {
    test::ViewHarness ui;
    auto cell = test::hostCell<Cell>(ui);
    ASSERT_TRUE(cell);
    // These frames are copied before anything touches the row. They are what the row must return
    // to after reuse.
    const kit::Rect title = cell->labelTitle->frame();
    const kit::Rect thumbnail = cell->imageMessage->frame();
    const kit::Rect profile = cell->imageProfile->frame();
    const kit::Rect alert = cell->labelAlertMessage->frame();
    // The title starts at 54 and is 62 narrower than the activity label's x, so it ends 8 points
    // before that label: 54 + (x - 62) = x - 8.
    EXPECT_EQ(title, (kit::Rect{54, 6, cell->labelActivityTime->frame().x() - 62, 21}));
    // The thumbnail ends 5 points from the right edge, whatever its width.
    EXPECT_DOUBLE_EQ(thumbnail.x(), screenWidth() - (thumbnail.width() + 5));
    EXPECT_DOUBLE_EQ(alert.width(), screenWidth() - 95);
    EXPECT_EQ(cell->imageNeedsReview->frame(), (kit::Rect{screenWidth() - 96, 31, 16, 16}));

    auto listener = std::make_shared<RecordingHistoryDelegate>();
    // From here to the edit mode the row is changed in as many ways as one use could change it:
    // picture, votes, link, alert layout, progress and image override. A setting that reuse
    // forgets would show up in the checks further down.
    cell->setDelegateOrg(listener);
    cell->imageMessage->image = ThemeSettings::imageNamed("UserPlaceholder.png");
    cell->showImageMessage();
    cell->imageNeedsReview->hidden = false;
    cell->setVoteCount(4, 1);
    cell->labelAlertMessage->text = "see https://example.org";
    cell->setUrl("https://example.org");
    cell->buttonUrl->hidden = false;
    cell->setAlertMessage(40);
    cell->setDuration(3000);
    cell->showProgressBar(true);
    cell->startWithEditMode(true);
    cell->setImageOverride();
    // Makes sure the setup really moved the title. If it hadn't, the frame comparisons after reuse
    // would pass without proving anything.
    ASSERT_NE(cell->labelTitle->frame().x(), title.x());

    cell->prepareForReuse();
    // Any pending layout runs first, so the frames compared below are the settled ones.
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->delegateOrg(), nullptr);
    EXPECT_FALSE(cell->url());
    EXPECT_FALSE(cell->editMode());
    EXPECT_FALSE(cell->overrideImage());
    // These parts start hidden in a plain row. The row's next user shows the ones it needs, so one
    // left visible would carry the previous entry's content into another row.
    for (const auto& part : std::initializer_list<std::shared_ptr<kit::ui::View>>{
             cell->imageMessage, cell->buttonImageMessage, cell->imageNeedsReview, cell->labelVoteCount,
             cell->imageLikeUnlike, cell->labelTransparent, cell->labelAlertMessage, cell->buttonUrl,
             cell->progressBar, cell->imageSelection, cell->buttonSelection, cell->locationMessage,
             cell->imageActiveRight})
        EXPECT_TRUE(part->hidden);
    EXPECT_FALSE(cell->labelActivityTime->hidden);
    EXPECT_FALSE(cell->labelTimestamp->hidden);
    EXPECT_EQ(cell->imageMessage->image, nullptr);
    EXPECT_EQ(cell->labelVoteCount->text, "");
    EXPECT_EQ(cell->labelTitle->frame(), title);
    EXPECT_EQ(cell->imageMessage->frame(), thumbnail);
    EXPECT_EQ(cell->imageProfile->frame(), profile);
    EXPECT_EQ(cell->labelAlertMessage->frame(), alert);
    EXPECT_DOUBLE_EQ(cell->imageActiveRight->frame().y(), 31);

    // The listener is still alive here, held by the test, so its empty list means that the row let
    // go of it and not that it was destroyed. Whether the tap lands on the button doesn't matter.
    ui.tap(cell->buttonProfile);
    EXPECT_TRUE(listener->actions.empty());
}

TEST(HistoryTableViewCell, VoteCountShowsTheNetWithItsArrow) {
    test::ViewHarness ui;
    // The text is the difference without a sign, and the arrow and colour tell its direction: 2
    // likes against 5 unlikes give "3" with the down arrow, 6 against 1 give "5" with the up
    // arrow. A tie shows neither.
    const struct {
        int64_t likes, unlikes;
        const char* text;
        kit::Color colour;
        const char* arrow;
    } cases[] = {
        {2, 5, "3", kit::Color::rgb255(255, 85, 85), "down_arrow.png"},
        {6, 1, "5", kit::Color::rgb255(130, 190, 55), "up_arrow.png"},
        {3, 3, "", kit::Color::clearColor(), nullptr},
    };
    auto cell = test::hostCell<Cell>(ui);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case starts from a reused row, so the tie can't inherit the label and arrow that
        // the case before it showed.
        cell->prepareForReuse();
        cell->setVoteCount(c.likes, c.unlikes);
        EXPECT_EQ(cell->labelVoteCount->text, c.text);
        if (c.arrow == nullptr) {
            EXPECT_TRUE(cell->labelVoteCount->hidden);
            EXPECT_TRUE(cell->imageLikeUnlike->hidden);
            // With both parts hidden there is no position to check.
            continue;
        }
        EXPECT_FALSE(cell->labelVoteCount->hidden);
        EXPECT_EQ(cell->labelVoteCount->textColor, c.colour);
        EXPECT_EQ(cell->imageLikeUnlike->image, ThemeSettings::imageNamed(c.arrow));
        // The count ends 10 points from the edge with the arrow 5 points before it.
        const kit::Rect count = cell->labelVoteCount->frame();
        // The count is held by its right edge, so a longer number grows to the left and pushes the
        // arrow along with it.
        EXPECT_DOUBLE_EQ(count.x() + count.width(), screenWidth() - 10);
        const kit::Rect arrow = cell->imageLikeUnlike->frame();
        EXPECT_DOUBLE_EQ(arrow.x() + arrow.width(), count.x() - 5);
    }
    // Beside a shown unread marker the count ends 5 points before it; over a
    // thumbnail the strip shows under it.
    cell->prepareForReuse();
    // The marker and the thumbnail are in place before the votes are set, since the count's
    // position and the strip under it depend on what the row already shows.
    cell->setUnread(true);
    cell->showImageMessage();
    cell->refresh();
    cell->setVoteCount(1, 0);
    EXPECT_DOUBLE_EQ(cell->labelVoteCount->frame().x() + cell->labelVoteCount->frame().width(),
                     cell->imageActiveRight->frame().x() - 5);
    EXPECT_FALSE(cell->labelTransparent->hidden);
}

TEST(HistoryTableViewCell, EditModeIsEnteredAndLeftOnce) {
    test::ViewHarness ui;
    // Without animations the frames have their final values as soon as editing() returns, and the
    // clock needn't be advanced before reading them.
    kit::ui::Animation::setAnimationsEnabled(false);
    auto cell = test::hostCell<Cell>(ui);
    const double titleX = cell->labelTitle->frame().x();
    const double profileX = cell->imageProfile->frame().x();
    const double titleWidth = cell->labelTitle->frame().width();

    // Leaving a mode that was never entered must not move anything. An unconditional shift back
    // would put the title 32 points too far left.
    cell->editing(false);
    EXPECT_DOUBLE_EQ(cell->labelTitle->frame().x(), titleX);
    // The second call must have no effect: the title ends at titleX + 32, not at titleX + 64.
    cell->editing(true);
    cell->editing(true);
    EXPECT_TRUE(cell->editMode());
    EXPECT_DOUBLE_EQ(cell->labelTitle->frame().x(), titleX + 32);
    // The width gives up the same 32 points that x gains, so the title's right edge stays where it
    // was and doesn't run into the activity label.
    EXPECT_DOUBLE_EQ(cell->labelTitle->frame().width(), titleWidth - 32);
    EXPECT_DOUBLE_EQ(cell->imageProfile->frame().x(), profileX + 32);
    EXPECT_FALSE(cell->imageSelection->hidden);
    // Left twice as well, for the same reason: a second shift back would leave the title at titleX
    // - 32.
    cell->editing(false);
    cell->editing(false);
    EXPECT_FALSE(cell->editMode());
    EXPECT_DOUBLE_EQ(cell->labelTitle->frame().x(), titleX);
    EXPECT_DOUBLE_EQ(cell->imageProfile->frame().x(), profileX);
    EXPECT_TRUE(cell->imageSelection->hidden);

    // A title already moved is not moved again.
    cell->checkEditMode(true);
    cell->checkEditMode(true);
    EXPECT_DOUBLE_EQ(cell->labelTitle->frame().x(), titleX + 32);
    // checkEditMode moves the title alone. The profile picture stays put, unlike with editing().
    EXPECT_DOUBLE_EQ(cell->imageProfile->frame().x(), profileX);
}

TEST(HistoryTableViewCell, ActivityTextEndsAtTheEdgeAndTheTitleBeforeIt) {
    test::ViewHarness ui;
    auto cell = test::hostCell<Cell>(ui);
    cell->setActivityText("1:05");
    // The measured width is cut to whole points before it is used. A text measuring 27.8 would get
    // a label 27 wide, starting 37 points from the right edge.
    const double w = std::trunc(SystemHelper::getLabelWidth(std::string("1:05"), 13));
    EXPECT_DOUBLE_EQ(cell->labelActivityTime->frame().x(), screenWidth() - (w + 10));
    EXPECT_DOUBLE_EQ(cell->labelActivityTime->frame().width(), w);
    EXPECT_DOUBLE_EQ(cell->labelTitle->frame().width(), cell->labelActivityTime->frame().x() - 62);
    cell->showImageMessage();
    // The text is set again after the thumbnail appears, because the title's width is worked out
    // from what stands to its right at that moment. Now the thumbnail bounds it, with a gap of 5
    // points.
    cell->setActivityText("1:05");
    EXPECT_DOUBLE_EQ(cell->labelTitle->frame().x() + cell->labelTitle->frame().width(),
                     cell->imageMessage->frame().x() - 5);
}

TEST(HistoryTableViewCell, AlertLayoutAndProgress) {
    test::ViewHarness ui;
    auto cell = test::hostCell<Cell>(ui);
    cell->labelAlertMessage->text = "Meet at the gate";
    // The argument is the y at which the timestamp goes. The left marker sits 2 points lower, 55
    // giving 57, while the right marker goes to 8 and doesn't follow the argument.
    cell->setAlertMessage(55);
    EXPECT_FALSE(cell->labelAlertMessage->hidden);
    EXPECT_TRUE(cell->labelActivityTime->hidden);
    EXPECT_DOUBLE_EQ(cell->labelTimestamp->frame().y(), 55);
    EXPECT_DOUBLE_EQ(cell->imageActiveLeft->frame().y(), 57);
    EXPECT_DOUBLE_EQ(cell->imageActiveRight->frame().y(), 8);

    cell->prepareForReuse();
    // The row is unread so that the right marker has a reason to show. Its hiding during progress
    // and its return afterwards can then both be seen.
    cell->setUnread(true);
    cell->setDuration(4000);
    cell->showProgressBar(true);
    EXPECT_FALSE(cell->progressBar->hidden);
    EXPECT_TRUE(cell->labelTimestamp->hidden);
    EXPECT_TRUE(cell->imageActiveRight->hidden);
    // Progress is the position divided by the duration, both in the same unit: 1000 of 4000 is
    // 0.25.
    cell->setProgressBarPostion(1000);
    EXPECT_FLOAT_EQ(cell->progressBar->progress(), 0.25f);
    cell->showProgressBar(false);
    EXPECT_TRUE(cell->progressBar->hidden);
    EXPECT_FALSE(cell->labelTimestamp->hidden);
    EXPECT_FALSE(cell->imageActiveRight->hidden);
}

TEST(HistoryTableViewCell, ActiveLookAndButtons) {
    test::ViewHarness ui;
    auto cell = test::hostCell<Cell>(ui);
    cell->setIncoming(true);
    cell->setUnread(true);
    // An active row hides its unread marker without forgetting that it is unread: setActive(false)
    // brings the marker back with no further call to setUnread.
    cell->setActive(true);
    EXPECT_EQ(cell->imageActiveLeft->image, ThemeSettings::imageNamed("message_in.png"));
    EXPECT_EQ(cell->backgroundColor, ThemeSettings::getActiveCellBackgroundColor());
    EXPECT_EQ(cell->labelTitle->textColor, ThemeSettings::getActiveCellTextColor());
    EXPECT_TRUE(cell->imageActiveRight->hidden);
    cell->setActive(false);
    EXPECT_FALSE(cell->imageActiveRight->hidden);
    // With the override set, refresh leaves the left image alone. The image is cleared first, so
    // one put back by refresh would be noticed.
    cell->setImageOverride();
    cell->imageActiveLeft->image = nullptr;
    cell->setIncoming(false);
    cell->refresh();
    EXPECT_EQ(cell->imageActiveLeft->image, nullptr);

    auto listener = std::make_shared<RecordingHistoryDelegate>();
    cell->setDelegateOrg(listener);
    cell->showImageMessage();
    // The selection button is hidden outside edit mode, so the mode is entered before the button
    // is tapped.
    cell->startWithEditMode(true);
    cell->buttonUrl->hidden = false;
    // The link's button spans x 100 to 200 and the profile button below spans 36 to 48, so neither
    // tap can land on the other.
    cell->buttonUrl->setFrame({100, 28, 100, 16});
    cell->buttonProfile->setFrame({36, 6, 12, 30});
    EXPECT_TRUE(ui.tap(cell->buttonImageMessage));
    EXPECT_TRUE(ui.tap(cell->buttonSelection));
    EXPECT_TRUE(ui.tap(cell->buttonUrl));
    EXPECT_TRUE(ui.tap(cell->buttonProfile));
    // One action for each tap, in the order of the taps. The comparison also fails on an extra or
    // doubled action.
    EXPECT_EQ(listener->actions,
              (std::vector<HistoryCellAction>{HistoryCellAction::ImageMessage, HistoryCellAction::Selection,
                                              HistoryCellAction::Url, HistoryCellAction::Profile}));
}

}  // namespace
}  // namespace tovik
