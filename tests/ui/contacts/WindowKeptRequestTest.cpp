// A contact request kept across the menu's Status Offline, then Available, as a
// person goes through them in the client's window: frank, a client program of his
// own, asks ann to be her contact; her Contacts list shows his row; Offline signs
// her out (her client keeps no request then), Available signs her in again, and
// his row shows again, as the network tells a request that waits again at each
// sign-in of the one it asks.
#include <string>
#include <vector>

#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "ui/contacts/ContactsViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

using WindowKeptRequestTest = WindowProgramFixture;

TEST_F(WindowKeptRequestTest, FranksRequestShowsAgainAfterStatusOfflineThenAvailable) {
    // He signs in before the window moves its clock on, so that his proofs fall
    // within the login server's time window.
    step("frank signs in");
    test::ClientProgram frank("frank", (test::dataFolder() / "testnet-resources").string(), std::vector<std::string>{});
    ASSERT_EQ(frank.registerAndSignIn("frank"), "");
    step("ann signs in");
    const auto deck = signInToTheContacts("ann", R"({"clts":1,"contact_list":[]})");
    ASSERT_TRUE(deck);
    waitForPointer({160, 10});

    step("frank asks ann");
    ASSERT_TRUE(whilePumping([&] { return test::ok(frank.send({{"op", "add"}, {"username", "ann"}})); }))
        << frank.log();
    const std::string asking = SystemHelper::localize("label_requesting_authorization");
    const auto rowShows = [&] {
        return Tovik::getVisibleScreen() == ContactsViewController::kScreenCode && centreOfText("frank") &&
               centreOfText(asking);
    };
    ASSERT_TRUE(pumpUntil(rowShows)) << ui_->tree();
    settle();
    ui_->saveScreen("window-kept-request-before");

    step("ann chooses Offline");
    chooseStatusInTheMenu(deck, "status_offline");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(pumpUntil([] {
        const auto& hub = Tovik::getClient();
        return !hub->signedIn() && !hub->signingIn() && !hub->signingOut();
    })) << ui_->tree();
    settle();
    ui_->saveScreen("window-kept-request-offline");

    step("ann chooses Available");
    chooseStatusInTheMenu(deck, "status_available");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(pumpUntil([] { return Tovik::getClient()->signedIn() && !Tovik::getClient()->signingIn(); }))
        << ui_->tree();
    EXPECT_TRUE(pumpUntil(rowShows)) << "frank's request is gone\n" << ui_->tree();
    settle();
    ui_->saveScreen("window-kept-request-after");

    EXPECT_TRUE(whilePumping([&] { return test::ok(frank.send({{"op", "quit"}})); }));
    EXPECT_EQ(whilePumping([&] { return frank.finish(); }), 0) << frank.log();
}

}  // namespace
}  // namespace tovik
