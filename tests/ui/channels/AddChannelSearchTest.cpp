/*
 * Runs the channel search screen against the test network and checks what it lists, how it acts
 * while an answer is pending, and what its delegate hears. The fixture signs in, pushes the screen
 * over a plain first one and pumps the interface. Tests then script the answer of the
 * "/find_channels" page, start a search and read the table. The answer has to be scripted before
 * the search is sent. The screen, the navigation stack and the recording delegate are fixture
 * members, so one action can be checked from all three sides.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/ThemeSettings.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/Event.h"
#include "kit/ui/NavigationController.h"
#include "support/Eventually.h"
#include "testnet/ServicePages.h"
#include "testnet/TestNetwork.h"
#include "ui/channels/AddChannelViewController.h"
#include "ui/channels/ChannelTableViewCell.h"
#include "ui/common/EmptyViewController.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/profile/ChannelProfileViewController.h"

namespace tovik {
namespace {

std::string text(const std::string& key) { return SystemHelper::localize(key); }

// The harness takes its setup on construction, so the network that pages() goes through has to be
// asked for here and not later in SetUp().
test::UiHarness::Setup onTestnet() {
    test::UiHarness::Setup setup;
    setup.network = true;
    return setup;
}

// The delegate's answers, in order.
class Opener : public AddChannelViewDelegate {
public:
    // Joining result and name into one string lets a single vector comparison check values, order
    // and number of calls: result 1 for "hikers" is kept as "1 hikers".
    void addChannelViewController(AddChannelViewController&, int result, const std::string& name) override {
        answers.push_back(std::to_string(result) + " " + name);
    }
    std::vector<std::string> answers;
};

// The channel search pushed over a first screen, ann signed in on the test network.
class AddChannelSearch : public testing::Test {
protected:
    AddChannelSearch() : ui(onTestnet()) {}
    void SetUp() override {
        // A fatal failure in SetUp() makes the test framework skip the test body, so no test runs
        // on a screen without a signed-in account.
        ASSERT_TRUE(ui.signIn("ann", "pw"));
        screen->delegate = opener;
        navigation = SafeNavigationController::initWithRootViewController(std::make_shared<EmptyViewController>());
        ui.setRootViewController(navigation);
        navigation->pushViewController(screen, false);
        ui.pump();
    }
    testnet::ServicePages& pages() { return ui.network()->contentPages().pages(); }
    void listServerChannels() {
        // The arrays are parallel: one position in all of them describes one channel. Position 1
        // is "divers" with 30 subscribers, owner "bob", options 0x40, no description and 4 users
        // online. In the options, 1 leads to the password icon and 0x40 to the over-18 mark.
        pages().setList("/find_channels",
                        {{"channel_list", {"hikers", "divers", "runners"}},
                         {"subscribers", {12, 30, 5}},
                         {"owner", {"ann", "bob", "cid"}},
                         {"channel_options", {1, 0x40, 0}},
                         {"channel_description", {"up hills", "", std::string(400, 'w')}},
                         {"channel_thumbs", {"", "", ""}},
                         {"channel_online", {3, 4, 0}}});
    }
    // Types the text, presses the search key and waits for the answer.
    void search(const std::string& typed) {
        screen->searchBar()->setText(typed);
        screen->searchBarSearchButtonClicked(*screen->searchBar());
        // A failed assertion in this helper returns from the helper, not from the calling test.
        // The wait pumps on each try so that queued interface work can run while the answer is on
        // its way.
        ASSERT_TRUE(test::eventually([&] {
            ui.pump();
            return !screen->busy();
        }));
        ui.pump();
    }
    // Gives null when the row has no cell or one of another type, so the list test asserts on it
    // before reading labels.
    std::shared_ptr<ChannelTableViewCell> row(int64_t index) {
        return std::dynamic_pointer_cast<ChannelTableViewCell>(
            screen->channelTableView()->cellForRowAtIndexPath({0, index}));
    }

    // Declared first, so the harness is built before the screen below and destroyed after it.
    test::UiHarness ui;
    std::shared_ptr<AddChannelViewController> screen = std::make_shared<AddChannelViewController>();
    std::shared_ptr<Opener> opener = std::make_shared<Opener>();
    std::shared_ptr<SafeNavigationController> navigation;
};

TEST_F(AddChannelSearch, TheServersChannelsAreListedInItsOrderWithCountsAndMarks) {
    listServerChannels();
    EXPECT_EQ(screen->labelTableHeader()->text, text("channel_search_prompt"));
    search("hi");
    EXPECT_EQ(navigation->topViewController()->title, text("options_add_channel"));
    auto& table = *screen->channelTableView();
    ASSERT_EQ(table.numberOfRowsInSection(0), 3);
    EXPECT_EQ(table.tableHeaderView, nullptr);
    // The prompt label sits inside a header view, so it is that view's parent that has to be null
    // once the table has let the header go.
    EXPECT_EQ(screen->labelTableHeader()->superview()->superview(), nullptr) << "the prompt is gone";
    struct Expected {
        const char* name;
        std::string detail;
        bool password;
        bool adult;
        bool described;
    };
    const Expected rows[] = {
        {"hikers", "12 " + text("details_users") + ", 3 " + text("text_users_online"), true, false, true},
        {"divers", "30 " + text("details_users") + ", 4 " + text("text_users_online"), false, true, false},
        {"runners", "5 " + text("details_users") + ", 0 " + text("text_users_online"), false, false, true},
    };
    for (int64_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].name);
        auto cell = row(i);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->labelTitleText->text, rows[i].name);
        EXPECT_EQ(cell->labelDetailText->text, rows[i].detail);
        EXPECT_EQ(cell->imageStatus->image,
                  ThemeSettings::imageNamed(rows[i].password ? "password_channel_on.png" : "channel_on.png"));
        EXPECT_EQ(!cell->imageOver18->hidden, rows[i].adult);
        EXPECT_EQ(!cell->labelDescription->hidden, rows[i].described);
        EXPECT_TRUE(cell->buttonConnect->hidden);
    }
    // "divers" has no description and keeps the base height, "hikers" grows by its short text, and
    // the 400 letters of "runners" may not push the row past 95.
    EXPECT_EQ(table.rectForRowAtIndexPath({0, 1}).height(), AddChannelViewController::kRowHeight);
    EXPECT_GT(table.rectForRowAtIndexPath({0, 0}).height(), AddChannelViewController::kRowHeight);
    EXPECT_LE(table.rectForRowAtIndexPath({0, 2}).height(), 95);
    ui.saveScreen("channel_search_results");

    // One key press has to lead to exactly one request, with the typed text in its "name"
    // parameter.
    const auto hits = pages().hits("/find_channels");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].params.find("name")->second, "hi");
}

TEST_F(AddChannelSearch, AnEmptyBarSearchesAndASecondKeyPressSendsNothing) {
    // The slow answer keeps the search pending long enough to look at the busy state and press the
    // key again.
    pages().setListAnswer(testnet::ServicePages::ListAnswer::Slow);
    screen->searchBar()->setText("");
    screen->searchBarSearchButtonClicked(*screen->searchBar());
    EXPECT_TRUE(screen->busy());
    EXPECT_TRUE(screen->searchBar()->hidden);
    EXPECT_EQ(screen->title, text("searching"));
    screen->searchBarSearchButtonClicked(*screen->searchBar());
    ASSERT_TRUE(test::eventually([&] { return pages().hits("/find_channels").size() == 1; }));
    // Moving the clock on gives a second request, had the second press made one, a chance to show
    // up before the hits are counted again.
    ui.advance(1);
    EXPECT_EQ(pages().hits("/find_channels").size(), 1u);
    // Profiles that arrive, or their failing request, end the searching state.
    Tovik::getClient()->sendEvent(Event::initWithTypeAndErrorCode(EVENT_ERROR, 43));
    ui.pump();
    EXPECT_FALSE(screen->busy());
    EXPECT_FALSE(screen->searchBar()->hidden);
    EXPECT_EQ(screen->labelTableHeader()->text, text("channel_search_none"));
}

TEST_F(AddChannelSearch, NothingFoundOrAFailingServerShowsNone) {
    // The three answers run one after another on the same screen, so this also shows that a failed
    // search leaves it ready for the next one.
    for (auto answer : {testnet::ServicePages::ListAnswer::EmptyBody, testnet::ServicePages::ListAnswer::Status500,
                        testnet::ServicePages::ListAnswer::NotJson}) {
        pages().setListAnswer(answer);
        search("nothing");
        EXPECT_EQ(screen->channelTableView()->numberOfRowsInSection(0), 0);
        EXPECT_EQ(screen->channelTableView()->tableHeaderView, screen->labelTableHeader()->superview());
        EXPECT_EQ(screen->labelTableHeader()->text, text("channel_search_none"));
        EXPECT_EQ(screen->title, text("options_add_channel"));
    }
}

TEST_F(AddChannelSearch, BackOnTheProfileKeepsTheListAndAnAddReportsOnce) {
    listServerChannels();
    search("");
    screen->didSelectRowAtIndexPath(*screen->channelTableView(), {0, 1});
    ui.pump();
    auto profile = std::dynamic_pointer_cast<ChannelProfileViewController>(navigation->topViewController());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->mode(), ChannelProfileViewController::kModeAdd);
    EXPECT_EQ(profile->aChannel()->name(), "divers");
    EXPECT_EQ(Tovik::getContactList()->getChannel("divers"), nullptr) << "a copy, not listed";
    // Answer 2 leads back to the search without telling the delegate, and the three found rows are
    // still there without a new search.
    profile->answer(2);
    ui.pump();
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_EQ(screen->channelTableView()->numberOfRowsInSection(0), 3);
    EXPECT_TRUE(opener->answers.empty());

    screen->channelCellProfilePressed(*row(0));
    ui.pump();
    profile = std::dynamic_pointer_cast<ChannelProfileViewController>(navigation->topViewController());
    ASSERT_TRUE(profile);
    profile->answer(1);
    ui.pump();
    // The add was already answered on the profile. With this direct close after it, the delegate
    // must still hold a single "1 hikers".
    screen->closeWindow(1, "hikers");
    EXPECT_EQ(opener->answers, (std::vector<std::string>{"1 hikers"}));
}

TEST_F(AddChannelSearch, LeavingWithBackTellsNoOne) {
    screen->onBackPressed();
    ui.pump();
    EXPECT_NE(navigation->topViewController(), screen);
    EXPECT_TRUE(opener->answers.empty());
}

}  // namespace
}  // namespace tovik
