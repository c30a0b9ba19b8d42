/*
 * Sends requests to contacts whose locations are scripted peers and checks how replies, refusals
 * and silence from several locations add up to one outcome. A good reply or an authorize error
 * from one location ends the request, while an unreadable location merely drops out. The tests
 * keep success, finished and error apart, since a request can be finished with neither of the
 * other two. Where no reply will come, the test moves the clock past the deadline, after making
 * sure that the packet is out.
 */
#include "contacts/ContactList.h"
#include "contacts/Crosslink.h"
#include "foundation/Constants.h"
#include "kit/log/Log.h"
#include "requests/NetworkChannelUserInvite.h"
#include "requests/NetworkDialogueToContact.h"

#include "testnet/LoginServer.h"

#include "PeerNetwork.h"

namespace tovik {
namespace {

using testnet::ContactPeer;
using Behaviour = ContactPeer::Behaviour;

class ContactRequestsTest : public testing::PeerNetworkTest {
protected:
    // A plain request to every location of the user, body {"command":"ping"}.
    std::shared_ptr<NetworkDialogueToContact> ping(const std::shared_ptr<User>& user, bool ignoreReply = false) {
        auto request = std::make_shared<NetworkDialogueToContact>(client_, user);
        request->setIgnoreReply(ignoreReply);
        const std::string body = R"({"command":"ping"})";
        request->setPacketData(std::vector<uint8_t>(body.begin(), body.end()));
        // The contexts come from here; a request without any would finish on its first pass and
        // send nothing.
        request->addContextWithContact(user);
        return request;
    }
};

TEST_F(ContactRequestsTest, TheFirstGoodReplyOfAnyLocationCompletesAnInvitation) {
    auto silent = peer(Behaviour::ConfirmOnly);
    auto good = peer(Behaviour::Reply);
    auto user = userAt({silent, good}, 20);  // each location also through the pipe
    // The request is enciphered for the user's one key, so this must be the key of the location
    // whose answer is expected.
    user->setPublicKey(good->publicKey());
    auto invite = NetworkChannelUserInvite::create(client_, user, "news", "");
    ASSERT_TRUE(invite);

    ASSERT_TRUE(runToCompletion(invite));
    EXPECT_TRUE(invite->success());
    EXPECT_TRUE(invite->finished());
    EXPECT_FALSE(invite->error());
    ASSERT_TRUE(good->waitForRequests(1));
    const auto request = good->requests().front();
    EXPECT_TRUE(request.signedBySender);
    EXPECT_TRUE(request.enciphered);
    EXPECT_EQ(request.replyTo, client_->getReplyToAddress());
    // An empty password hash leaves no ph field in the body at all, and comparing the whole body
    // would show an empty one.
    EXPECT_EQ(request.body, nlohmann::json::parse(R"({"command":"channel_invite","name":"news"})"));
}

TEST_F(ContactRequestsTest, APasswordProtectedChannelsInvitationCarriesItsHash) {
    auto good = peer(Behaviour::Reply);
    auto invite = NetworkChannelUserInvite::create(client_, userAt({good}), "club", "0a1b2c");
    ASSERT_TRUE(runToCompletion(invite));
    EXPECT_TRUE(invite->success());
    ASSERT_TRUE(good->waitForRequests(1));
    EXPECT_EQ(good->requests().front().body,
              nlohmann::json::parse(R"({"command":"channel_invite","name":"club","ph":"0a1b2c"})"));
}

TEST_F(ContactRequestsTest, AnAuthorizeErrorFromOneLocationFailsTheRequest) {
    auto silent = peer(Behaviour::ConfirmOnly);
    auto refusing = peer(Behaviour::Authorize);
    auto request = ping(userAt({silent, refusing}));
    // The clock is not moved, so the refusal has to end the request by itself, without waiting out
    // the silent location.
    ASSERT_TRUE(runToCompletion(request));
    EXPECT_TRUE(request->error());
    EXPECT_EQ(request->errorString(), "authorize");
    EXPECT_FALSE(request->success());
}

TEST_F(ContactRequestsTest, AnErrorReplyIsSuccessOnlyForARequestThatIgnoresReplies) {
    for (bool ignoreReply : {false, true}) {
        auto busy = peer(Behaviour::Reply);
        busy->setReplyBody({{"error", "busy"}});
        auto request = ping(userAt({busy}), ignoreReply);
        ASSERT_TRUE(runToCompletion(request)) << ignoreReply;
        // The error text is kept in both runs and error() stays false in both, so a filled
        // errorString() does not tell failure from success.
        EXPECT_EQ(request->success(), ignoreReply);
        EXPECT_TRUE(request->finished()) << ignoreReply;
        EXPECT_FALSE(request->error()) << ignoreReply;
        EXPECT_EQ(request->errorString(), "busy");
    }
}

TEST_F(ContactRequestsTest, AnUnreadableLocationDropsOutAndTheNextOneAnswers) {
    auto unreadable = peer(Behaviour::NonJson);
    auto good = peer(Behaviour::Reply);
    kit::log::Capture capture;
    auto request = ping(userAt({unreadable, good}));
    ASSERT_TRUE(runToCompletion(request));
    EXPECT_TRUE(request->success());
    EXPECT_FALSE(request->error());

    // With no other location to fall back on, the request finishes without success. It also
    // secures the log check below, since no other location's answer can end it before the
    // unreadable one is looked at.
    auto alone = ping(userAt({unreadable}));
    ASSERT_TRUE(runToCompletion(alone));
    EXPECT_FALSE(alone->success());
    EXPECT_TRUE(alone->finished());
    EXPECT_TRUE(capture.contains("Invalid response content type from"));
}

TEST_F(ContactRequestsTest, IgnoringRepliesSucceedsAtTheConfirmedSendAndEndsAtTheDeadline) {
    auto quiet = peer(Behaviour::ConfirmOnly);
    auto request = ping(userAt({quiet}), true);
    auto completed = start(request);
    // Waiting for success, which comes with the confirmed send, fixes the start of the 15-second
    // deadline before the clock moves.
    ASSERT_TRUE(test::eventually([&] { return request->success(); }));
    // 14 seconds is short of the deadline and 14 + 3 = 17 is past it, so the request must stay
    // open after the first step and end after the second.
    advance(14);
    EXPECT_FALSE(completed->load());
    advance(3);
    ASSERT_TRUE(completes(completed));
    EXPECT_TRUE(request->success());
    EXPECT_TRUE(request->finished());
}

TEST_F(ContactRequestsTest, IgnoringRepliesWithoutAConfirmedSendIsNoSuccess) {
    auto unreachable = peer(Behaviour::Nothing);
    auto request = ping(userAt({unreachable}), true);
    auto completed = start(request);
    // The packet arrives but is not confirmed, so nothing but time can end the request.
    ASSERT_TRUE(unreachable->waitForRequests(1));
    advance(20);
    ASSERT_TRUE(completes(completed));
    EXPECT_FALSE(request->success());
    EXPECT_FALSE(request->error());
}

TEST_F(ContactRequestsTest, WithoutTheContactsKeyAnEncipheredRequestSendsNothing) {
    auto good = peer(Behaviour::Reply);
    // Two locations that would both reply show that the missing key stops the request as a whole
    // and not just one address.
    auto user = userAt({good, peer(Behaviour::Reply)});
    user->setPublicKey(nullptr);
    kit::log::Capture capture;
    auto invite = NetworkChannelUserInvite::create(client_, user, "news", "");
    ASSERT_TRUE(runToCompletion(invite));
    EXPECT_FALSE(invite->success());
    EXPECT_TRUE(invite->finished());
    EXPECT_TRUE(supernode_.requests().empty());
    EXPECT_TRUE(good->requests().empty());
    EXPECT_TRUE(capture.contains("no public key"));
}

TEST_F(ContactRequestsTest, ForTheSupernodeTheBlockKeyIsWrappedWithTheKeyOfTheSupernodeAtTheAddress) {
    testnet::LoginServer login;
    ASSERT_TRUE(login.start());
    // The setter is static, so the address holds for the whole program and not just for this
    // client. The server is a local object and has to stay up for both runs below.
    Constants::setLoginServer(std::make_shared<NetworkAddress>(login.address()));
    auto relay = peer(Behaviour::Reply);  // plays the supernode at 127.0.0.1
    // The run with the unknown key has to come first, since the server keeps the key once it is
    // set. Both runs use the same client, so a lookup that found nothing must not be remembered as
    // the answer.
    for (bool keyKnown : {false, true}) {
        if (keyKnown) login.setIpKey("127.0.0.1", relay->publicKey()->serialize().value_or(""));
        auto user = userAt({relay});
        // With the user's own key gone, success can come only from the key looked up by address.
        user->setPublicKey(nullptr);
        auto request = ping(user);
        request->setEncrypt(true);
        request->setEncodeForSupernode(true);
        ASSERT_TRUE(runToCompletion(request)) << keyKnown;
        EXPECT_EQ(request->success(), keyKnown);
        // The relay is shared by both runs, so its count goes from 0 to 1.
        EXPECT_EQ(relay->requests().size(), keyKnown ? 1u : 0u);
    }
    ASSERT_TRUE(relay->waitForRequests(1));
    EXPECT_TRUE(relay->requests().front().enciphered);
    EXPECT_EQ(relay->requests().front().body, nlohmann::json::parse(R"({"command":"ping"})"));
}

TEST_F(ContactRequestsTest, NoInvitationIsMadeWithoutAContact) {
    kit::log::Capture capture;
    // The factory returns null in place of a request, so callers have to test the result before
    // they run it.
    EXPECT_EQ(NetworkChannelUserInvite::create(client_, nullptr, "news", ""), nullptr);
    EXPECT_TRUE(capture.contains("[NDCAA] missing contact!"));
}

TEST(ContactCrosslinkData, OnlyAChannelWithAnIncomingCrosslinkGetsTheCompanyData) {
    auto client = std::make_shared<TovikClient>();
    client->setNetwork("acme");
    auto user = User::initWithName("bob");
    auto open = Channel::initWithName("open");
    auto linked = Channel::initWithName("linked");
    linked->setIncomingCrosslink(Crosslink::create("x1", std::nullopt, std::nullopt));
    // Two conditions must hold together: the contact is a channel, and it has an incoming
    // crosslink. The company name added is the client's network, here acme.
    struct Case {
        std::shared_ptr<Contact> contact;
        nlohmann::json expected;
    } cases[] = {
        {user, {{"command", "alert"}}},
        {open, {{"command", "alert"}}},
        {linked, {{"command", "alert"}, {"company_name", "acme"}}},
    };
    for (const auto& c : cases) {
        // The request is built but not run: addCrosslinkData changes the given body in place, so
        // the case needs no peers.
        NetworkDialogueToContact request(client, c.contact);
        nlohmann::json body{{"command", "alert"}};
        request.addCrosslinkData(body);
        EXPECT_EQ(body, c.expected) << c.contact->toString();
    }
}

}  // namespace
}  // namespace tovik
