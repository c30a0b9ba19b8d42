// The menu panel in a host screen: the block and mute rows with their duration
// choosers, one open at a time, the entries handed back with the chosen seconds;
// the vote rows' states and their inserting into an open conversation menu; the
// dark look of the image viewer's menu.
#include <vector>

#include "PanelHostFixture.h"
#include "contacts/Conversation.h"
#include "foundation/SystemHelper.h"
#include "history/VoteList.h"
#include "hub/events/Event.h"
#include "ui/moderation/ModeratorSelectionTableViewCell.h"
#include "ui/moderation/ModeratorToolSelectionView.h"

namespace tovik::test {
namespace {

// Drives the selection panel through real taps and checks what its delegate receives. show() binds
// the recording delegate and the rows, walks the panel through its appearance steps and binds the
// channel "news"; the helpers then find cells by row index, and Picks keeps each reported entry in
// order. An open duration chooser is read from the row's type, which changes in place from the
// plain type to its timed one. Vote rows depend on the channel's last speaker, its vote id and the
// votes left, so the tests set these before show().
class Picks : public ModeratorToolSelectionDelegate {
public:
    void moderatorToolSelectionView(ModeratorToolSelectionView&,
                                    const ModeratorToolsSelectionEntry& selected) override {
        picked.push_back(selected);
    }
    std::vector<ModeratorToolsSelectionEntry> picked;
};

// The disclosure picture decides whether the cell offers its clock button: the tests tap it on
// rows given "map_time.png", and find it hidden on one left with the empty default.
ModeratorToolsSelectionEntry row(int type, const char* title, const char* disclosure = "") {
    return {title, std::string("detail of ") + title, "trusted.png", disclosure, type};
}

class ModeratorToolSelectionViewTest : public PanelHostFixture {
protected:
    // Shows the rows the way the talk screen's user menu does.
    void show(std::vector<ModeratorToolsSelectionEntry> rows) {
        panel->setDelegate(picks);
        // No row is selected at the start, so a selection found later comes from a tap in the
        // test.
        panel->setSelection(-1);
        panel->setArrayRows(std::move(rows));
        panel->viewWillAppear();
        hold(panel);
        panel->viewDidAppear();
        panel->setVisible(true);
        // This binds the channel on every call, so a test that wants another contact has to bind
        // it after show().
        panel->setAChannel(news);
        ui.pump();
    }
    // The types as the panel holds them now, not as they were passed in, which is how a test sees
    // that a chooser has opened, closed or been inserted.
    std::vector<int> types() {
        std::vector<int> found;
        for (const auto& entry : panel->rows()) found.push_back(entry.type());
        return found;
    }
    // Null when the row is drawn by another kind of cell, such as a vote row, so the index must
    // belong to an ordinary menu row.
    std::shared_ptr<ModeratorSelectionTableViewCell> cell(int64_t index) {
        return std::dynamic_pointer_cast<ModeratorSelectionTableViewCell>(
            panel->tableSelections()->cellForRowAtIndexPath({0, index}));
    }
    // The same button opens a closed chooser and closes an open one. The pump after the tap lets
    // the table show the changed row before the test looks up its cell again.
    bool tapClock(int64_t index) {
        const auto shown = cell(index);
        const bool tapped = shown && ui.tap(shown->buttonRight);
        ui.pump();
        return tapped;
    }
    std::shared_ptr<VoteTableViewCell> voteCell(int64_t index) {
        return std::dynamic_pointer_cast<VoteTableViewCell>(
            panel->tableSelections()->cellForRowAtIndexPath({0, index}));
    }

