// The contact requests screen signed in on the network: answering one request
// through its menu, all at once, leaving once, the look-ups by name and the batched
// profile requests.
#include <fmt/format.h>

#include <algorithm>

#include "ContactsScreenFixture.h"
#include "contacts/ProfileList.h"
#include "foundation/SystemHelper.h"
#include "kit/ui/NibRegistry.h"
#include "testnet/LoginServer.h"
#include "ui/common/SelectionViewController.h"
#include "ui/contacts/ContactRequestsViewController.h"
#include "ui/contacts/ContactTableViewCell.h"
#include "ui/profile/UserProfileViewController.h"

namespace tovik::test {
namespace {

using json = nlohmann::json;

// Pops the screen as the contacts tab does, and counts.
class Closer : public ContactsRequestsDelegate {
public:
    // The count rises before the pop, so a close is counted even when the screen has no navigation
    // controller.
    void contactRequestsViewController(ContactRequestsViewController& screen) override {
        ++closed;
        if (auto stack = screen.navigationController()) stack->popViewControllerAnimated(true);
    }
    int closed = 0;
};

// Two views of the same requests are compared throughout: listed() reads the rows the screen
// holds, and the base fixture's pending() asks the hub. An answer has to remove the request from
// both.
class ContactRequests : public ContactsScreenFixture {
protected:
    // The requests reach the hub before the screen exists, so the screen finds them when it builds
    // its list. request() waits for the hub's count to rise, so a name that adds no request fails
    // there.
    void open(const std::vector<std::string>& askers) {
        start(json::array({{{"name", "bob"}}}));
        for (const auto& name : askers) request(name);
        // An empty controller is the root and the screen is pushed over it, so the delegate's pop
        // has something to go back to.
        stack = SafeNavigationController::initWithRootViewController(std::make_shared<kit::ui::ViewController>());
        ui->setRootViewController(stack);
        ui->pump();
        screen = std::make_shared<ContactRequestsViewController>();
        screen->setDelegate(closer);
        stack->pushViewController(screen, false);
        ui->advance(0.5);
    }
    std::vector<std::string> listed() const {
        std::vector<std::string> names;
        for (const auto& request : screen->arrayContactRequests()) names.push_back(request->contactName());
        return names;
    }
    // A tap on the row opens its menu; a tap on the choice answers.
    void answer(std::size_t row, int choice) {
        // A failed ASSERT ends this helper and not the calling test, so after a missed tap the
        // test's own expectations still run and report as well.
        ASSERT_TRUE(ui->tap(screen->tableContactRequests()->cellForRowAtIndexPath({0, static_cast<int64_t>(row)})));
        ui->advance(0.5);
        auto menu = std::dynamic_pointer_cast<SelectionViewController>(top());
        ASSERT_NE(menu, nullptr) << "the menu is on top";
        // The menu carries the contact's name as its key, not the row number, and the screen finds
        // the request again by that name. The row must be below the number of listed names, since
        // the index is not checked.
        ASSERT_EQ(menu->key, listed()[row]);
        // The choice is also the index of its title, so the order of arraySelections has to match
        // kAccept, kDecline and kBlock. An index past the end throws from at().
        ASSERT_TRUE(ui->tapText(menu->arraySelections.at(static_cast<std::size_t>(choice))));
        ui->advance(0.5);
    }
    // The account's contact list as the login servers keep it names the user.
    bool storedListNames(const std::string& name) const {
        // The name is searched with its quotes, so "erin" is not found inside a longer name. An
        // account that does not exist counts as not naming the user.
        const auto account = ui->network()->loginServers().accounts()->find(kAccount);
        return account && account->buddyList.find("\"" + name + "\"") != std::string::npos;
    }
    std::shared_ptr<ContactRequestsViewController> screen;
    // GoogleTest builds a new fixture for each test, so the count starts at 0 every time.
    std::shared_ptr<Closer> closer = std::make_shared<Closer>();
};

// Row 0 is answered three times: an answered request leaves the list and the next one moves up, so
// the answers go to erin, finn and gus in turn.
TEST_F(ContactRequests, EachAnswerReachesTheNetworkAndTheLastClosesTheScreen) {
    open({"erin", "finn", "gus"});
    ASSERT_EQ(listed(), (std::vector<std::string>{"erin", "finn", "gus"}));
    ui->saveScreen("contact_requests");
    EXPECT_EQ(screen->tableContactRequests()->numberOfRowsInSection(0), 3);
    auto row = std::dynamic_pointer_cast<ContactTableViewCell>(screen->tableContactRequests()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->labelTitleText->text, "erin");
    EXPECT_EQ(row->labelDetailText->text, SystemHelper::localize("label_requesting_authorization")) << "no time";

    // The starting list holds bob alone. Without this check, finding erin in the stored list later
    // would not prove that accepting put her there.
    ASSERT_FALSE(storedListNames("erin"));
    answer(0, ContactRequestsViewController::kAccept);
    EXPECT_FALSE(pending("erin")) << "forgotten";
    EXPECT_EQ(listed(), (std::vector<std::string>{"finn", "gus"}));
    EXPECT_EQ(top(), screen) << "the menu went, the screen stays";
    EXPECT_EQ(closer->closed, 0);
    // The hub's notifications and the screen's rows are checked right after the tap, but the
    // contact itself is polled for, because it depends on traffic with the network.
    ASSERT_TRUE(waitFor([&] { return user("erin") != nullptr; })) << "erin is a contact";
    EXPECT_TRUE(user("erin")->authorized());
    // The network keeps the account's list with erin in it and hears the client subscribe to her.
    ASSERT_TRUE(waitFor([&] { return storedListNames("erin") && !subscribesNaming("erin").empty(); }))
        << testing::PrintToString(answers());

    answer(0, ContactRequestsViewController::kDecline);
    EXPECT_FALSE(pending("finn"));
    ASSERT_TRUE(waitFor([&] { return !answersNaming("finn").empty(); })) << testing::PrintToString(answers());
    EXPECT_EQ(answersNaming("finn"), (std::vector<std::string>{"decline"}));

    answer(0, ContactRequestsViewController::kBlock);
    EXPECT_FALSE(pending("gus"));
    // Blocking counts as two keys, whether they arrive in one body or in two, so the wait is for
    // both. answersNaming() sorts them, so their order of arrival does not matter.
    ASSERT_TRUE(waitFor([&] { return answersNaming("gus").size() == 2; })) << testing::PrintToString(answers());
    EXPECT_EQ(answersNaming("gus"), (std::vector<std::string>{"decline", "ignore_list"})) << "blocked and declined";
    EXPECT_EQ(closer->closed, 1) << "the last answer closes through the delegate";
    // Once the screen is returning to its delegate, the back button and closeWindow() must not
    // report again, or the contacts tab would pop a second controller.
    EXPECT_TRUE(screen->returningToDelegate());
    screen->onBackPressed();
    screen->closeWindow();
    EXPECT_EQ(closer->closed, 1) << "once";
}

// The answers' titles start at one x on the drawn screen, whatever their icons' widths.
TEST_F(ContactRequests, TheMenusAnswersStartAtOneX) {
    open({"erin"});
    ASSERT_TRUE(ui->tap(screen->tableContactRequests()->cellForRowAtIndexPath({0, 0})));
    ui->advance(0.5);
    const auto menu = std::dynamic_pointer_cast<SelectionViewController>(top());
    ASSERT_NE(menu, nullptr) << "the menu is on top";
    ui->saveScreen("contact_request_answers");
    std::vector<double> starts;
    for (const auto& answer : menu->arraySelections) {
        const auto title = ui->findByText(answer);
        ASSERT_NE(title, nullptr) << answer;
        // The bounds are converted out of the title's own parent, because frames relative to
        // different rows could agree while the drawn titles do not.
        starts.push_back(title->convertRectToView(title->bounds(), nullptr).x());
    }
    // The count is asserted first, since the lines below index the vector unchecked.
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[1], starts[0]) << "Decline under Accept";
    EXPECT_EQ(starts[2], starts[0]) << "Block under Accept";
}

TEST_F(ContactRequests, ARequestWithATimeShowsItsDateAndTime) {
    // open() is not used here: the requests it pushes show no time, so an event with a time is
    // saved in the hub directly.
    start(json::array({{{"name", "bob"}}}));
    // 2023-11-14 22:13:20 UTC: the 14th or 15th, in 2023, in any time zone.
    hub()->saveNotification(ContactRequestNotificationEvent::initWithName("hal", 1700000000));
    screen = show(std::make_shared<ContactRequestsViewController>());
    ASSERT_EQ(listed(), (std::vector<std::string>{"hal"}));
    auto row = std::dynamic_pointer_cast<ContactTableViewCell>(screen->tableContactRequests()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(row, nullptr);
    const std::string detail = row->labelDetailText->text;
    EXPECT_NE(detail.find("2023"), std::string::npos) << detail;
    // The date takes the place of the fixed request label; the two are not shown together.
    EXPECT_EQ(detail.find(SystemHelper::localize("label_requesting_authorization")), std::string::npos) << detail;
}

TEST_F(ContactRequests, BlockAllSendsOneCommandForEveryNameAndCloses) {
    open({"erin", "finn"});
    ASSERT_TRUE(ui->tapText(SystemHelper::localize("button_block_all")));
    ui->advance(0.5);
    EXPECT_EQ(closer->closed, 1);
    EXPECT_FALSE(pending("erin"));
    EXPECT_FALSE(pending("finn"));
    // The wait for two edits and the exact key lists below together mean two bodies with one key
    // apiece: one declines both names, the other blocks both.
    ASSERT_TRUE(waitFor([&] { return answers().size() >= 2; })) << testing::PrintToString(answers());
    EXPECT_EQ(answersNaming("erin"), (std::vector<std::string>{"decline", "ignore_list"}));
    EXPECT_EQ(answersNaming("finn"), (std::vector<std::string>{"decline", "ignore_list"}));
    for (const auto& edit : answers())
        for (const auto& [key, names] : edit.items()) EXPECT_EQ(names, json::array({"erin", "finn"})) << key << ": one for all";
}

TEST_F(ContactRequests, WhileNotSignedInTheRowsOpenNoMenuAndTheButtonsDoNothing) {
    open({"erin", "finn"});
    // Between two sign-ins: the hub keeps its notifications (a sign-out would drop them).
    hub()->setSignedIn(false);
    // Taken after the sign-in state changes, so the comparison below covers just what the taps
    // send.
    const auto before = answers().size();
    ASSERT_TRUE(ui->tap(screen->tableContactRequests()->cellForRowAtIndexPath({0, 0})));
    ui->advance(0.5);
    EXPECT_EQ(top(), screen) << "no menu";
    ASSERT_TRUE(ui->tapText(SystemHelper::localize("button_block_all")));
    ASSERT_TRUE(ui->tapText(SystemHelper::localize("button_decline_all")));
    // A command sent by mistake would need time to arrive, so the clock moves on before the count
    // is compared.
    ui->advance(1.0);
    EXPECT_EQ(closer->closed, 0);
    EXPECT_EQ(answers().size(), before);
    EXPECT_TRUE(pending("erin") && pending("finn")) << "nothing forgotten";
    EXPECT_EQ(top(), screen);

    // A list built now is empty.
    screen->getRequests();
    // The hub still holds both requests, so the empty list comes from the sign-in state and not
    // from lost notifications.
    EXPECT_TRUE(listed().empty());
}

TEST_F(ContactRequests, TheMenuFindsARequestIgnoringCaseTheProfileButtonDoesNot) {
    open({"erin", "finn"});
    screen->showStatusSelection(0);
    ui->advance(0.5);
    auto menu = std::dynamic_pointer_cast<SelectionViewController>(top());
    ASSERT_NE(menu, nullptr);
    // The test changes the key and calls the delegate method itself, as the menu would with a
    // choice, to reach the look-up with a name in another case.
    menu->key = "ERIN";
    screen->selectionViewController(*menu, ContactRequestsViewController::kDecline);
    ui->advance(0.5);
    EXPECT_EQ(listed(), (std::vector<std::string>{"finn"})) << "ERIN answered erin";
    EXPECT_EQ(top(), screen);

    // This cell is not in the screen's table, so the name it carries is all that can lead to a
    // request.
    auto stranger = kit::ui::NibRegistry::load<ContactTableViewCell>(ContactTableViewCell::kNibName);
    ASSERT_NE(stranger, nullptr);
    stranger->setContactName("FINN");
    screen->contactCellProfilePressed(*stranger);
    ui->advance(0.5);
    EXPECT_EQ(top(), screen) << "no profile for another case";
    stranger->setContactName("finn");
    screen->contactCellProfilePressed(*stranger);
    ui->advance(0.5);
    auto profile = std::dynamic_pointer_cast<UserProfileViewController>(top());
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->slideMenuButtonHidden);
    EXPECT_FALSE(profile->fromTalkScreen);

    // The profile answered the last request itself: the screen closes.
    hub()->forgetNotification(screen->arrayContactRequests().front());
    // erin was answered above, so finn's was the last request. With it gone from the hub before
    // this call, the callback ends in a close.
    screen->userProfileViewController(*profile, nullptr, 5, json());
    ui->advance(0.5);
    EXPECT_EQ(closer->closed, 1);
}

TEST_F(ContactRequests, TheFirstBuildAsksForEveryProfileAndARowLaterForFifty) {
    std::vector<std::string> askers;
    // The zero padding (r00 to r59) makes order by name and order of arrival the same, so the
    // names expected at the ends of the batch do not depend on which one the list uses.
    for (int i = 0; i < 60; ++i) askers.push_back(fmt::format("r{:02d}", i));
    start(json::array({{{"name", "bob"}}}));
    for (const auto& name : askers) request(name);
    auto metadata = [&] {
        std::vector<json> found;
        // The object check comes first because value() throws on JSON that is not an object.
        for (const auto& asked : ui->network()->profileServer().requests())
            if (asked.body.is_object() && asked.body.value("command", "") == "get_metadata") found.push_back(asked.body);
        return found;
    };
    // Cleared before both measurements, so that profiles asked for earlier do not make the next
    // batch smaller.
    Tovik::getProfileList()->clearRequestedProfiles();
    // The number of bodies so far is also the index of the next one, so metadata()[before] is the
    // first request sent after this point.
    const auto before = metadata().size();
    screen = show(std::make_shared<ContactRequestsViewController>());
    ASSERT_EQ(listed().size(), 60u);
    ASSERT_TRUE(waitFor([&] { return metadata().size() > before; }));
    EXPECT_EQ(metadata()[before]["users"].size(), 60u) << "all at once";

    Tovik::getProfileList()->clearRequestedProfiles();
    const auto second = metadata().size();
    // From row 5 there are 55 names left, so the batch of 50 is cut by its limit and not by the
    // end of the list. It runs from row 5 to row 5 + 50 - 1 = 54.
    screen->requestMoreProfiles(5);
    ASSERT_TRUE(waitFor([&] { return metadata().size() > second; }));
    const auto batch = metadata()[second]["users"];
    ASSERT_EQ(batch.size(), 50u);
    EXPECT_EQ(batch.front(), "r05");
    EXPECT_EQ(batch.back(), "r54");
}

}  // namespace
}  // namespace tovik::test
