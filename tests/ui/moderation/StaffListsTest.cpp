// The admins, moderators and trusted-users lists on the test network: every row
// checked at first and never the signed-in user; Done takes the rank from the
// unchecked users one at a time, each request after the previous removal's event;
// a removal the hub never answers ends its wait after 30 s; a trusted page of 400
// of 1000.
#include <string>
#include <vector>

#include "StaffListsFixture.h"
#include "kit/clock/Clock.h"
#include "ui/moderation/AdminsViewController.h"
#include "ui/moderation/ModeratorsViewController.h"
#include "ui/moderation/TrustedUsersViewController.h"

namespace tovik::test {
namespace {

class Told : public ModeratorsViewDelegate, public AdminsViewDelegate, public TrustedUsersViewDelegate {
public:
    void moderatorsViewController(ModeratorsViewController&) override { ++times; }
    void adminsViewController(AdminsViewController&) override { ++times; }
    void trustedUsersViewController(TrustedUsersViewController&) override { ++times; }
    int times = 0;
};

std::vector<std::string> names(ChannelStaffListViewController& screen) {
    std::vector<std::string> found;
    for (const auto& row : screen.rows()) found.push_back(row.contact->name().value_or(""));
    return found;
}

class StaffListsTest : public StaffListsFixture {
protected:
    std::shared_ptr<ModeratorsViewController> openModerators(std::vector<std::string> moderators) {
        testnet::LoginChannel known;
        known.owner = "olga";
        known.moderators = std::move(moderators);
        serve(known);
        auto screen = ModeratorsViewController::initWithChannel(news);
        screen->delegate = told;
        push(screen);
        EXPECT_TRUE(settle([&] { return !screen->isBusy(); }));
        return screen;
    }
    std::shared_ptr<Told> told = std::make_shared<Told>();
};

TEST_F(StaffListsTest, ModeratorsAreSortedWithoutTheOwnName) {
    const auto screen = openModerators({"dan", "Amy", "OLGA", "carl"});
    EXPECT_EQ(names(*screen), (std::vector<std::string>{"Amy", "carl", "dan"}));
    for (const auto& row : screen->rows()) EXPECT_TRUE(row.selected);
    EXPECT_EQ(screen->table()->cellForRowAtIndexPath({0, 0})->accessibilityLabel,
              "Amy, " + SystemHelper::localize("label_selected"));
    ui.saveScreen("staff_moderators");
}

TEST_F(StaffListsTest, OnlyTheOwnNameLeavesTheListEmptyWithoutDone) {
    const auto screen = openModerators({"olga"});
    EXPECT_TRUE(screen->rows().empty());
    EXPECT_EQ(screen->labelTableHeader()->text, SystemHelper::localize("moderators_empty"));
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), nullptr);
    ui.saveScreen("staff_moderators_empty");
}

TEST_F(StaffListsTest, ThreeUncheckedModeratorsAreRemovedInRowOrderEachAfterTheLastEvent) {
    const auto screen = openModerators({"amy", "ben", "carl", "dan"});
    const auto& table = *screen->table();
    for (const int64_t row : {0, 2, 3}) ASSERT_TRUE(tapRow(table, row));
    ui.saveScreen("staff_moderators_unchecked");
    // The first removal waits: nothing further goes out until its event arrives.
    location->failModeration("remove_moderator", "no permission");
    ASSERT_TRUE(done());
    // Waits in real time only: the clock stands still until the wait is to end.
    ASSERT_TRUE(eventually([&] {
        ui.pump();
        return requested("remove_moderator").size() == 1;
    }));
    for (int step = 0; step < 10; ++step) ui.advance(0.1);
    EXPECT_EQ(requested("remove_moderator"), std::vector<std::string>{"amy"}) << "one outstanding request";
    ui.advance(ChannelStaffListViewController::kWaitSeconds);
    EXPECT_FALSE(ui.isBusy()) << "the unanswered removal's wait ended";
    EXPECT_FALSE(screen->isBusy());
    EXPECT_EQ(requested("remove_moderator").size(), 1u) << "nothing more went out";
    EXPECT_EQ(told->times, 0);
    EXPECT_EQ(screen->rows().size(), 4u) << "the rows and their checks stay";

    location->failModeration("remove_moderator", std::nullopt);
    ASSERT_TRUE(done());
    ASSERT_TRUE(settle([&] { return told->times == 1; }));
    EXPECT_EQ(requested("remove_moderator"), (std::vector<std::string>{"amy", "amy", "carl", "dan"}));
    EXPECT_EQ(news->getModerators(), std::vector<std::string>{"ben"});
    EXPECT_FALSE(ui.isBusy());
}

