// A contact request from a second client answered on the requester's profile: erin,
// a client program of her own, asks ann, signed in here with the screens on the
// network in this process; ann accepts, declines, or declines and blocks on erin's
// profile.
#include "ui/profile/UserProfileFixture.h"

#include "drivers/ControlledProgram.h"
#include "hub/events/NotificationEvents.h"
#include "kit/bundle/Bundle.h"
#include "testnet/ResourcesFolder.h"

namespace tovik {
namespace {

using UserProfileContactRequest = UserProfileFixture;

// The contact request of that user waiting for the signed-in one; nullptr for none.
std::shared_ptr<ContactRequestNotificationEvent> requestFrom(const std::string& name) {
    // The cast gives null for a notification of another type, so such an event is passed over
    // before its name is read.
    for (const auto& pending : Tovik::getClient()->getNotifications()) {
        auto request = std::dynamic_pointer_cast<ContactRequestNotificationEvent>(pending);
        if (request && request->contactName() == name) return request;
    }
    return nullptr;
}

// A new requester for each case keeps the contact or block left by one answer out of the next: the
// names run erin0, erin1, erin2.
TEST_F(UserProfileContactRequest, FromAnotherClientIsAcceptedDeclinedOrDeclinedWithBlock) {
    // The row is the action tapped and the result is what the opener must record. The last two
    // fields are the state the contact list must reach for the requester.
    struct Case {
        const char* name;
        int row;
        int result;
        bool contact;
        bool ignored;
    };
    const Case cases[] = {
        {"accepted", UserProfileRowAccept, UserProfileResultAdded, true, false},
        {"declined", UserProfileRowDecline, UserProfileResultDone, false, false},
        {"declined with block", UserProfileRowDeclineAndBlock, UserProfileResultDone, false, true},
    };
    std::string error;
    const auto resources = test::dataFolder() / "network-resources";
    // Written once, before the first requester starts, because each of them is given this folder.
    // It carries the deployment of the network in this process.
    ASSERT_TRUE(testnet::ResourcesFolder::write(kit::Bundle::resourcesFolder(), resources, ui.network()->deployment(),
                                                &error))
        << error;
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The index goes up here, so the first case already sees 1 further down, where the screen
        // is saved once.
        const std::string name = "erin" + std::to_string(index++);
        test::ClientProgram erin(name, resources.string(), {});
        ASSERT_EQ(erin.registerAndSignIn(name), "");
        ASSERT_TRUE(test::ok(erin.send({{"op", "add"}, {"username", "ann"}}))) << erin.log();
        std::shared_ptr<ContactRequestNotificationEvent> request;
        // The signed-in client lives in this process, so the wait has to pump it between looks; a
        // plain sleep would leave the request unseen.
        ASSERT_TRUE(test::eventually([&] {
            ui.pump();
            request = requestFrom(name);
            return request != nullptr;
        })) << erin.log();
        // Drops the screen and results of the case before, since the check after the tap expects
        // exactly one result.
        navigation->popToRootViewControllerAnimated(false);
        opener->results.clear();
        show(UserProfileViewController::initWithContactRequest(request));
        EXPECT_EQ(actionRows(),
                  (std::vector<int>{UserProfileRowAccept, UserProfileRowDecline, UserProfileRowDeclineAndBlock}));
        EXPECT_EQ(screen->titleForHeaderInSection(*screen->tableActions, 0), L("replyto_contact_request"));
        EXPECT_TRUE(screen->navigationItem()->rightBarButtonItems().empty());
        EXPECT_TRUE(screen->buttonSms->hidden && screen->buttonCall->hidden);
        if (index == 1) ui.saveScreen("user-profile-contact-request");
        ASSERT_TRUE(tapAction(c.row));
        EXPECT_EQ(opener->results, std::vector<int>{c.result});
        // The lists may change some time after the tap, so both conditions are polled together. A
        // declined request expects neither a contact nor a block.
        EXPECT_TRUE(test::eventually([&] {
            ui.pump();
            const auto user = Tovik::getContactList()->getUser(name);
            return (user != nullptr) == c.contact && Tovik::getContactList()->isIgnored(name) == c.ignored;
        }));
        EXPECT_EQ(requestFrom(name), nullptr) << "the request is forgotten";
        EXPECT_TRUE(test::ok(erin.send({{"op", "quit"}})));
        EXPECT_EQ(erin.finish(), 0) << erin.log();
    }
}

}  // namespace
}  // namespace tovik
