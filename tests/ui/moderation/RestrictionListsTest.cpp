// The blocked and muted lists of a channel on the test network: the empty state,
// the count lines, the rows with who acted and the time left, a search on the
// server, a new page selecting every row again, and Done releasing the deselected.
#include <string>
#include <vector>

#include "StaffListsFixture.h"
#include "kit/clock/Clock.h"
#include "ui/common/SettingCells.h"
#include "ui/moderation/BlockedUsersViewController.h"
#include "ui/moderation/MutedChannelUsersViewController.h"

namespace tovik::test {
namespace {

// Runs the blocked and muted screens against the test login servers, which page and search the
// lists, and against the channel's own location, which receives the release requests. open() gives
// the servers the channel's data, pushes the screen and waits for its first answer; the tests then
// change the selection and leave by Done or Back. Told counts how often either screen reports that
// it is finished. Answers and requests arrive asynchronously, so the tests wait with settle()
// before checking them.
class Told : public BlockedUsersViewDelegate, public MutedUsersViewDelegate {
public:
    void blockedUsersViewController(BlockedUsersViewController&) override { ++times; }
    void mutedChannelUsersViewController(MutedChannelUsersViewController&) override { ++times; }
    int times = 0;
};

// The fields are the user, who acted, when the restriction began and when it ends, the two times
// on the clock's scale in seconds. An end of -1 means it has none.
nlohmann::json entry(const std::string& user, double since, double release) {
    return {{"n", user}, {"m", "olga"}, {"t", since}, {"r", release}};
}

class RestrictionListsTest : public StaffListsFixture {
protected:
    template <class Screen>
    std::shared_ptr<Screen> open(const testnet::LoginChannel& known) {
        // The servers must know the channel before the screen is pushed, because the screen loads
        // its list from them.
        serve(known);
        auto screen = Screen::initWithChannel(news);
        screen->delegate = told;
        push(screen);
        // An empty info line ends the wait for a list without users, and rows end it for the
        // others. EXPECT is used because ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(settle([&] { return screen->labelInfo()->text.empty() || !screen->rows().empty(); }));
        // Half a second more in five steps, so that the screen can finish what follows the first
        // answer.
        for (int step = 0; step < 5; ++step) ui.advance(0.1);
        return screen;
    }
    std::vector<std::string> users(ChannelRestrictionListViewController& screen) {
        std::vector<std::string> found;
        for (const auto& row : screen.rows()) found.push_back(row->user());
        return found;
    }
    std::shared_ptr<InfoSelectionTableViewCell> cell(ChannelRestrictionListViewController& screen, int64_t row) {
        return std::dynamic_pointer_cast<InfoSelectionTableViewCell>(screen.table()->cellForRowAtIndexPath({0, row}));
    }
    std::shared_ptr<Told> told = std::make_shared<Told>();
};

TEST_F(RestrictionListsTest, AnEmptyBlockedListShowsItsTextWithoutSearchOrDone) {
    testnet::LoginChannel known;
    known.owner = "olga";
    const auto screen = open<BlockedUsersViewController>(known);
    EXPECT_EQ(screen->labelTableHeader()->text, SystemHelper::localize("blocked_channel_users_empty"));
    EXPECT_TRUE(screen->searchHeaderView()->hidden);
    // With nobody listed there is nothing to release, so the screen offers no Done button.
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), nullptr);
    ui.saveScreen("blocked_users_empty");
}

TEST_F(RestrictionListsTest, BlockedRowsShowWhoWhenAndTimeLeftAndDoneUnblocksTheDeselected) {
    const double now = kit::Clock::now();
    testnet::LoginChannel known;
    known.owner = "olga";
    // The first is blocked without an end and so shows no time left; bob was blocked a minute ago
    // and has two hours, 7200 seconds, to go.
    known.blocked = {entry("ann", now - 3600, -1), entry("bob", now - 60, now + 7200)};
    const auto screen = open<BlockedUsersViewController>(known);
    ASSERT_EQ(users(*screen), (std::vector<std::string>{"ann", "bob"}));
    EXPECT_EQ(screen->labelInfo()->text, SystemHelper::localize("users_blocked_info", "%count%", "2"));
    EXPECT_TRUE(cell(*screen, 0)->labelTitleRight->text.empty()) << "blocked without an end";
    EXPECT_EQ(cell(*screen, 0)->imageTitleRight->image, nullptr);
    EXPECT_FALSE(cell(*screen, 1)->labelTitleRight->text.empty());
    EXPECT_NE(cell(*screen, 1)->labelDetail->text.find("olga"), std::string::npos);
    ui.saveScreen("blocked_users");

    // Rows start out selected, which means staying blocked, so a single tap marks ann for release.
    ASSERT_TRUE(tapRow(*screen->table(), 0));
    EXPECT_FALSE(screen->rows()[0]->selected());
    ASSERT_TRUE(ui.tap(screen->userSearchBar()->searchField()));
    ASSERT_TRUE(ui.type("bo"));
    screen->searchBarSearchButtonClicked(*screen->userSearchBar());
    ASSERT_TRUE(settle([&] { return screen->rows().size() == 1; }));
    EXPECT_EQ(users(*screen), std::vector<std::string>{"bob"}) << "the server matched the search";
    // Cancelling the search loads the full list again. That new page drops the earlier deselection
    // of ann, which is why she is tapped once more before Done.
    screen->searchBarCancelButtonClicked(*screen->userSearchBar());
    ASSERT_TRUE(settle([&] { return screen->rows().size() == 2; }));
    EXPECT_TRUE(screen->rows()[0]->selected()) << "a new page selects every row again";

    ASSERT_TRUE(tapRow(*screen->table(), 0));
    ASSERT_TRUE(done());
    EXPECT_EQ(told->times, 1) << "closes at once";
    // The screen reports to its delegate before the request has reached the location, so the
    // request has to be waited for.
    ASSERT_TRUE(settle([&] { return requested("channel_unblock").size() == 1; }));
    // Only the deselected user is released; bob stayed selected and causes no request.
    EXPECT_EQ(requested("channel_unblock"), std::vector<std::string>{"ann"});
}

TEST_F(RestrictionListsTest, TheMutedListCountsAgainstTheServersTotal) {
    const double now = kit::Clock::now();
    testnet::LoginChannel known;
    known.owner = "olga";
    // Starting at 100 gives the names user100 to user349, all with three digits, so sorting by
    // name keeps them in number order.
    for (int i = 0; i < 250; ++i) known.muted.push_back(entry("user" + std::to_string(100 + i), now - 10, -1));
    const auto screen = open<MutedChannelUsersViewController>(known);
    ASSERT_TRUE(settle([&] { return screen->rows().size() == 200; })) << "one page of at most 200";
    // The inner call fills in the 200 rows loaded, and the outer one puts the server's total of
    // 250 into the resulting text.
    EXPECT_EQ(screen->labelInfo()->text,
              SystemHelper::localize(SystemHelper::localize("users_muted_info_limit", "%count%", "200"),
                                     "%totalcount%", "250"));
    EXPECT_EQ(screen->table()->rectForRowAtIndexPath({0, 0}).height(), MutedChannelUsersViewController::kRowHeight);
    ui.saveScreen("muted_users");
    screen->onBackPressed();
    // Lets a second pass, so that a request sent by mistake would have time to arrive before the
    // checks that there is none.
    ui.advance(1);
    EXPECT_EQ(told->times, 0);
    EXPECT_TRUE(requested("channel_unmute").empty()) << "Back releases nobody";
}

}  // namespace
}  // namespace tovik::test
