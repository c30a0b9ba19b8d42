// The contact requests screen signed in on the network: answering one request
// through its menu, all at once, leaving once, the look-ups by name and the batched
// profile requests.
#include <fmt/format.h>

#include "ContactsScreenFixture.h"
#include "contacts/ProfileList.h"
#include "foundation/SystemHelper.h"
#include "kit/ui/NibRegistry.h"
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
    void contactRequestsViewController(ContactRequestsViewController& screen) override {
        ++closed;
        if (auto stack = screen.navigationController()) stack->popViewControllerAnimated(true);
    }
    int closed = 0;
};

class ContactRequests : public ContactsScreenFixture {
protected:
    void open(const std::vector<std::string>& askers) {
        start(json::array({{{"name", "bob"}}}));
        for (const auto& name : askers) request(name);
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
    static bool pending(const std::string& name) {
        for (const auto& notification : hub()->getNotifications()) {
            auto request = std::dynamic_pointer_cast<ContactRequestNotificationEvent>(notification);
            if (request && request->contactName() == name) return true;
        }
        return false;
    }
    // The menu for the row, answered with the choice as a tap on it would.
    void answer(std::size_t row, int choice) {
        screen->showStatusSelection(row);
        ui->advance(0.5);
        auto menu = std::dynamic_pointer_cast<SelectionViewController>(top());
        ASSERT_NE(menu, nullptr) << "the menu is on top";
        ASSERT_EQ(menu->key, listed()[row]);
        screen->selectionViewController(*menu, choice);
        ui->advance(0.5);
    }
    // The contact commands the supernode received that name the user.
    std::vector<std::string> commandsNaming(const std::string& name) const {
        std::vector<std::string> found;
        for (const auto& request : ui->network()->supernode().requests()) {
            const auto body = json::parse(request.body, nullptr, false);
            if (!body.is_object() || !body.contains("command")) continue;
            const auto names = body.value("name", json());
            const bool names_ = names == name || (names.is_array() && std::find(names.begin(), names.end(), name) != names.end());
            if (names_) found.push_back(body["command"].get<std::string>());
        }
        return found;
    }

    std::shared_ptr<ContactRequestsViewController> screen;
    std::shared_ptr<Closer> closer = std::make_shared<Closer>();
};

TEST_F(ContactRequests, EachAnswerReachesTheNetworkAndTheLastClosesTheScreen) {
    open({"erin", "finn", "gus"});
    ASSERT_EQ(listed(), (std::vector<std::string>{"erin", "finn", "gus"}));
    ui->saveScreen("contact_requests");
    EXPECT_EQ(screen->tableContactRequests()->numberOfRowsInSection(0), 3);
    auto row = std::dynamic_pointer_cast<ContactTableViewCell>(screen->tableContactRequests()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->labelTitleText->text, "erin");
    EXPECT_EQ(row->labelDetailText->text, SystemHelper::localize("label_requesting_authorization")) << "no time";

    answer(0, ContactRequestsViewController::kAccept);
    EXPECT_FALSE(pending("erin")) << "forgotten";
    EXPECT_EQ(listed(), (std::vector<std::string>{"finn", "gus"}));
    EXPECT_EQ(top(), screen) << "the menu went, the screen stays";
    EXPECT_EQ(closer->closed, 0);
    ASSERT_TRUE(waitFor([&] { return user("erin") != nullptr; })) << "erin is a contact";

    answer(0, ContactRequestsViewController::kDecline);
    EXPECT_FALSE(pending("finn"));
    ASSERT_TRUE(waitFor([&] { return !commandsNaming("finn").empty(); }));
    EXPECT_EQ(commandsNaming("finn"), (std::vector<std::string>{"decline_contact"}));

    answer(0, ContactRequestsViewController::kBlock);
    EXPECT_FALSE(pending("gus"));
    ASSERT_TRUE(waitFor([&] { return !commandsNaming("gus").empty(); }));
    EXPECT_EQ(commandsNaming("gus"), (std::vector<std::string>{"block_contact"}));
    EXPECT_EQ(closer->closed, 1) << "the last answer closes through the delegate";
    EXPECT_TRUE(screen->returningToDelegate());
    screen->onBackPressed();
    screen->closeWindow();
    EXPECT_EQ(closer->closed, 1) << "once";
}

TEST_F(ContactRequests, BlockAllSendsOneCommandForEveryNameAndCloses) {
    open({"erin", "finn"});
    screen->onButtonBlockAll();
    EXPECT_EQ(closer->closed, 1);
    EXPECT_FALSE(pending("erin"));
    EXPECT_FALSE(pending("finn"));
    ASSERT_TRUE(waitFor([&] { return !commandsNaming("erin").empty(); }));
    EXPECT_EQ(commandsNaming("erin"), (std::vector<std::string>{"block_contact"}));
    EXPECT_EQ(commandsNaming("finn"), (std::vector<std::string>{"block_contact"})) << "the same one command";
    std::size_t both = 0;
    for (const auto& request : ui->network()->supernode().requests()) {
        const auto body = json::parse(request.body, nullptr, false);
        if (body.is_object() && body.value("name", json()) == json::array({"erin", "finn"})) ++both;
    }
    EXPECT_EQ(both, 1u);
}

TEST_F(ContactRequests, TheMenuFindsARequestIgnoringCaseTheProfileButtonDoesNot) {
    open({"erin", "finn"});
    screen->showStatusSelection(0);
    ui->advance(0.5);
    auto menu = std::dynamic_pointer_cast<SelectionViewController>(top());
    ASSERT_NE(menu, nullptr);
    menu->key = "ERIN";
    screen->selectionViewController(*menu, ContactRequestsViewController::kDecline);
    ui->advance(0.5);
    EXPECT_EQ(listed(), (std::vector<std::string>{"finn"})) << "ERIN answered erin";
    EXPECT_EQ(top(), screen);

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
    screen->userProfileViewController(*profile, nullptr, 5, json());
    ui->advance(0.5);
    EXPECT_EQ(closer->closed, 1);
}

TEST_F(ContactRequests, TheFirstBuildAsksForEveryProfileAndARowLaterForFifty) {
    std::vector<std::string> askers;
    for (int i = 0; i < 60; ++i) askers.push_back(fmt::format("r{:02d}", i));
    start(json::array({{{"name", "bob"}}}));
    for (const auto& name : askers) request(name);
    auto metadata = [&] {
        std::vector<json> found;
        for (const auto& asked : ui->network()->profileServer().requests())
            if (asked.body.is_object() && asked.body.value("command", "") == "get_metadata") found.push_back(asked.body);
        return found;
    };
    Tovik::getProfileList()->clearRequestedProfiles();
    const auto before = metadata().size();
    screen = show(std::make_shared<ContactRequestsViewController>());
    ASSERT_EQ(listed().size(), 60u);
    ASSERT_TRUE(waitFor([&] { return metadata().size() > before; }));
    EXPECT_EQ(metadata()[before]["users"].size(), 60u) << "all at once";

    Tovik::getProfileList()->clearRequestedProfiles();
    const auto second = metadata().size();
    screen->requestMoreProfiles(5);
    ASSERT_TRUE(waitFor([&] { return metadata().size() > second; }));
    const auto batch = metadata()[second]["users"];
    ASSERT_EQ(batch.size(), 50u);
    EXPECT_EQ(batch.front(), "r05");
    EXPECT_EQ(batch.back(), "r54");
}

}  // namespace
}  // namespace tovik::test
