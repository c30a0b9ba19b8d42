// The vote row: the plain look every reuse returns to, the looks of its buttons and
// which taps reach the delegate.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "harness/ViewHarness.h"
#include "harness/CellHost.h"
#include "ui/common/DarkPanelRows.h"
#include "ui/history/VoteTableViewCell.h"

namespace tovik {
namespace {

using kit::ui::ControlState;

// Keeps two parallel vectors: entry i of actions and entry i of tags come from the same call, so a
// test can compare the order of the taps and the cell each one came from.
class RecordingVoteDelegate : public VoteCellDelegate {
public:
    void voteTableViewCell(VoteTableViewCell& cell, VoteCellAction action,
                           const std::shared_ptr<void>& object) override {
        actions.push_back(action);
        tags.push_back(cell.tag);
        // Checked on every call, whichever button was tapped. A mismatch fails the test without
        // stopping it, as the action and tag are already recorded.
        EXPECT_EQ(object, nullptr);
    }
    std::vector<VoteCellAction> actions;
    std::vector<int> tags;
};

TEST(VoteTableViewCell, ReuseReturnsThePlainLook) {
    test::ViewHarness ui;
    auto cell = test::hostCell<VoteTableViewCell>(ui);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "VoteTableViewCell");
    EXPECT_EQ(cell->imageTitle->image, ThemeSettings::imageNamed("vote_arrow.png"));
    EXPECT_DOUBLE_EQ(cell->imageProfile->cornerRadius, 5);
    // The cell is dirtied first, with texts, a picture, a shown profile button and altered vote
    // buttons, so the checks after prepareForReuse cannot pass merely because the cell is new.
    cell->labelTitle->text = "Rate bob";
    cell->labelDetail->text = "3 votes left";
    cell->imageProfile->image = ThemeSettings::imageNamed("UserPlaceholder.png");
    cell->buttonProfile->hidden = false;
    cell->setButtonLikeSelected(true);
    cell->setButtonUnlikeSelected(false);
    cell->setVoteButtonsDisabled();

    cell->prepareForReuse();
    EXPECT_EQ(cell->labelTitle->text, "");
    EXPECT_EQ(cell->labelDetail->text, "");
    EXPECT_EQ(cell->imageProfile->image, nullptr);
    EXPECT_TRUE(cell->buttonProfile->hidden);
    for (const auto& [button, disabledImage] :
         {std::pair{cell->buttonLike, "up_arrow_disabled.png"},
          std::pair{cell->buttonUnlike, "down_arrow_disabled.png"}}) {
        // Asks the map itself, so the rule is that no image is stored for Normal at all, whatever
        // a lookup by state would return.
        EXPECT_EQ(button->images.count(ControlState::Normal), 0u);
        EXPECT_EQ(button->imageForState(ControlState::Disabled), ThemeSettings::imageNamed(disabledImage));
        // Only the arrow goes on reuse; the background for Normal has to stay.
        EXPECT_TRUE(button->backgroundImageForState(ControlState::Normal).has_value());
    }
}

TEST(VoteTableViewCell, ButtonLooksFollowTheVote) {
    test::ViewHarness ui;
    // like picks the button and its setter, selected is the setter's argument, and the last two
    // are what the button must then show. The third case calls setButtonUnlikeSelected(true) and
    // expects down_arrow.png.
    const struct {
        const char* name;
        bool like;
        bool selected;
        const char* image;
        const char* label;
    } cases[] = {
        {"like selected", true, true, "up_arrow.png", "button_like_selected_vo"},
        {"like not selected", true, false, "up_arrow_unselected.png", "button_like_vo"},
        {"unlike selected", false, true, "down_arrow.png", "button_unlike_selected_vo"},
        {"unlike not selected", false, false, "down_arrow_unselected.png", "button_unlike_vo"},
    };
    auto cell = test::hostCell<VoteTableViewCell>(ui);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One cell serves all four cases, so each starts from disabled buttons. Without this the
        // second case would find the like button already enabled by the first, and the enabled
        // check below would prove nothing about the setter.
        cell->setVoteButtonsDisabled();
        auto button = c.like ? cell->buttonLike : cell->buttonUnlike;
        if (c.like) {
            cell->setButtonLikeSelected(c.selected);
        } else {
            cell->setButtonUnlikeSelected(c.selected);
        }
        EXPECT_EQ(button->imageForState(ControlState::Normal), ThemeSettings::imageNamed(c.image));
        EXPECT_EQ(button->accessibilityLabel, SystemHelper::localize(c.label));
        EXPECT_TRUE(button->enabled);
    }
}

TEST(VoteTableViewCell, TapsReachOnlyADelegateWhileTheButtonsAreEnabled) {
    test::ViewHarness ui;
    auto cell = test::hostCell<VoteTableViewCell>(ui);
    auto listener = std::make_shared<RecordingVoteDelegate>();
    // A distinct tag, so the recorded tags show that the delegate was handed this very cell.
    cell->tag = 7;
    cell->setButtonLikeSelected(false);
    cell->setButtonUnlikeSelected(false);
    cell->buttonProfile->hidden = false;
    // No delegate is set yet: the tap must still land, but nobody hears it. Four taps are made
    // before the comparison below, which expects three actions with Like only once.
    EXPECT_TRUE(ui.tap(cell->buttonLike));
    cell->delegate = listener;
    EXPECT_TRUE(ui.tap(cell->buttonLike));
    EXPECT_TRUE(ui.tap(cell->buttonUnlike));
    EXPECT_TRUE(ui.tap(cell->buttonProfile));
    EXPECT_EQ(listener->actions,
              (std::vector<VoteCellAction>{VoteCellAction::Like, VoteCellAction::Unlike, VoteCellAction::Profile}));
    EXPECT_EQ(listener->tags, (std::vector<int>{7, 7, 7}));

    cell->setVoteButtonsDisabled();
    EXPECT_EQ(cell->buttonLike->accessibilityLabel, SystemHelper::localize("button_like_disabled_vo"));
    EXPECT_EQ(cell->buttonUnlike->accessibilityLabel, SystemHelper::localize("button_unlike_disabled_vo"));
    // The results of these taps are not checked; what counts is that the list stays at three
    // entries, where two delivered taps would make it five.
    ui.tap(cell->buttonLike);
    ui.tap(cell->buttonUnlike);
    EXPECT_EQ(listener->actions.size(), 3u);
}

TEST(VoteTableViewCell, DarkLookForTheModeratorTools) {
    test::ViewHarness ui;
    auto cell = test::hostCell<VoteTableViewCell>(ui);
    cell->setDark();
    EXPECT_EQ(cell->labelTitle->textColor, kit::Color::whiteColor());
    EXPECT_EQ(cell->labelDetail->textColor, kit::Color::lightGrayColor());
    // The cell and its content view each have their own background, so setDark has to colour both.
    EXPECT_EQ(cell->backgroundColor, darkPanelRowColor());
    EXPECT_EQ(cell->contentView->backgroundColor, darkPanelRowColor());
}

}  // namespace
}  // namespace tovik
