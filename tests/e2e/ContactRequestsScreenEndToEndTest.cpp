// A contact request answered in the requests screen: erin, a client program of
// her own, adds zed, who is signed in here with the screens on the network in
// this process; zed accepts in the requests screen and from then on each has the
// other as a contact and hears the other's presence.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "drivers/ControlledProgram.h"
#include "kit/bundle/Bundle.h"
#include "testnet/ResourcesFolder.h"
#include "ui/common/SelectionViewController.h"
#include "ui/contacts/ContactRequestsViewController.h"
#include "ui/contacts/ContactsScreenFixture.h"

namespace tovik::test {
namespace {

using json = nlohmann::json;

class RequestsScreenEndToEnd : public ContactsScreenFixture {
protected:
    // The network of this process as a resources folder a client program finds it by.
    std::string networkResources() {
        std::string error;
        const auto folder = dataFolder() / "network-resources";
        EXPECT_TRUE(testnet::ResourcesFolder::write(kit::Bundle::resourcesFolder(), folder,
                                                    ui->network()->deployment(), &error))
            << error;
        return folder.string();
    }
    bool told(const std::string& to, const std::string& about) const {
        const auto pushes = ui->network()->records()["presence"];
        return std::find(pushes.begin(), pushes.end(), json{{"to", to}, {"about", about}}) != pushes.end();
    }
};

TEST_F(RequestsScreenEndToEnd, AcceptingARequestMakesTheRequesterAContactOnBothSides) {
    start(json::array({{{"name", "bob"}}}));
    ClientProgram erin("erin", networkResources(), {});
    ASSERT_EQ(erin.registerAndSignIn("erin"), "");
    ASSERT_TRUE(ok(erin.send({{"op", "add"}, {"username", "zed"}}))) << erin.log();
    ASSERT_TRUE(waitFor([] { return Tovik::getContactRequestCount() == 1; })) << erin.log();
    ASSERT_EQ(user("erin"), nullptr) << "a request, no contact yet";

    stack = SafeNavigationController::initWithRootViewController(std::make_shared<kit::ui::ViewController>());
    ui->setRootViewController(stack);
    auto screen = std::make_shared<ContactRequestsViewController>();
    stack->pushViewController(screen, false);
    ui->advance(0.5);
    ASSERT_EQ(screen->arrayContactRequests().size(), 1u);
    ASSERT_EQ(screen->arrayContactRequests().front()->contactName(), "erin");
    screen->showStatusSelection(0);
    ui->advance(0.5);
    auto menu = std::dynamic_pointer_cast<SelectionViewController>(top());
    ASSERT_NE(menu, nullptr);
    screen->selectionViewController(*menu, ContactRequestsViewController::kAccept);

    ASSERT_TRUE(waitFor([&] { return user("erin") && user("erin")->authorized() && user("erin")->status() != 0; }))
        << "zed has erin, present";
    ASSERT_TRUE(waitFor([&] { return told("erin", "zed"); })) << ui->network()->records()["presence"].dump();
    EXPECT_TRUE(told("zed", "erin"));
    EXPECT_TRUE(ok(erin.send({{"op", "quit"}})));
    EXPECT_EQ(erin.finish(), 0) << erin.log();
}

}  // namespace
}  // namespace tovik::test
