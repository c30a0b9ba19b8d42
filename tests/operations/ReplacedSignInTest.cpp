// Status updates under the account's own name (its echo, or another sign-in
// that replaces this one) and from users outside the list (invite codes and
// contact requests).
#include "PushedUpdatesFixture.h"

#include "contacts/ContactInvitation.h"
#include "contacts/User.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/NotificationEvents.h"
#include "kit/log/Log.h"

namespace tovik::test {
namespace {

using ReplacedSignIn = PushedUpdatesTest;

// The rows share one hub and one login server. The row that kicks has to stay last, since it signs
// the hub out and the others expect it signed in.
TEST_F(ReplacedSignIn, AnotherSignInKicksOnlyWithTheKeyTheLoginServerHolds) {
    struct Case {
        const char* what;
        const char* status;
        bool signedByOwnKey;
        // True stores otherPair_ at the server, false supernodePair_, and none leaves the account
        // without a key. In the echo row the push is signed with ownPair_ although the server
        // holds otherPair_, so it is the hub's own key that identifies the echo.
        std::optional<bool> serverHoldsSigner;  // none: the server knows no key
        const char* line;
        bool kicked;
    };
    const std::vector<Case> cases = {
        {"no key at the server", "online", false, std::nullopt, "[QC] [-> onStatusMessage: Kick - Key is nil ", false},
        {"the own echo", "online", true, true, "[QC] [-> onStatusMessage: Kick - Status message from ourselves", false},
        {"a wrong key", "busy", false, false, "[QC] [-> onStatusMessage: Invalid key for Kick by [ann]", false},
        {"another sign-in", "online", false, true, "[QC] Kicked by [ann]", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.serverHoldsSigner) login_.setUserKey("ann", keyText(*c.serverHoldsSigner ? *otherPair_ : *supernodePair_));
        // A fresh capture for each row, made before the push, so that neither an older line
        // matches nor an early one is missed.
        kit::log::Capture capture;
        push(c.signedByOwnKey ? ownPair_.get() : otherPair_.get(), "ann", Pushes::userStatus("ann", c.status));
        EXPECT_TRUE(eventually([&] { return capture.contains(c.line); }));
        // The fetch ran on the command thread; a kick follows it there.
        onCommandThread([] {});
        if (c.kicked) {
            // The sign-out may still be under way when the log line appears, so it is waited for.
            EXPECT_TRUE(eventually([&] { return !hub_->signedIn(); }));
        } else {
            EXPECT_TRUE(hub_->signedIn());
        }
    }
    EXPECT_EQ(hub_->lastErrorCode(), CLIENT_ERROR_KICKED);
}

TEST_F(ReplacedSignIn, AnOfflineUpdateUnderTheOwnNameIsIgnored) {
    // The same signer and server key as in the row that kicks, so the "offline" status alone makes
    // the difference.
    login_.setUserKey("ann", keyText(*otherPair_));
    kit::log::Capture capture;
    push(otherPair_.get(), "ann", Pushes::userStatus("ann", "offline"));
    // Lets a key fetch, had one been queued, run before the log is checked.
    onCommandThread([] {});
    // The word occurs in each of the four lines of the test above, so any of those outcomes would
    // be noticed.
    EXPECT_FALSE(capture.contains("Kick"));
    EXPECT_TRUE(hub_->signedIn());
}

using ContactRequests = PushedUpdatesTest;

TEST_F(ContactRequests, AnUnlistedUserBecomesARequestWithTimeAndPlace) {
    struct Case {
        const char* user;
        json more;
        double time;
        float latitude, longitude;
    };
    // Coordinates count only as an array of exactly two numbers: three numbers, a string, or "12"
    // beside 45 give 0 and 0, without taking over the valid half. The time is read independently,
    // so xia keeps her 7, and a missing "ts" gives 0.
    const std::vector<Case> cases = {
        {"zed", {{"ts", 1700000000.5}, {"coordinates", {12.5, 45.25}}}, 1700000000.5, 12.5f, 45.25f},
        {"yan", {{"coordinates", {1, 2, 3}}}, 0, 0, 0},
        {"xia", {{"ts", 7}, {"coordinates", "12,45"}}, 7, 0, 0},
        {"wes", {{"coordinates", {"12", 45}}}, 0, 0, 0},
    };
    // All four are pushed before the first lookup, so the requests also have to stand side by side
    // without replacing one another.
    for (const auto& c : cases) fromSupernode(Pushes::userStatus(c.user, "online", c.more));
    const auto stored = hub_->getNotifications();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        const auto it = std::find_if(stored.begin(), stored.end(), [&](const auto& notification) {
            return notification->toString() == c.user;
        });
        ASSERT_NE(it, stored.end());
        const auto request = std::dynamic_pointer_cast<ContactRequestNotificationEvent>(*it);
        ASSERT_NE(request, nullptr);
        // Compared as a double: a float has too few digits to hold 1700000000.5.
        EXPECT_DOUBLE_EQ(request->time(), c.time);
        EXPECT_FLOAT_EQ(request->latitude(), c.latitude);
        EXPECT_FLOAT_EQ(request->longitude(), c.longitude);
        // A request alone does not put the user in the list.
        EXPECT_EQ(list_->getUser(c.user), nullptr);
    }
}

TEST_F(ContactRequests, AnIgnoredUserIsDroppedAndACodeOfOursAddsTheUserAtOnce) {
    list_->addIgnore("vic");
    fromSupernode(Pushes::userStatus("vic", "online"));
    // Registers "K1" as a code this account gave out; zed brings it back in the next push, which
    // uses it up.
    list_->addOutgoingContactInvite(ContactInvitation::initWithCode("K1", 1));
    fromSupernode(Pushes::userStatus("zed", "online", {{"invite", "K1"}}));
    // A code that matches nothing is an ordinary request.
    fromSupernode(Pushes::userStatus("yan", "online", {{"invite", "K2"}}));

    std::vector<std::string> requesters;
    for (const auto& notification : hub_->getNotifications()) requesters.push_back(notification->toString());
    // The exact list matters: vic is ignored and zed was added directly, so yan's is the one
    // request left.
    EXPECT_EQ(requesters, std::vector<std::string>{"yan"});
    EXPECT_EQ(list_->getOutgoingContactInvite("K1"), nullptr);
    // The user is added after the push has returned, so this waits for it.
    EXPECT_TRUE(eventually([&] { return list_->getUser("zed") != nullptr; }));
    EXPECT_TRUE(list_->getUser("zed")->authorized());
}

}  // namespace
}  // namespace tovik::test