    std::shared_ptr<ModeratorToolSelectionView> panel = std::make_shared<ModeratorToolSelectionView>();
    std::shared_ptr<Picks> picks = std::make_shared<Picks>();
};

// The tests address these rows by position: block is 1 and mute is 3, the two with a duration
// chooser. Reordering them breaks the indexes used below.
const std::vector<ModeratorToolsSelectionEntry> kUserMenu{
    row(MenuRowTrust, "trust"), row(MenuRowBlock, "block", "map_time.png"), row(MenuRowKick, "kick"),
    row(MenuRowMute, "mute", "map_time.png")};

TEST_F(ModeratorToolSelectionViewTest, TheBlockRowComesBackWithoutLimitOrWithTheChosenDuration) {
    show(kUserMenu);
    ASSERT_TRUE(tapRow(*panel->tableSelections(), 1));
    ASSERT_EQ(picks->picked.size(), 1u);
    EXPECT_EQ(picks->picked[0].type(), MenuRowBlock);
    // A tap on the row itself means no limit, which is reported as -1 rather than 0.
    EXPECT_EQ(picks->picked[0].duration(), -1);
    EXPECT_EQ(panel->selection(), 1);

    ASSERT_TRUE(tapClock(1));
    // The chooser takes the place of the block row, so the menu keeps its four rows and index 1
    // still addresses it.
    EXPECT_EQ(types(), (std::vector<int>{MenuRowTrust, MenuRowBlockTime, MenuRowKick, MenuRowMute}));
    EXPECT_EQ(cell(1)->buttonRight->accessibilityLabel, SystemHelper::localize("voice_over_close_duration"));
    ui.saveScreen("selection_panel_block_chooser");
    // The third button stands for 18000 seconds, that is 5 hours of 3600 seconds.
    ASSERT_TRUE(ui.tap(cell(1)->arrayButtons[2]));
    ASSERT_EQ(picks->picked.size(), 2u);
    EXPECT_EQ(picks->picked[1].type(), MenuRowBlock) << "the block row's own entry";
    EXPECT_EQ(picks->picked[1].title(), "block");
    EXPECT_EQ(picks->picked[1].duration(), 18000);
}

TEST_F(ModeratorToolSelectionViewTest, OneChooserIsOpenAtATimeAndPickingItClosesItSilently) {
    show(kUserMenu);
    ASSERT_TRUE(tapClock(1));
    // The block chooser is still open here and no duration has been picked in it. The single pick
    // counted below shows that neither opening nor closing a chooser reports anything.
    ASSERT_TRUE(tapClock(3));
    EXPECT_EQ(types(), (std::vector<int>{MenuRowTrust, MenuRowBlock, MenuRowKick, MenuRowMuteTime}))
        << "opening the mute chooser closed the block chooser";
    ui.saveScreen("selection_panel_mute_chooser");
    ASSERT_TRUE(ui.tap(cell(3)->arrayButtons[1]));
    ASSERT_EQ(picks->picked.size(), 1u);
    EXPECT_EQ(picks->picked[0].type(), MenuRowMute);
    EXPECT_EQ(picks->picked[0].duration(), 3600);

    // Choosing a duration leaves the chooser open, so this tap lands on the open chooser and turns
    // it back into the plain mute row.
    ASSERT_TRUE(tapRow(*panel->tableSelections(), 3));
    EXPECT_EQ(picks->picked.size(), 1u) << "picking an open chooser reports nothing";
    EXPECT_EQ(types()[3], MenuRowMute);
    ASSERT_TRUE(tapClock(3));
    ASSERT_TRUE(tapClock(3)) << "the chooser's back button";
    EXPECT_EQ(types()[3], MenuRowMute);
}

TEST_F(ModeratorToolSelectionViewTest, AMenuWithoutAMuteRowHasNoMuteChooser) {
    show({row(MenuRowBlock, "block", "map_time.png"), row(MenuRowUnmute, "unmute")});
    EXPECT_EQ(panel->indexForType(MenuRowMute), -1);
    EXPECT_EQ(panel->indexForType(MenuRowUnmute), 1);
    EXPECT_TRUE(cell(1)->buttonRight->hidden);
    // Called directly, because this menu shows no control that would give these arguments. The
    // valid button indexes are 0 to 3, so 4 is the first past the end and -1 lies before the
    // start.
    panel->chooseDuration(MenuRowMuteTime, 0);
    panel->chooseDuration(MenuRowBlockTime, 4);
    panel->chooseDuration(MenuRowBlockTime, -1);
    EXPECT_TRUE(picks->picked.empty()) << "no mute row, and no fifth or negative duration button";
}

TEST_F(ModeratorToolSelectionViewTest, AVoteRowShowsTheOwnVoteOrWhetherVotesAreLeft) {
    // The like button is disabled only in the case with no own vote and no votes left. likeImage
    // also serves as the key of the button's spoken label and as the trace text of a failure.
    struct Case {
        int voteState;
        int votesLeft;
        bool likeEnabled;
        const char* likeImage;
    };
    const Case cases[] = {
        {VoteListEntry::VoteLike, 3, true, "button_like_selected_vo"},
        {VoteListEntry::VoteNone, 3, true, "button_like_vo"},
        {VoteListEntry::VoteNone, 0, false, "button_like_disabled_vo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.likeImage);
        const auto record = VoteListEntry::initWithVid("v1");
        // The record of the previous pass is taken out first, so each case starts from a new one
        // under the same vote id.
        hub->getVoteList()->remove("v1");
        ASSERT_TRUE(hub->getVoteList()->insert(record));
        record->setVoteState(c.voteState);
        news->setVotesLeft(c.votesLeft);
        // The vote id must be the one of the record above, since it ties the speaker's rate row to
        // that record's vote state.
        spoke("ben", "v1");
        show({{"rate ben", "", "vote_arrow.png", "", MenuRowRate}});
        const auto vote = voteCell(0);
        ASSERT_NE(vote, nullptr);
        EXPECT_EQ(vote->buttonLike->enabled, c.likeEnabled);
        EXPECT_EQ(vote->buttonLike->accessibilityLabel, SystemHelper::localize(c.likeImage));
        EXPECT_EQ(vote->labelDetail->text,
                  SystemHelper::localize("votes_left", "%count%", std::to_string(c.votesLeft)));
    }
    ui.saveScreen("selection_panel_vote_row");
}

TEST_F(ModeratorToolSelectionViewTest, APictureVoteWithoutItsHistoryEntryIsTheOwnAndClosed) {
    ModeratorToolsSelectionEntry vote("rate ben", "", "rate_lt.png", "", MenuRowRateImage);
    // Nothing in the test adds a history entry for "p1", so the panel can't look up a vote for it
    // and shows the row closed, with the text for one's own picture.
    vote.setVid("p1");
    vote.setContactName("ben");
    // Set before show(), so that the cells made there already take the dark look.
    panel->setUseDarkTheme(true);
    show({vote, row(MenuRowDeleteImage, "delete"), row(MenuRowSaveImage, "save")});
    const auto shown = voteCell(0);
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->buttonLike->enabled);
    EXPECT_EQ(shown->labelDetail->text, SystemHelper::localize("no_voting_mesage_own"));
    EXPECT_EQ(cell(1)->labelTitle->textColor, kit::Color::whiteColor()) << "the dark look";
    EXPECT_EQ(cell(1)->selectionStyle, kit::ui::TableViewCellSelectionStyle::None);
    ui.saveScreen("selection_panel_image_menu");
}

TEST_F(ModeratorToolSelectionViewTest, OnlyAConversationsOpenMenuGetsAVoteRowInserted) {
    const auto chat = Conversation::initWithId("c1", "Friends", std::nullopt, 2, "bob", 0);
    chat->setStatus(ContactStatusOnline);
    chat->setLastAuthor("bob", std::nullopt, std::nullopt, 0, nullptr);
    chat->setLastActiveVid("v9");
    // Checked first, so that a missing vote row further down can't be put down to a conversation
    // that takes no votes.
    ASSERT_TRUE(chat->votable()) << "the fixture makes a votable conversation";
    show({row(MenuRowRename, "rename")});
    // Replaces the channel that show() has bound; the vote event then puts the rate row in front
    // of the existing ones.
    panel->setAChannel(chat);
    panel->onEvent(Event::initWithType(EVENT_VOTE));
    EXPECT_EQ(types(), (std::vector<int>{MenuRowRate, MenuRowRename}));
    EXPECT_EQ(panel->rows()[0].title(), SystemHelper::localize("rate_contact", "%contact%", "bob"));

    // The channel also gets a last speaker with a vote id, so the missing row comes from the kind
    // of contact and not from a lack of something to vote on.
    spoke("ben", "v1");
    panel->setArrayRows({row(MenuRowTrust, "trust")});
    panel->setAChannel(news);
    panel->onEvent(Event::initWithType(EVENT_VOTE));
    EXPECT_EQ(types(), std::vector<int>{MenuRowTrust}) << "a channel's menu gets none";
}

}  // namespace
}  // namespace tovik::test
