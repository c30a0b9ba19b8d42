// What the history rows show for each kind of entry, and how high they are; the
// vote row of a channel message.
#include <gtest/gtest.h>

#include <cmath>

#include "config/ThemeSettings.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "history/HistoryItemAudioIn.h"
#include "history/HistoryItemAudioOut.h"
#include "history/HistoryItemLocation.h"
#include "kit/graphics/Screen.h"
#include "kit/graphics/TextLayout.h"
#include "ui/history/HistoryScreenFixture.h"

namespace tovik {
namespace {

using HistoryRows = test::HistoryScreenFixture;

// The text's height as kit/graphics measures it in the system font of 13 within the
// row's text width, in whole points.
double measured(const std::string& text, double widthLess) {
    // The caller gives what the row's margins and pictures take from the screen's width. On a
    // screen 320 wide, 95 less leaves 225 for the text. Rounding up keeps the last line whole:
    // 15.2 becomes 16.
    const double width = kit::Screen::bounds().width() - widthLess;
    return std::ceil(kit::TextLayout::measure(text, kit::Font::systemFont(13), width, kit::TextLayout::Lines::Wrapped)
                         .height);
}

// The entries are stored with rising times and the screen lists the oldest first, so the index in
// the case table is both the order of adding and the row.
TEST_F(HistoryRows, EachKindOfEntryShowsItsTitleTextIconsAndHeight) {
    // Starting 100 seconds back keeps all five times, t0 to t0 + 4, in the past and in a fixed
    // order.
    const double t0 = History::datestamp() - 100;
    const std::string longText = "A longer alert that runs over more than one line of the row, so that the row grows";
    addAndAwaitReports(1, [&] {
        store()->addAlertOut(std::string("Sent by alice"), bob, t0, false, std::nullopt, 0, nullptr, 1, false);
    });
    receiveAlert("Meet at the gate", t0 + 1, bob);
    receiveAlert("see https://example.org/map", t0 + 2, bob);
    receiveAlert(longText, t0 + 3, bob);
    addAndAwaitReports(1, [&] {
        // The location's time is cut to whole seconds. It still sorts last, as the cut takes less
        // than one second: with t0 at 1000.7 it becomes 1004, after the 1003.7 of the entry
        // before.
        store()->addLocationIn(int64_t(t0 + 4), std::nullopt, bob, nullptr, 52.5, 13.4, std::string("Main Street 1"), 10);
    });
    ASSERT_EQ(stored(bob).size(), 5u);
    openFully();
    ASSERT_EQ(rows(), 5u);

    // The case at index n describes row n. A null text means the description is not compared, just
    // required not to be empty. The location row leaves its text 19 points less width than the
    // others, 114 against 95.
    const struct {
        const char* text;
        bool incoming;
        bool link;
        bool location;
        double widthLess;
    } cases[] = {
        {"Sent by alice", false, false, false, 95},
        {"Meet at the gate", true, false, false, 95},
        {"see https://example.org/map", true, true, false, 95},
        {longText.c_str(), true, false, false, 95},
        {nullptr, true, false, true, 114},
    };
    for (size_t row = 0; row < std::size(cases); ++row) {
        const auto& c = cases[row];
        SCOPED_TRACE(row);
        const auto& item = screen->arrayItems()[row];
        const std::string text = item->hi->generateDescription();
        if (c.text) {
            EXPECT_EQ(text, c.text);
        }
        ASSERT_FALSE(text.empty());
        // A row is its text's height plus 58 points for everything around it: a text 16 high gives
        // a row of 74. The next check holds the text's share to kMaxRowHeight.
        EXPECT_DOUBLE_EQ(item->cellHeight, measured(text, c.widthLess) + 58);
        EXPECT_LE(item->cellHeight, HistoryExViewController::kMaxRowHeight + 58);
        // Asks the screen for the cell as the table would, so a row out of view gets one too.
        auto cell = std::dynamic_pointer_cast<HistoryTableViewCell>(
            screen->cellForRowAtIndexPath(*screen->tableHistory(), {0, static_cast<int64_t>(row)}));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->labelTitle->text, item->hi->generateTitle());
        EXPECT_EQ(cell->labelTimestamp->text, item->hi->generateTimeString());
        EXPECT_EQ(cell->incoming(), c.incoming);
        EXPECT_FALSE(cell->labelAlertMessage->hidden);
        EXPECT_TRUE(cell->labelActivityTime->hidden);
        // The time keeps its distance from the bottom edge, so it moves down as the text grows: in
        // a row 74 high it lies at 55.
        EXPECT_DOUBLE_EQ(cell->labelTimestamp->frame().y(), item->cellHeight - 19);
        EXPECT_EQ(cell->buttonUrl->hidden, !c.link);
        EXPECT_EQ(cell->locationMessage->hidden, !c.location);
        EXPECT_EQ(cell->imageProfile->image, ThemeSettings::imageNamed("UserPlaceholder.png"));
        EXPECT_EQ(cell->tag, static_cast<int>(row));
    }
    // The link is taken out of the message without the word "see" before it.
    EXPECT_EQ(*std::dynamic_pointer_cast<HistoryTableViewCell>(
                   screen->cellForRowAtIndexPath(*screen->tableHistory(), {0, 2}))
                   ->url(),
              "https://example.org/map");
    ui.saveScreen("history_rows");
}

// The entries are never stored. They are wrapped in table items and handed straight to
// voteCellForRow(), so the age and the vote state of each can be set freely.
TEST_F(HistoryRows, ChannelVoteRowsSayWhyVotingIsClosed) {
    const auto club = Channel::initWithName(std::string("club"));
    // The number that the "votes_left" text must show for both entries still open to voting.
    club->setVotesLeft(4);
    // A screen of its own, because the fixture's open() shows bob's history, and votes belong to a
    // channel.
    auto channelScreen = HistoryExViewController::initWithContact(club);
    stack->pushViewController(channelScreen, false);
    ui.pump();
    const double now = History::datestamp();
    auto sent = std::make_shared<HistoryItemAudioOut>();
    sent->setTimestamp(now - 10);
    auto old = std::make_shared<HistoryItemAudioIn>();
    // 7300 seconds is 100 more than two hours, so this entry is just past the voting time. The two
    // entries of 60 seconds are well within it.
    old->setTimestamp(now - 7300);
    auto liked = std::make_shared<HistoryItemAudioIn>();
    liked->setTimestamp(now - 60);
    liked->setVoteState(1);
    auto fresh = std::make_shared<HistoryItemAudioIn>();
    fresh->setTimestamp(now - 60);
    const struct {
        const char* name;
        std::shared_ptr<HistoryItem> entry;
        std::string detail;
        bool enabled;
        const char* likeImage;
    } cases[] = {
        {"own message", sent, SystemHelper::localize("no_voting_mesage_own"), false, nullptr},
        {"older than two hours", old, SystemHelper::localize("no_voting_mesage_too_old"), false, nullptr},
        {"liked", liked, SystemHelper::localize("votes_left", "%count%", std::string("4")), true, "up_arrow.png"},
        {"not voted", fresh, SystemHelper::localize("votes_left", "%count%", std::string("4")), true,
         "up_arrow_unselected.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = HistoryTableItem::initWithHistoryItem(c.entry);
        // The row number 3 is arbitrary. It is passed in to see that it comes back as the cell's
        // tag.
        auto cell = std::dynamic_pointer_cast<VoteTableViewCell>(
            channelScreen->voteCellForRow(*channelScreen->tableHistory(), 3, *item));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->labelDetail->text, c.detail);
        EXPECT_EQ(cell->buttonLike->enabled, c.enabled);
        EXPECT_EQ(cell->buttonUnlike->enabled, c.enabled);
        EXPECT_EQ(cell->tag, 3);
        // The image is compared for the rows that can be voted on; the closed ones have no
        // expected image. A liked row shows the filled arrow and stays enabled, so that the vote
        // can be withdrawn.
        if (c.likeImage) {
            EXPECT_EQ(cell->buttonLike->imageForState(kit::ui::ControlState::Normal),
                      ThemeSettings::imageNamed(c.likeImage));
        }
    }
}

// Bob's screen serves here just to build the cell. The entry is from "echo", who must be in the
// contact list, and it is passed in without being stored.
TEST_F(HistoryRows, AVoiceMessageFromTheEchoShowsTheProductsPictureAndItsWholeLength) {
    ASSERT_TRUE(Tovik::getClient()->getContactList()->add(User::initWithName("echo")));
    openFully();
    auto fromEcho = std::make_shared<HistoryItemAudioIn>();
    fromEcho->setFrom(std::string("echo"));
    fromEcho->setDuration(2300);
    auto item = HistoryTableItem::initWithHistoryItem(fromEcho);
    auto cell = std::dynamic_pointer_cast<HistoryTableViewCell>(
        screen->historyCellForRow(*screen->tableHistory(), 0, *item));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->imageProfile->image, ThemeSettings::imageNamed("TovikIcon.png"));
    // The length is in milliseconds and is rounded up to whole seconds: 2300 shows as 3, where
    // cutting it off would give 2.
    EXPECT_EQ(cell->labelActivityTime->text, SystemHelper::durationString(3));
    EXPECT_TRUE(cell->progressBar->hidden);
    // A voice row has no text to measure and keeps the fixed height.
    EXPECT_DOUBLE_EQ(item->cellHeight, HistoryExViewController::kRowHeight);
}

}  // namespace
}  // namespace tovik
