// What alice's taps and swipes on history rows do: the vote row of a channel's
// pictures, the votes it sends, the picture viewer a row opens, and whose profile a
// moderation or conversation row's picture opens.
#include <gtest/gtest.h>

#include <functional>

#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "history/HistoryItemChannelAction.h"
#include "ui/profile/UserProfileViewController.h"
#include "ui/history/MediaViewerFixture.h"
#include "wire/TovikProtocol.h"

namespace tovik {
namespace {

// The message to send follows from two things alone: the arrow tapped and the row's present vote
// state, where 1 stands for liked and 2 for disliked. Tapping the arrow that is already set
// withdraws the vote. Tapping the other one sends the new vote directly, with no withdrawal first:
// Unlike on state 1 gives unlike(), not removeVote(). Profile is no vote, so it has no message.
TEST(HistoryVoteAction, TheSameVoteAgainWithdrawsIt) {
    const struct {
        VoteCellAction action;
        int32_t state;
        std::string sent;
    } cases[] = {
        {VoteCellAction::Like, 0, TovikProtocol::like()},
        {VoteCellAction::Like, 1, TovikProtocol::removeVote()},
        {VoteCellAction::Like, 2, TovikProtocol::like()},
        {VoteCellAction::Unlike, 0, TovikProtocol::unlike()},
        {VoteCellAction::Unlike, 1, TovikProtocol::unlike()},
        {VoteCellAction::Unlike, 2, TovikProtocol::removeVote()},
        {VoteCellAction::Profile, 1, ""},
    };
    for (const auto& c : cases) {
        // Puts the pair into one number for a failure's trace: the action times ten plus the
        // state. The states stay below ten, so two cases cannot share a number.
        SCOPED_TRACE(static_cast<int>(c.action) * 10 + c.state);
        EXPECT_EQ(HistoryExViewController::voteAction(c.action, c.state), c.sent);
    }
}

// Opens the history of any contact, not just bob's, and drives its rows partly by real gestures
// and partly by calling the screen's delegate methods directly.
class HistoryRowActions : public test::MediaViewerFixture {
protected:
    // The channel is set online and put in the contact list before any entry names it. The same
    // object is returned, so that a test can both receive pictures from it and open its history.
    std::shared_ptr<Channel> listChannel(const std::string& name) {
        auto channel = Channel::initWithName(name);
        channel->setStatus(ContactStatusOnline);
        Tovik::getClient()->getContactList()->add(channel);
        return channel;
    }
    // Entries are to be added before this call. The pump lays out the pushed screen, and the step
    // of kPreloadSeconds brings the second, whole load, after which the row count can be checked.
    void openHistoryOf(const std::shared_ptr<Contact>& contact) {
        screen = HistoryExViewController::initWithContact(contact);
        stack->pushViewController(screen, false);
        ui.pump();
        ui.advance(HistoryExViewController::kPreloadSeconds);
    }
    // Drags across the row at half its height. The row must have a cell on the table at that
    // moment. When it has none, the ASSERT leaves this helper but not the test, which then goes on
    // to its own checks.
    void swipeLeft(int row) {
        const auto& table = screen->tableHistory();
        const auto cell = table->cellForRowAtIndexPath({0, row});
        ASSERT_NE(cell, nullptr) << "row " << row;
        const auto frame = cell->convertRectToView(cell->bounds(), nullptr);
        const double y = frame.y() + frame.height() / 2;
        // Starts 20 points inside the right edge and ends 20 points inside the left one. A cell
        // 320 wide at x 0 is dragged from 300 to 20.
        ui.drag({frame.x() + frame.width() - 20, y}, {frame.x() + 20, y}, 0.2, 5);
        ui.pump();
    }
    bool voteOpen(int row) const { return screen->arrayItems().at(row)->voteActive; }
    // The name on the profile the row's profile picture opens; empty when none opens.
    std::string profileOpenedFrom(int row) {
        const auto cell = historyCell(row);
        // A missing cell gets a text of its own, because an empty name already means that the row
        // opened no profile.
        if (!cell) return "<no cell>";
        // Calls the screen as the cell's delegate instead of tapping the picture, so the result
        // does not depend on where the picture lies in the row.
        screen->historyTableViewCell(*cell, HistoryCellAction::Profile, nullptr);
        ui.advance(0.5);
        const auto profile = std::dynamic_pointer_cast<UserProfileViewController>(stack->topViewController());
        if (!profile) return {};
        // A profile opened for a channel user takes its name from that user; otherwise the
        // contact's name is used.
        const std::string name =
            profile->channelUser() ? profile->channelUser()->name() : profile->contact()->name().value_or("");
        // Closes the profile through the screen's own callback. Without this the next call would
        // start with the old profile on top of the stack, and could take its name for the next
        // row's.
        screen->userProfileViewController(*profile, profile->contact(), 0, {});
        ui.advance(0.5);
        EXPECT_EQ(stack->topViewController(), screen) << "the profile closes to the history";
        return name;
    }
    std::shared_ptr<HistoryTableViewCell> historyCell(int row) {
        // A table keeps cells for the rows in view, so the row is scrolled in and laid out before
        // its cell is fetched. The cast gives null for a cell of another class, such as a vote
        // cell.
        screen->tableHistory()->scrollToRowAtIndexPath({0, row}, kit::ui::ScrollPosition::Middle, false);
        ui.pump();
        return std::dynamic_pointer_cast<HistoryTableViewCell>(screen->tableHistory()->cellForRowAtIndexPath({0, row}));
    }
};

// Follows voteRow() through the swipes: 0 after the first, 1 when the second row takes over, and
// -1 once no vote row is open. Row 2 is swiped while nothing is open, so an open row there could
// not be a leftover.
TEST_F(HistoryRowActions, ASwipeOpensOneVoteRowAtATimeAndATapClosesIt) {
    const auto news = listChannel("news");
    // The first two can be voted on; the third has no vote id.
    receivePicture("n0", news, {64, 48}, IF_IMAGE_DOWNLOADED, "carol", "v-0");
    receivePicture("n1", news, {64, 48}, IF_IMAGE_DOWNLOADED, "dave", "v-1");
    receivePicture("n2", news, {64, 48}, IF_IMAGE_DOWNLOADED, "erin");
    openHistoryOf(news);
    ASSERT_EQ(rows(), 3u);

    swipeLeft(0);
    EXPECT_TRUE(voteOpen(0));
    EXPECT_EQ(screen->voteRow(), 0);
    ui.saveScreen("history-vote-row");
    swipeLeft(1);
    EXPECT_FALSE(voteOpen(0)) << "the first closes";
    EXPECT_TRUE(voteOpen(1));
    EXPECT_EQ(screen->voteRow(), 1);
    swipeLeft(1);
    EXPECT_FALSE(voteOpen(1)) << "a second swipe closes it";
    EXPECT_EQ(screen->voteRow(), -1);
    swipeLeft(2);
    EXPECT_FALSE(voteOpen(2)) << "no vote id, no vote row";

    // A tap on the open vote row closes it and opens nothing.
    swipeLeft(0);
    ASSERT_TRUE(voteOpen(0));
    // Selects the row through the table's delegate method. The row holds a downloaded picture,
    // which would open the viewer if the open vote row did not take the tap.
    screen->didSelectRowAtIndexPath(*screen->tableHistory(), {0, 0});
    ui.pump();
    EXPECT_FALSE(voteOpen(0));
    EXPECT_EQ(stack->topViewController(), screen);
}

// Bob's picture carries a vote id just as a channel's does, so it is the kind of contact, not a
// missing id, that keeps the vote row closed.
TEST_F(HistoryRowActions, AUsersHistoryOpensNoVoteRowAndAPictureRowOpensTheViewer) {
    receivePicture("b0", bob, {64, 48}, IF_IMAGE_DOWNLOADED, "bob", "v-0");
    openHistoryOf(bob);
    ASSERT_EQ(rows(), 1u);
    swipeLeft(0);
    EXPECT_FALSE(voteOpen(0));

    ASSERT_TRUE(ui.tap(screen->tableHistory()->cellForRowAtIndexPath({0, 0})));
    ui.advance(0.5);
    const auto opened = std::dynamic_pointer_cast<MediaViewController>(stack->topViewController());
    ASSERT_NE(opened, nullptr);
    // Opening the viewer also marks the entry as read.
    EXPECT_TRUE(screen->arrayItems()[0]->hi->read());
    // The viewer's back comes to the history again.
    screen->mediaViewController(*opened, bob, 0, true);
    ui.advance(0.5);
    EXPECT_EQ(stack->topViewController(), screen);
}

// The name of each kind is also the name of the member its entry is about. Since carol is the
// actor passed to the incoming entries, a row that opened the actor's profile would show "carol"
// and fail. The last kind is an outgoing entry and takes no actor.
TEST_F(HistoryRowActions, AModerationRowsProfileIsTheMemberActedUpon) {
    const auto news = listChannel("news");
    const auto carol = ChannelUser::initWithName("carol");
    const auto history = store();
    // One row per kind, each about a member of its own; carol acted on all of them.
    const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> kinds = {
        {"blocked", [&](const std::string& m) { history->addBlockIn(m, "news", carol, "blocked", 0); }},
        {"unblocked", [&](const std::string& m) { history->addUnblockIn(m, "news", carol, "unblocked"); }},
        {"muted", [&](const std::string& m) { history->addMuteIn(m, "news", carol, "muted", 60); }},
        {"unmuted", [&](const std::string& m) { history->addUnMuteIn(m, "news", carol, "unmuted"); }},
        {"kicked", [&](const std::string& m) { history->addKickedIn(m, "news", carol, "kicked"); }},
        {"moderator", [&](const std::string& m) { history->addAddModeratorIn(m, "news", carol, "moderator"); }},
        {"exmoderator", [&](const std::string& m) { history->addRemoveModeratorIn(m, "news", carol, "exmoderator"); }},
        {"trusted", [&](const std::string& m) { history->addAddTrustedIn(m, "news", carol, "trusted"); }},
        {"untrusted", [&](const std::string& m) { history->addRemoveTrustIn(m, "news", carol, "untrusted"); }},
        {"admin", [&](const std::string& m) { history->addAddAdminIn(m, "news", carol, "admin"); }},
        {"exadmin", [&](const std::string& m) { history->addRemoveAdminOut(m, "news", "exadmin"); }},
    };
    // One wait covers the whole batch: it ends when the store has reported as many new entries as
    // there are kinds. Opening the history earlier could let a late report reload the rows during
    // the checks.
    addAndAwaitReports(kinds.size(), [&] {
        for (const auto& [member, add] : kinds) add("note-" + member);
    });
    openHistoryOf(news);
    ASSERT_EQ(rows(), kinds.size());
    for (size_t row = 0; row < rows(); ++row) {
        // The expected member is read from the row's own entry, so the test does not depend on the
        // order in which the store lists entries added in quick succession.
        const auto action = std::dynamic_pointer_cast<HistoryItemChannelAction>(screen->arrayItems()[row]->hi);
        ASSERT_NE(action, nullptr);
        SCOPED_TRACE(action->member().value_or("?"));
        EXPECT_EQ(profileOpenedFrom(static_cast<int>(row)), action->member().value_or("")) << "not the actor";
    }
    ui.saveScreen("history-moderation-rows");
}

TEST_F(HistoryRowActions, AConversationRowsProfileIsItsAuthorOrOurs) {
    // The conversation has to be in the contact list before the store gets entries for its id
    // "c-1".
    const auto chat = Conversation::initWithId("c-1", "Trip", Conversation::Names{"alice", "carol"}, 2, "carol", 0);
    ASSERT_TRUE(Tovik::getClient()->getContactList()->addConversation(chat, 1));
    const auto carol = ChannelUser::initWithName("carol");
    const auto dave = ChannelUser::initWithName("dave");
    const auto history = store();
    addAndAwaitReports(3, [&] {
        // The invited person is erin and the author is carol, so the two cannot be confused in the
        // result. The rename names no author at all; the expected alice is the signed-in account.
        history->addConversationInviteIn("c-1", "erin", carol, std::nullopt);
        history->addConversationRenameOut("c-1", "Hike");
        history->addConversationLeave("c-1", dave);
    });
    openHistoryOf(chat);
    ASSERT_EQ(rows(), 3u);
    const struct {
        // A pointer to the member function that recognises the kind. Rows are found by kind and
        // not by position, as the three entries are added together.
        bool (HistoryItem::*kind)() const;
        std::string person;
    } cases[] = {
        {&HistoryItem::isConversationInvite, "carol"},  // received: its author
        {&HistoryItem::isConversationRename, "alice"},  // sent: ours
        {&HistoryItem::isConversationLeave, "dave"},    // whoever left
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.person);
        // Stays -1 when no row is of the kind, which the ASSERT below catches before the row is
        // used. The store got one entry of each kind, so at most one row matches.
        int row = -1;
        for (size_t i = 0; i < rows(); ++i)
            if ((*screen->arrayItems()[i]->hi.*c.kind)()) row = static_cast<int>(i);
        ASSERT_NE(row, -1);
        EXPECT_EQ(profileOpenedFrom(row), c.person);
    }
}

}  // namespace
}  // namespace tovik
