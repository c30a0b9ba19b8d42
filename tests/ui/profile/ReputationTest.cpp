/*
 * Tests the reputation screen against a test network, and the top-user table cell on its own. For
 * the screen, figures are first stored on the test supernode, then the screen is pushed and asks
 * for them as it appears. Answers and chart downloads are taken in by pumping the harness, so a
 * test reads the loading state right after the push, waits, and only then reads table, chart and
 * status label. The cell tests need no network: they call the cell's methods directly and read its
 * colours, frames and delegate calls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/ThemeSettings.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/events/Event.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NavigationController.h"
#include "requests/RepRankDetails.h"
#include "support/Eventually.h"
#include "testnet/SmartSupernode.h"
#include "testnet/TestNetwork.h"
#include "testnet/WebServer.h"
#include "ui/common/EmptyViewController.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/profile/ReputationViewController.h"
#include "ui/profile/TopUserTableViewCell.h"

namespace tovik {
namespace {

std::string text(const std::string& key) { return SystemHelper::localize(key); }

// Puts the place into the localized row title where %channel% stands. Channel rows pass the
// channel's name, service-wide rows pass "Tovik".
std::string rowTitle(const char* key, const std::string& place) {
    return SystemHelper::localize(key, "%channel%", place);
}

test::UiHarness::Setup onTestnet() {
    test::UiHarness::Setup setup;
    setup.network = true;
    return setup;
}

// ann signed in with bob (listed as "Bobby") and the echo user as contacts; bob has
// figures in "hikers" and service-wide.
class Reputation : public testing::Test {
protected:
    Reputation() : ui(onTestnet()) {}
    // Contacts are added only once the contact list's time stamp reads 1. The wait has to pump,
    // since that is how the network's answers are taken in.
    void SetUp() override {
        ASSERT_TRUE(ui.signIn("ann", "pw"));
        ASSERT_TRUE(test::eventually([&] {
            ui.pump();
            return Tovik::getContactList()->getTimeStamp() == 1;
        }));
        // The second argument is the name shown for the contact; the screen's title is later
        // expected to be "Bobby", not "bob".
        Tovik::getContactList()->add(User::initWithName("bob", std::string("Bobby")));
        Tovik::getContactList()->add(User::initWithName("echo", std::string("echo")));
        // The order is all-time reputation, six-month reputation, all-time rank, six-month rank.
        // So bob has 12 at rank 3 and -4 at rank 0 in "hikers".
        lists().setReputation("hikers", "bob", {12, -4, 3, 0});
        lists().setReputation("", "bob", {40, 9, 30, 8});
        // An empty screen at the root gives the tests something to pop back to between two
        // reputation screens.
        navigation = SafeNavigationController::initWithRootViewController(std::make_shared<EmptyViewController>());
        ui.setRootViewController(navigation);
    }
    testnet::SmartSupernode& lists() { return ui.network()->lists(); }
    testnet::ServicePages& pages() { return ui.network()->contentPages().pages(); }
    // Counts the chart downloads the test's web server has seen so far. The count is not reset
    // between screens, so a second download within a test reads as 2.
    size_t chartRequests() { return pages().hits("/chart/").size(); }

    // The screen asks as it appears, within the push: the answer comes on the network's
    // own thread and may be taken in by the very next pump, so what shows while it is
    // asking is read before that pump.
    void push(const std::string& user, const std::optional<std::string>& channel) {
        // Replaces the fixture's pointer, so the helpers below act on the screen pushed last.
        screen = ReputationViewController::initWithUser(user, channel);
        navigation->pushViewController(screen, false);
    }
    void show(const std::string& user, const std::optional<std::string>& channel) {
        push(user, channel);
        ui.pump();
    }
    // Until the figures and any chart have come.
    void waitForAnswers() {
        // Both conditions are needed: the spinner covers the figures, imageLoading() the chart
        // that is fetched after them. A chart the server holds back keeps this waiting, so it must
        // be released first.
        ASSERT_TRUE(test::eventually([&] {
            ui.pump();
            return !screen->activityView()->isAnimating() && !screen->imageLoading();
        }));
        ui.pump();
    }
    // One expected line of the table. Its title appears in both sections, with the reputation in
    // section 0 and the rank in section 1, each written as the screen shows it.
    struct Row {
        std::string title;
        const char* reputation;
        const char* rank;
    };
    // Checks every row twice, once per section. For {title, "12", "#3"} in first place, section 0
    // row 0 must show "12" and section 1 row 0 must show "#3". The row count is a fatal check
    // because the cells are then fetched by index.
    void expectRows(const std::vector<Row>& rows) {
        auto& table = *screen->tableResults();
        ASSERT_EQ(table.numberOfSections(), 2);
        for (int64_t section = 0; section < 2; ++section) {
            ASSERT_EQ(table.numberOfRowsInSection(section), static_cast<int64_t>(rows.size()));
            for (size_t i = 0; i < rows.size(); ++i) {
                SCOPED_TRACE(testing::Message() << "section " << section << ", row " << i);
                auto cell = table.cellForRowAtIndexPath({section, static_cast<int64_t>(i)});
                ASSERT_TRUE(cell);
                EXPECT_EQ(cell->textLabel->text, rows[i].title);
                EXPECT_EQ(cell->detailTextLabel->text, section == 0 ? rows[i].reputation : rows[i].rank);
                EXPECT_EQ(table.rectForRowAtIndexPath({section, static_cast<int64_t>(i)}).height(),
                          ReputationViewController::kRowHeight);
            }
        }
    }
    // The state without figures: spinner, table and chart are all hidden and only the status text
    // is left.
    void expectNotAvailable() {
        EXPECT_TRUE(screen->activityView()->hidden);
        EXPECT_TRUE(screen->tableResults()->hidden);
        EXPECT_TRUE(screen->imageGraph()->hidden);
        EXPECT_FALSE(screen->labelStatus()->hidden);
        EXPECT_EQ(screen->labelStatus()->text, text("reputation_not_available"));
    }

    test::UiHarness ui;
    std::shared_ptr<SafeNavigationController> navigation;
    std::shared_ptr<ReputationViewController> screen;
};

TEST_F(Reputation, WithoutAChannelTwoRowsPerSectionNameTheServiceUnderAFreshChart) {
    push("bob", std::nullopt);
    // Read before the first pump, while no answer can have been taken in yet.
    EXPECT_TRUE(screen->activityView()->isAnimating());
    EXPECT_TRUE(screen->tableResults()->hidden);
    waitForAnswers();
    EXPECT_EQ(screen->title, "Bobby");
    EXPECT_EQ(ui.visibleScreen(), ReputationViewController::kScreenCode);
    EXPECT_FALSE(screen->tableResults()->hidden);
    EXPECT_FALSE(screen->imageGraph()->hidden);
    EXPECT_TRUE(screen->labelStatus()->hidden);
    expectRows({{rowTitle("all_time_in_channel", "Tovik"), "40", "#30"},
                {rowTitle("Last_six_months_in_channel", "Tovik"), "9", "#8"}});
    EXPECT_EQ(screen->pictureUrl(), lists().chartAddress("", "bob"));
    EXPECT_EQ(chartRequests(), 1u);
    // "clear_button.png" is the placeholder shown until a chart arrives, so a different image
    // means that the download was put in place.
    EXPECT_NE(screen->imageGraph()->image, ThemeSettings::imageNamed("clear_button.png"));
    // The chart is 10 narrower than the screen and half as high as it is wide: on a screen 320
    // wide it would be 310 by 155. The table begins 10 below it, and the scrolled content ends 44
    // below the table.
    const auto chart = screen->imageGraph()->frame();
    EXPECT_EQ(chart.width(), kit::Screen::bounds().width() - 10);
    EXPECT_EQ(chart.height(), chart.width() / 2);
    const auto table = screen->tableResults()->frame();
    EXPECT_EQ(table.y(), chart.y() + chart.height() + 10);
    EXPECT_EQ(screen->scroll()->contentSize.height, table.y() + table.height() + 44);
    ui.saveScreen("reputation");

    // Each appearance asks afresh and fetches the chart again.
    navigation->popViewControllerAnimated(false);
    // The same screen object goes back on the stack; the fixture's pointer kept it alive after the
    // pop. The spinner must run again, which shows that the earlier figures are not simply reused.
    navigation->pushViewController(screen, false);
    EXPECT_TRUE(screen->activityView()->isAnimating());
    waitForAnswers();
    EXPECT_EQ(chartRequests(), 2u);
}

TEST_F(Reputation, WithAChannelItsFiguresComeFirstAndTheServiceWideOnesBelowThem) {
    show("bob", std::string("hikers"));
    waitForAnswers();
    // A rank of 0 shows as "-", a negative reputation with its sign.
    expectRows({{rowTitle("all_time_in_channel", "hikers"), "12", "#3"},
                {rowTitle("Last_six_months_in_channel", "hikers"), "-4", "-"},
                {rowTitle("all_time_in_channel", "Tovik"), "40", "#30"},
                {rowTitle("Last_six_months_in_channel", "Tovik"), "9", "#8"}});
    // Two sets of figures are shown but only one chart is fetched, the channel's.
    EXPECT_EQ(screen->pictureUrl(), lists().chartAddress("hikers", "bob"));
    EXPECT_EQ(chartRequests(), 1u);
    ui.saveScreen("reputation-channel");
}

// A rank that is absent is not the same as a rank of 0: 0 still gives a row with "-", while an
// absent one drops both rows of its pair.
TEST_F(Reputation, FiguresWithoutARankCountAsAbsent) {
    struct Case {
        const char* name;
        std::optional<std::string> channel;
        testnet::Reputation serviceWide;
        std::vector<Row> rows;  // empty: not available
    };
    // In the first case the service-wide pair lacks its six-month rank, so even its all-time
    // figures 40 and 30 vanish and the two channel rows remain. In the second there is no channel
    // to fall back on, and the screen reports that nothing is available.
    const std::vector<Case> cases = {
        {"service-wide without a six-month rank", std::string("hikers"), {40, 9, 30, std::nullopt},
         {{rowTitle("all_time_in_channel", "hikers"), "12", "#3"},
          {rowTitle("Last_six_months_in_channel", "hikers"), "-4", "-"}}},
        {"no service-wide rank at all", std::nullopt, {40, 9, std::nullopt, std::nullopt}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before show(), since the screen asks for its figures as it appears.
        lists().setReputation("", "bob", c.serviceWide);
        navigation->popToRootViewControllerAnimated(false);
        show("bob", c.channel);
        waitForAnswers();
        if (c.rows.empty()) expectNotAvailable();
        else expectRows(c.rows);
    }
}

// carol has channel figures only: the service-wide request fails after the
// channel's answer and takes the channel's figures with it.
TEST_F(Reputation, AFailedRequestDropsTheChannelFigures) {
    // These figures are complete, so what empties the screen is the service-wide request and not a
    // gap in the channel's own answer.
    lists().setReputation("hikers", "carol", {5, 1, 2, 2});
    show("carol", std::string("hikers"));
    waitForAnswers();
    expectNotAvailable();
    // carol is not in the contact list, so the title is the plain user name.
    EXPECT_EQ(screen->title, "carol");
    // The channel's answer alone starts no download; a chart fetched at that point would be
    // counted here.
    EXPECT_EQ(chartRequests(), 0u);
    ui.saveScreen("reputation-not-available");
}

TEST_F(Reputation, TheChartIsFetchedOnceAtATimeAndAFailedOneLeavesItsPlaceholder) {
    // "slow"'s chart comes only when released: a second answer while it is on its way
    // starts no second download.
    Tovik::getContactList()->add(User::initWithName("slow", std::string("slow")));
    lists().setReputation("", "slow", {40, 9, 30, 8});
    show("slow", std::nullopt);
    // Waits for the request to reach the server instead of calling waitForAnswers(), which would
    // not return while the chart is held back.
    ASSERT_TRUE(test::eventually([&] {
        ui.pump();
        return chartRequests() == 1;
    }));
    ASSERT_TRUE(screen->imageLoading());
    // The same figures and chart address again, handed straight to the screen as if a second
    // answer had come while the first chart is loading.
    auto details = RepRankDetails::initWithRepAlltime(40, 9, 30, 8, lists().chartAddress("", "slow"));
    screen->onEvent(Event::initWithType(EVENT_CHANNEL_USER_REPUTATION, details));
    // Has to happen before the wait below, which ends only when the image has finished loading.
    pages().releaseSlowGreetings();
    waitForAnswers();
    EXPECT_EQ(chartRequests(), 1u);
    EXPECT_NE(screen->imageGraph()->image, ThemeSettings::imageNamed("clear_button.png"));

    // A chart answered with a 404 leaves the placeholder; the figures still show.
    pages().setChartPicture({});
    navigation->popToRootViewControllerAnimated(false);
    show("bob", std::nullopt);
    waitForAnswers();
    // One request from "slow" and one from "bob": the chart that failed was asked for once and not
    // tried again.
    EXPECT_EQ(chartRequests(), 2u);
    EXPECT_EQ(screen->imageGraph()->image, ThemeSettings::imageNamed("clear_button.png"));
    EXPECT_FALSE(screen->tableResults()->hidden);
    expectRows({{rowTitle("all_time_in_channel", "Tovik"), "40", "#30"},
                {rowTitle("Last_six_months_in_channel", "Tovik"), "9", "#8"}});
}

TEST_F(Reputation, TheEchoUserShowsTheServicesIconAndDownloadsNoChart) {
    // Figures with ranks, so the table appears and only the chart is treated differently for this
    // user.
    lists().setReputation("", "echo", {1, 1, 1, 1});
    show("echo", std::nullopt);
    waitForAnswers();
    EXPECT_FALSE(screen->tableResults()->hidden);
    EXPECT_EQ(screen->imageGraph()->image, ThemeSettings::imageNamed("TovikIconRetina.png"));
    EXPECT_EQ(chartRequests(), 0u);
}

// The stack holds the root, an extra screen and the reputation screen. A second pop would uncover
// the root, so finding the extra screen on top proves that there was only one.
TEST_F(Reputation, BackTwicePopsOnce) {
    auto below = std::make_shared<EmptyViewController>();
    navigation->pushViewController(below, false);
    show("bob", std::nullopt);
    screen->onBackPressed();
    screen->onBackPressed();
    ui.advance(1);
    EXPECT_TRUE(screen->returningToDelegate());
    EXPECT_EQ(navigation->topViewController(), below);
}

// --- The top-user row ---

class TopUserRow : public testing::Test {
protected:
    // Keeps the action codes in order, so a test sees both which action was reported and how
    // often.
    struct Listener : TopUserCellDelegate {
        void topUserCellDelegate(TopUserTableViewCell&, int action) override { actions.push_back(action); }
        std::vector<int> actions;
    };
    test::UiHarness ui;
    std::shared_ptr<TopUserTableViewCell> cell = std::make_shared<TopUserTableViewCell>();
};

TEST_F(TopUserRow, ReuseClearsTheLookAndTheDelegate) {
    const auto listener = std::make_shared<Listener>();
    cell->delegate = listener;
    cell->labelReputation->text = "-3";
    cell->setReputationColor(-3);
    cell->onButtonProfile();
    EXPECT_EQ(listener->actions, std::vector<int>{TopUserTableViewCell::kActionProfile});
    EXPECT_EQ(cell->labelReputation->textColor, kit::Color::rgb255(190, 30, 30)) << "a loss in a red that reads on the light cell";

    cell->prepareForReuse();
    EXPECT_TRUE(cell->labelReputation->text.empty());
    EXPECT_EQ(cell->labelReputation->textColor, kit::Color::rgb255(128, 255, 0));
    // The listener is still alive here, so a count that stays at 1 means the cell itself let go of
    // its delegate on reuse.
    cell->onButtonProfile();
    EXPECT_EQ(listener->actions.size(), 1u);
    // Zero hides the reputation image and a gain brings it back, so a cell that showed 0 does not
    // stay without one.
    cell->setReputationColor(0);
    EXPECT_TRUE(cell->imageReputation->hidden);
    cell->setReputationColor(7);
    EXPECT_FALSE(cell->imageReputation->hidden);
    EXPECT_EQ(cell->labelReputation->textColor, kit::Color::rgb255(40, 110, 30)) << "a gain in a green that reads on the light cell";
}

TEST_F(TopUserRow, FiguresHugTheRightEdgeAndANameWithoutDetailIsCentred) {
    const double right = kit::Screen::bounds().width() - 5;
    const auto endOf = [](const kit::ui::View& view) { return view.frame().x() + view.frame().width(); };
    // Long enough to reach the figures, so the checks below show the title being stopped 5 short
    // of the reputation label.
    cell->labelTitle->text = "a name long enough to run into the figures if nothing stopped it";
    cell->labelRank->text = "#12";
    cell->labelReputation->text = "1234";
    cell->labelDetail->text = "Bobby";
    cell->layoutSubviews();
    EXPECT_DOUBLE_EQ(endOf(*cell->labelRank), right);
    EXPECT_DOUBLE_EQ(endOf(*cell->labelReputation), right);
    // The label is exactly as wide as its text; with the right edge fixed, a longer figure
    // therefore grows to the left.
    EXPECT_DOUBLE_EQ(cell->labelRank->frame().width(), SystemHelper::getLabelWidth(*cell->labelRank).width);
    EXPECT_DOUBLE_EQ(endOf(*cell->imageReputation), cell->labelReputation->frame().x() - 5);
    EXPECT_DOUBLE_EQ(cell->labelTitle->frame().x(), endOf(*cell->imageProfile) + 5);
    EXPECT_DOUBLE_EQ(endOf(*cell->labelTitle), cell->labelReputation->frame().x() - 5);
    EXPECT_DOUBLE_EQ(endOf(*cell->labelDetail), cell->imageReputation->frame().x() - 5);
    // Taken while a detail line is shown, for comparison after the reuse. Without a detail the
    // title moves to the vertical middle of the cell.
    const double titleTop = cell->labelTitle->frame().y();

    cell->labelDetail->text.clear();
    cell->layoutSubviews();
    EXPECT_DOUBLE_EQ(cell->labelTitle->frame().y(), (cell->bounds().height() - cell->labelTitle->frame().height()) / 2);
    // A reuse puts the parts back where the cell first had them.
    cell->prepareForReuse();
    EXPECT_DOUBLE_EQ(cell->labelTitle->frame().y(), titleTop);
}

}  // namespace
}  // namespace tovik