TEST_F(StaffListsTest, DoneWithEveryRowCheckedReportsAtOnceAndBackRemovesNothing) {
    const auto screen = openModerators({"amy", "ben"});
    ASSERT_TRUE(done());
    EXPECT_EQ(told->times, 1);
    EXPECT_TRUE(requested("remove_moderator").empty());
    ASSERT_TRUE(done());
    EXPECT_EQ(told->times, 1) << "at most once";

    const auto again = openModerators({"amy"});
    ASSERT_TRUE(tapRow(*again->table(), 0));
    again->onBackPressed();
    ui.advance(1);
    EXPECT_EQ(stack->topViewController(), screen);
    EXPECT_TRUE(requested("remove_moderator").empty());
}

TEST_F(StaffListsTest, TheAdminsListRemovesThroughItsOwnWord) {
    testnet::LoginChannel known;
    known.owner = "olga";
    known.admins = {"zoe", "amy"};
    serve(known);
    auto screen = AdminsViewController::initWithChannel(news);
    screen->delegate = told;
    push(screen);
    ASSERT_TRUE(settle([&] { return !screen->rows().empty(); }));
    EXPECT_EQ(names(*screen), (std::vector<std::string>{"amy", "zoe"}));
    ASSERT_TRUE(tapRow(*screen->table(), 1));
    ASSERT_TRUE(done());
    ASSERT_TRUE(settle([&] { return told->times == 1; }));
    EXPECT_EQ(requested("remove_admin"), std::vector<std::string>{"zoe"});
    ui.saveScreen("staff_admins");
}

TEST_F(StaffListsTest, ATrustedPageOf400Of1000ShowsTheLimitLine) {
    testnet::LoginChannel known;
    known.owner = "olga";
    for (int i = 0; i < 1000; ++i) known.trusted.push_back("user" + std::to_string(1000 + i));
    serve(known);
    auto screen = TrustedUsersViewController::initWithChannel(news);
    screen->delegate = told;
    push(screen);
    ASSERT_TRUE(settle([&] { return !screen->rows().empty(); }));
    EXPECT_EQ(screen->rows().size(), 400u);
    EXPECT_EQ(names(*screen)[0], "user1000") << "in the server's order";
    EXPECT_EQ(screen->labelInfo()->text,
              SystemHelper::localize(SystemHelper::localize("users_trusted_info_limit", "%count%", "400"),
                                     "%totalcount%", "1000"));
    EXPECT_FALSE(screen->searchHeaderView()->hidden);
    ui.saveScreen("staff_trusted");

    ASSERT_TRUE(ui.tap(screen->userSearchBar()->searchField()));
    ASSERT_TRUE(ui.type("user1999"));
    screen->searchBarSearchButtonClicked(*screen->userSearchBar());
    ASSERT_TRUE(settle([&] { return screen->rows().size() == 1; }));
    EXPECT_EQ(screen->labelInfo()->text, SystemHelper::localize("users_trusted_info", "%count%", "1"));
    screen->searchBarCancelButtonClicked(*screen->userSearchBar());
    ASSERT_TRUE(settle([&] { return screen->rows().size() == 400; }));
}

TEST_F(StaffListsTest, TheTrustedListClosesOnceTheUserHoldsNoStaffRole) {
    testnet::LoginChannel known;
    known.owner = "olga";
    known.trusted = {"amy"};
    serve(known);
    auto screen = TrustedUsersViewController::initWithChannel(news);
    screen->delegate = told;
    push(screen);
    ASSERT_TRUE(settle([&] { return !screen->rows().empty(); }));
    Tovik::getClient()->sendEvent(Event::initWithType(EVENT_CHANNEL_ADMIN_DETAILS_RECEIVED));
    ui.pump();
    EXPECT_EQ(told->times, 0) << "the owner stays";
    news->setIsMine(false);
    Tovik::getClient()->sendEvent(Event::initWithType(EVENT_CHANNEL_ADMIN_DETAILS_RECEIVED));
    ASSERT_TRUE(settle([&] { return told->times == 1; }));
}

}  // namespace
}  // namespace tovik::test
