/*
 * Drives the trending channels screen against the test network's suggestion page and its
 * supernode: loading, the 300 second timer, the filter segments, connecting from a row and opening
 * a channel's tabs. The fixture sets up the recommended list and the screen, and a test pushes it
 * with show(). Web answers are followed by counting hits on the page and pumping until rows arrive
 * or the search ends, connections by reading the supernode's own channel lists. The opener stands
 * in as the screen's delegate and records which added channels it is told of.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/ui/NavigationController.h"
#include "support/Eventually.h"
#include "support/HeldCommandThread.h"
#include "testnet/LoginChannels.h"
#include "testnet/LoginServer.h"
#include "testnet/ServicePages.h"
#include "testnet/SupernodeCommands.h"
#include "testnet/TestNetwork.h"
#include "testnet/WebServer.h"
#include "ui/channels/ChannelTableViewCell.h"
#include "ui/channels/TrendingViewController.h"
#include "ui/common/EmptyViewController.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/profile/ChannelProfileViewController.h"

namespace tovik {
namespace {

using nlohmann::json;

std::string text(const std::string& key) { return SystemHelper::localize(key); }

test::UiHarness::Setup onTestnet() {
    test::UiHarness::Setup setup;
    setup.network = true;
    return setup;
}

// Keeps each reported name in order, repeats included, so a test can tell one report from two.
class Opener : public TrendingViewControllerDelegate {
public:
    void trendingViewController(TrendingViewController&, const std::string& name) override { added.push_back(name); }
    std::vector<std::string> added;
};

// ann signed in on the test network, which recommends "loud" (4 online), "quiet"
// and the protected "secret"; the screen pushed over an empty root.
class Trending : public testing::Test {
protected:
    Trending() : ui(onTestnet()) {}
    void SetUp() override {
        // The type is kept in the shared configuration, which a test here changes, so it is set
        // back before the screen is made.
        TovikConfig::get()->setTrendingType(0);
        ASSERT_TRUE(ui.signIn("ann", "pw"));
        // The login server knows these three, so they can be looked up and connected; the
        // protected "secret" exists in the recommendation alone.
        for (const char* name : {"loud", "quiet", "mine"}) {
            testnet::LoginChannel known;
            known.owner = "bob";
            ui.network()->loginServers().channels()->add(name, known);
        }
        // Four entries of which three become rows, as "secret" has a password. "quiet" is the one
        // with a description, which gives its row another height.
        pages().setList("/channels-suggest/", json::array({{{"name", "loud"}, {"users_online", 4}},
                                                           {{"name", "secret"}, {"password", true}},
                                                           {{"name", "quiet"}, {"channel_description", "All calm"}},
                                                           {{"name", "mine"}}}));
        navigation = SafeNavigationController::initWithRootViewController(std::make_shared<EmptyViewController>());
        ui.setRootViewController(navigation);
        ui.pump();
        screen = std::make_shared<TrendingViewController>();
        screen->delegate = opener;
    }
    testnet::ServicePages& pages() { return ui.network()->contentPages().pages(); }
    // Counts from the start of the test network, so tests compare it with a count taken earlier
    // and not with a fixed number.
    size_t requests() { return pages().hits("/channels-suggest/").size(); }
    void show() {
        navigation->pushViewController(screen, false);
        ui.pump();
    }
    // False when the count is not reached in time. It looks at the screen's list, not at the
    // table, which may need another pump to show it.
    bool rowsArrive(size_t count) {
        return test::eventually([&] {
            ui.pump();
            return screen->trendingChannels().size() == count;
        });
    }
    std::vector<std::string> rowNames() {
        std::vector<std::string> names;
        for (const auto& channel : screen->trendingChannels()) names.push_back(channel->name().value_or(""));
        return names;
    }
    std::shared_ptr<ChannelTableViewCell> cell(int64_t row) {
        return std::dynamic_pointer_cast<ChannelTableViewCell>(screen->tableTrending()->cellForRowAtIndexPath({0, row}));
    }
    // Waits for the end of the search, whatever it brought; for an empty answer the row count
    // would show no change to wait for.
    bool settled() {
        return test::eventually([&] {
            ui.pump();
            return !screen->searching();
        });
    }

    // Declared first, so the harness outlives the screens that run on it.
    test::UiHarness ui;
    std::shared_ptr<SafeNavigationController> navigation;
    std::shared_ptr<TrendingViewController> screen;
    std::shared_ptr<Opener> opener = std::make_shared<Opener>();
};

TEST_F(Trending, TheFirstRowsComeFromTheScreensOwnAnswerWithoutProtectedChannels) {
    // The hub holds a list already: the first appearance still waits for its own answer.
    Tovik::getClient()->getTrendingChannels();
    // The hub's list counts 4 because it still holds "secret"; the screen leaves it out and comes
    // to 3.
    ASSERT_TRUE(test::eventually([&] {
        ui.pump();
        return Tovik::getContactList()->getTrendingChannels()->size() == 4;
    }));
    const size_t before = requests();
    // Holds the answer back, so that the loading state stays long enough to be checked and saved.
    pages().setListAnswer(testnet::ServicePages::ListAnswer::Slow);
    show();
    EXPECT_TRUE(screen->searching());
    EXPECT_TRUE(screen->trendingChannels().empty());
    screen->tableTrending()->layoutIfNeeded();
    EXPECT_EQ(screen->tableTrending()->tableHeaderView, screen->labelTableHeader()->superview());
    EXPECT_EQ(screen->labelTableHeader()->text, text("label_getting_trending_list"));
    ui.saveScreen("trending_loading");
    pages().setListAnswer(testnet::ServicePages::ListAnswer::Listed);
    // Lets the held answer go; setting Listed concerns the requests that follow.
    pages().releaseSlowGreetings();
    ASSERT_TRUE(rowsArrive(3));
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"loud", "quiet", "mine"}));
    // One request for the appearance: the list the hub already held neither replaces it nor causes
    // a second one.
    EXPECT_EQ(requests(), before + 1);
    ui.pump();
    EXPECT_EQ(screen->tableTrending()->numberOfRowsInSection(0), 3);
    // 53 is the height without a description, 95 with one. An index past the rows, such as 9, gets
    // the plain height too.
    EXPECT_EQ(*screen->heightForRowAtIndexPath(*screen->tableTrending(), {0, 0}), 53);
    EXPECT_EQ(*screen->heightForRowAtIndexPath(*screen->tableTrending(), {0, 1}), 95);
    EXPECT_EQ(*screen->heightForRowAtIndexPath(*screen->tableTrending(), {0, 9}), 53);
    ASSERT_TRUE(cell(0));
    EXPECT_EQ(cell(0)->labelTitleText->text, "loud");
    EXPECT_FALSE(cell(0)->imageOver18->hidden) << "no profile cached yet";
    ui.saveScreen("trending");
}

TEST_F(Trending, AnEmptyAnswerKeepsTheRowsAndTheTimerAsksOnlyEvery300Seconds) {
    show();
    ASSERT_TRUE(rowsArrive(3));
    const size_t first = requests();
    // From here on the page answers with no channels, so the next request shows what an empty list
    // does to the three rows.
    pages().setList("/channels-suggest/", json::array());
    // Back from a row's tabs within 300 s: no request.
    auto cover = std::make_shared<EmptyViewController>();
    navigation->pushViewController(cover, false);
    ui.pump();
    ui.advance(100);
    navigation->popViewControllerAnimated(false);
    ui.pump();
    EXPECT_EQ(requests(), first);
    // The timer starts again on the return: its first tick comes 300 s later.
    ui.advance(299);
    // 399 s since the first appearance but 299 s since the return. A timer still running from the
    // first appearance would have ticked 200 s after the return and been counted here.
    ui.pump();
    EXPECT_EQ(requests(), first);
    // Passes 300 s since the return, 301 in all, which gives one tick and not two.
    ui.advance(2);
    ASSERT_TRUE(settled());
    EXPECT_EQ(requests(), first + 1);
    EXPECT_EQ(screen->trendingChannels().size(), 3u) << "an empty list keeps the rows";
}

TEST_F(Trending, ASegmentStoresTheTypeAndAsksAtOnce) {
    show();
    ASSERT_TRUE(rowsArrive(3));
    const size_t first = requests();
    screen->segmentFilter()->setSelectedSegmentIndex(1);
    // Setting the index is followed by the control event that a tap would send; the screen stores
    // the type and asks in answer to it.
    screen->segmentFilter()->sendActionsForControlEvents(kit::ui::ControlEvent::ValueChanged);
    ASSERT_TRUE(settled());
    EXPECT_EQ(TovikConfig::get()->trendingType(), 1);
    // An ASSERT, since back() on the next line needs at least one hit. The clock has not been
    // advanced, so the request comes from the segment and not from the timer.
    ASSERT_EQ(requests(), first + 1);
    EXPECT_NE(pages().hits("/channels-suggest/").back().target.find("filtered=false"), std::string::npos);
    screen->segmentSelection(0);
    ASSERT_TRUE(settled());
    EXPECT_EQ(TovikConfig::get()->trendingType(), 0);
    EXPECT_EQ(requests(), first + 2);
}

TEST_F(Trending, PowerConnectsReadOnlyWithASpinnerAndBackDisconnectsOnlyChannelsOutsideTheList) {
    // Puts "mine" in the user's own list, while "loud" stays outside it: the difference that
    // decides which one is disconnected on leaving.
    Tovik::getContactList()->add(Channel::initWithName("mine"));
    show();
    ASSERT_TRUE(rowsArrive(3));
    const auto& commands = ui.network()->commands();
    for (const auto& [row, name] : {std::pair<int64_t, std::string>{0, "loud"}, {2, "mine"}}) {
        SCOPED_TRACE(name);
        auto rowCell = cell(row);
        ASSERT_TRUE(rowCell);
        // Held until the first look: the row reads the channel's state from the list the
        // hub writes, and the test network's status push could have set it online.
        test::HeldCommandThread held(*Tovik::getClient());
        ASSERT_TRUE(held.holds());
        screen->channelCellConnectPressed(*rowCell);
        ASSERT_TRUE(screen->channelAction());
        screen->tableTrending()->layoutIfNeeded();
        // The cell is fetched again after the layout, as the table may have put another one in the
        // row's place.
        ASSERT_TRUE(cell(row));
        EXPECT_FALSE(cell(row)->activityIndicator->hidden) << "spins until the channel is online";
        held.release();
        // Asks the supernode itself, without pumping the loop: the command has to arrive there
        // before the row's spinner is waited for.
        ASSERT_TRUE(test::eventually([&] { return commands.readOnlyChannels().count(name) != 0; }));
        // The supernode's status push ends it, and the change of the channel that the
        // hub tells after it draws the row again.
        EXPECT_TRUE(test::eventually([&] {
            ui.pump();
            const auto shown = cell(row);
            return !screen->channelAction() && shown && shown->activityIndicator->hidden;
        }));
    }
    ui.saveScreen("trending_connected");

    // Pressed twice before the loop runs, to show that the second press does not pop again.
    screen->onBackPressed();
    screen->onBackPressed();
    ui.pump();
    EXPECT_TRUE(screen->returningToDelegate());
    // Waited for, as the disconnect reaches the supernode some time after the screen has gone.
    ASSERT_TRUE(test::eventually([&] { return commands.channels().count("loud") == 0; }));
    EXPECT_EQ(commands.channels().count("mine"), 1u) << "a channel of the user's list stays";
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "popped once";
    // Connecting from a row is not adding, so the delegate hears nothing.
    EXPECT_TRUE(opener->added.empty());
}

TEST_F(Trending, ARowOpensTheChannelsTabsAndAnAddedChannelIsReportedOnce) {
    show();
    ASSERT_TRUE(rowsArrive(3));
    screen->didSelectRowAtIndexPath(*screen->tableTrending(), {0, 1});
    ui.pump();
    ASSERT_TRUE(screen->tabChannelController());
    EXPECT_EQ(navigation->topViewController(), screen->tabChannelController());
    // The selected tab is a navigation controller of its own, with the channel's profile as its
    // first screen.
    auto profile = std::dynamic_pointer_cast<ChannelProfileViewController>(
        std::dynamic_pointer_cast<kit::ui::NavigationController>(screen->tabChannelController()->selectedViewController())
            ->viewControllers()
            .front());
    ASSERT_TRUE(profile);
    ui.saveScreen("trending_channel_tabs");
    // Plays the profile's report that the channel was added. The tabs close first and the delegate
    // is told later, which is why the list is still empty after the first pump.
    screen->channelProfileViewController(*profile, TrendingViewController::kResultAdded);
    ui.pump();
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_FALSE(screen->tabChannelController());
    EXPECT_TRUE(opener->added.empty());
    ui.advance(0.5);
    ui.pump();
    EXPECT_EQ(opener->added, std::vector<std::string>{"quiet"});
    // A second completion finds no added channel left to report, so the count stays at one.
    screen->addTrendingChannelComplete();
    EXPECT_EQ(opener->added.size(), 1u);
}

}  // namespace
}  // namespace tovik
