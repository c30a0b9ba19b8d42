// Contact requests from two people, as a person meets them in the client's window:
// frank and george, each a client program of his own, ask ann to be her contact; her
// Contacts list gathers them in one summary row at its top, which a click opens as
// the list of the requests. Each screen is saved, and so checked for what a person
// cannot read on it (the summary row's status icon among the rest).
#include <memory>
#include <string>
#include <vector>

#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "ui/contacts/ContactRequestsViewController.h"
#include "ui/contacts/ContactsViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

using WindowContactRequestsTest = WindowProgramFixture;

TEST_F(WindowContactRequestsTest, TwoRequestsShowAsASummaryRowThatAClickOpens) {
    // They sign in before the window moves its clock on, so that their proofs fall
    // within the login server's time window.
    std::vector<std::unique_ptr<test::ClientProgram>> askers;
    for (const char* name : {"frank", "george"}) {
        step(std::string(name) + " signs in");
        askers.push_back(std::make_unique<test::ClientProgram>(
            name, (test::dataFolder() / "testnet-resources").string(), std::vector<std::string>{}));
        ASSERT_EQ(askers.back()->registerAndSignIn(name), "");
    }
    step("ann signs in");
    const auto deck = signInToTheContacts("ann", R"({"clts":1,"contact_list":[]})");
    ASSERT_TRUE(deck);
    waitForPointer({160, 10});

    step("frank and george ask ann");
    for (const auto& asker : askers)
        ASSERT_TRUE(whilePumping([&] { return test::ok(asker->send({{"op", "add"}, {"username", "ann"}})); }))
            << asker->log();
    const std::string summary = SystemHelper::localize("contact_requests_title");
    ASSERT_TRUE(pumpUntil([&] {
        return Tovik::getVisibleScreen() == ContactsViewController::kScreenCode && centreOfText(summary) &&
               centreOfText(SystemHelper::localize("label_tap_to_view"));
    })) << ui_->tree();
    settle();
    ui_->saveScreen("window-contact-requests-summary");

    step("ann clicks the summary row");
    const auto stack = deck->rootViewController();
    ASSERT_TRUE(stack);
    const auto requests = clickTextFor<ContactRequestsViewController>(*stack, summary);
    ASSERT_TRUE(requests) << ui_->tree();
    EXPECT_TRUE(pumpUntil([&] {
        return Tovik::getVisibleScreen() == ContactRequestsViewController::kScreenCode && centreOfText("frank") &&
               centreOfText("george");
    })) << ui_->tree();
    settle();
    ui_->saveScreen("window-contact-requests-list");

    for (const auto& asker : askers) {
        EXPECT_TRUE(whilePumping([&] { return test::ok(asker->send({{"op", "quit"}})); }));
        EXPECT_EQ(whilePumping([&] { return asker->finish(); }), 0) << asker->log();
    }
}

}  // namespace
}  // namespace tovik
