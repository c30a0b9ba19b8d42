// What alice's taps and swipes on history rows do: the vote row of a channel's
// pictures, the votes it sends, and the picture viewer a row opens.
#include <gtest/gtest.h>

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "ui/history/MediaViewerFixture.h"
#include "wire/TovikProtocol.h"

namespace tovik {
namespace {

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
        SCOPED_TRACE(static_cast<int>(c.action) * 10 + c.state);
        EXPECT_EQ(HistoryExViewController::voteAction(c.action, c.state), c.sent);
    }
}

class HistoryRowActions : public test::MediaViewerFixture {
protected:
    std::shared_ptr<Channel> listChannel(const std::string& name) {
        auto channel = Channel::initWithName(name);
        channel->setStatus(ContactStatusOnline);
        Tovik::getClient()->getContactList()->add(channel);
        return channel;
    }
    void openHistoryOf(const std::shared_ptr<Contact>& contact) {
        screen = HistoryExViewController::initWithContact(contact);
        stack->pushViewController(screen, false);
        ui.pump();
        ui.advance(HistoryExViewController::kPreloadSeconds);
    }
    void swipeLeft(int row) {
        const auto& table = screen->tableHistory();
        const auto cell = table->cellForRowAtIndexPath({0, row});
        ASSERT_NE(cell, nullptr) << "row " << row;
        const auto frame = cell->convertRectToView(cell->bounds(), nullptr);
        const double y = frame.y() + frame.height() / 2;
        ui.drag({frame.x() + frame.width() - 20, y}, {frame.x() + 20, y}, 0.2, 5);
        ui.pump();
    }
    bool voteOpen(int row) const { return screen->arrayItems().at(row)->voteActive; }
};

TEST_F(HistoryRowActions, ASwipeOpensOneVoteRowAtATimeAndATapClosesIt) {
    const auto news = listChannel("news");
    receivePicture("n0", news, {64, 48}, IF_IMAGE_DOWNLOADED, "carol");
    receivePicture("n1", news, {64, 48}, IF_IMAGE_DOWNLOADED, "dave");
    receivePicture("n2", news, {64, 48}, IF_IMAGE_DOWNLOADED, "erin");
    openHistoryOf(news);
    ASSERT_EQ(rows(), 3u);
    // The first two can be voted on; the third has no vote id.
    for (int row = 0; row < 2; ++row)
        std::dynamic_pointer_cast<HistoryItemMedia>(screen->arrayItems()[row]->hi)->setVid("v-" + std::to_string(row));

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
    screen->didSelectRowAtIndexPath(*screen->tableHistory(), {0, 0});
    ui.pump();
    EXPECT_FALSE(voteOpen(0));
    EXPECT_EQ(stack->topViewController(), screen);
}

TEST_F(HistoryRowActions, AUsersHistoryOpensNoVoteRowAndAPictureRowOpensTheViewer) {
    receivePicture("b0", bob);
    openHistoryOf(bob);
    ASSERT_EQ(rows(), 1u);
    std::dynamic_pointer_cast<HistoryItemMedia>(screen->arrayItems()[0]->hi)->setVid("v-0");
    swipeLeft(0);
    EXPECT_FALSE(voteOpen(0));

    ASSERT_TRUE(ui.tap(screen->tableHistory()->cellForRowAtIndexPath({0, 0})));
    ui.advance(0.5);
    const auto opened = std::dynamic_pointer_cast<MediaViewController>(stack->topViewController());
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(screen->arrayItems()[0]->hi->read());
    // The viewer's back comes to the history again.
    screen->mediaViewController(*opened, bob, 0, true);
    ui.advance(0.5);
    EXPECT_EQ(stack->topViewController(), screen);
}

}  // namespace
}  // namespace tovik
