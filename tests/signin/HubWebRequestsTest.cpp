/*
 * Runs the hub's web requests against two local servers, one for invitations and one over TLS for
 * reports. The servers start first, their addresses are written into the deployment, and only then
 * is the hub made. Invitation calls return their result directly, and tests compare it and the
 * hits the server stored. A report that was accepted shows instead as an event, which reaches the
 * listener when the main run loop runs. The last test looks at queued commands through handlers of
 * its own.
 */
#include "contacts/Channel.h"
#include "contacts/ChannelInvitation.h"
#include "contacts/User.h"
#include "foundation/Constants.h"
#include "hub/Command.h"
#include "hub/TovikClient.h"
#include "kit/runloop/RunLoop.h"
#include "signin/AccountManager.h"
#include "testnet/WebServer.h"

#include "support/Eventually.h"
#include "support/Recorder.h"
#include "support/StoredAccount.h"
#include "support/TestDeployment.h"
#include "support/WebTls.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

// Leaves out EVENT_INFO, so that the number of recorded types counts only the events a test waits
// for.
class Types : public EventListener {
public:
    void onEvent(const std::shared_ptr<const Event>& event) override {
        if (event->type() != EVENT_INFO) types.add(event->type());
    }
    test::Recorder<int> types;
};

// The invitation site on a plain testnet web server and the report form on one
// over TLS with a test root, as the deployment names them.
class HubWebRequests : public ::testing::Test {
protected:
    void SetUp() override {
        // The site must be running before its authority is read for the deployment in the next
        // step.
        ASSERT_TRUE(site.start());
        ASSERT_TRUE(test::serveTrusted(secure, [&](nlohmann::json& deployment) {
            deployment["hosts"]["invitationServer"] = site.authority();
            deployment["hosts"]["mainWebDomain"] = secure.authority();
        }));
        // The account name holds a plus sign, which form encoding would turn into a space if it
        // were not escaped.
        test::activateStoredAccount(std::make_shared<AccountEntry>("ann+b@x", "secret", "", false));
        hub = std::make_shared<TovikClient>("device-1");
        hub->addListener(listener);
    }

    // Events come through the main run loop, so each poll runs it before counting. The outcome of
    // the wait is not checked here: if too few events arrive, the caller gets the shorter list and
    // its own comparison fails.
    std::vector<int> delivered(size_t count) {
        test::eventually([&] {
            kit::RunLoop::main()->runUntilIdle();
            return listener->types.values().size() >= count;
        });
        return listener->types.values();
    }

    testnet::WebServer site;
    testnet::WebServer secure;
    // Made once the deployment is in place: the hub reads it.
    std::shared_ptr<TovikClient> hub;
    std::shared_ptr<Types> listener = std::make_shared<Types>();
};

// Holds the characters that carry meaning in a path or a form: an unescaped "&" would start a new
// field, "/" a new path segment, "?" a query, and "+" would be read as a space.
const std::string kAwkward = "a+b & c@d e/f?g=h";

TEST_F(HubWebRequests, TheShortReportArrivesWholeAndOnlyAOneCountsAsSent) {
    hub->submitMiniReport("stack " + kAwkward, "error " + kAwkward);
    EXPECT_EQ(delivered(1), std::vector<int>{EVENT_REPORT_SENT});
    const auto hits = secure.pages().hits("/report/");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].params.find("username")->second, "ann+b@x");
    const std::string data = hits[0].params.find("data")->second;
    // rfind() with position 0 looks only at the start, so this is a prefix test: the stack comes
    // first, followed by the dashed line.
    EXPECT_EQ(data.rfind("stack " + kAwkward + "\n----------------------\n", 0), 0u);
    EXPECT_NE(data.find("[-------> Non-fatal exception <-----]\nerror " + kAwkward + "\n[---"), std::string::npos);
    EXPECT_EQ(hits[0].params.count("version"), 1u);
    EXPECT_EQ(hits[0].headers.at("User-Agent"), "Tovik/iOS");

    // The server still takes the report, so the hits rise to 2, but an answer other than "1" gives
    // no event. Missing stack and error texts do not stop the report from being sent.
    secure.pages().setReportAnswer("0");
    hub->submitMiniReport(std::nullopt, std::nullopt);
    EXPECT_EQ(secure.pages().hits("/report/").size(), 2u);
    // The request is synchronous: an event would be queued by now.
    kit::RunLoop::main()->runUntilIdle();
    EXPECT_EQ(listener->types.values().size(), 1u) << "no event for a refused report";
}

TEST_F(HubWebRequests, AnInvitationCodeComesForTheRecipientsAndChannels) {
    // Only the first channel has a password hash, so only its entry may have a "passhash" key.
    const auto code = hub->generateInvitation(
        {"bob@example.com", "+15550100"},
        {ChannelInvitation::initWithChannel("news", std::nullopt, std::string("hash1"), std::nullopt, 0),
         ChannelInvitation::initWithChannel("open", std::nullopt, std::nullopt, std::nullopt, 0)});
    EXPECT_EQ(code, "invite-1");
    auto body = nlohmann::json::parse(site.pages().hits("/").back().body);
    EXPECT_EQ(body["from"], "ann+b@x");
    // Two plain strings in braces make a JSON array; an object would need key and value pairs.
    EXPECT_EQ(body["to"], (nlohmann::json{"bob@example.com", "+15550100"}));
    EXPECT_EQ(body["channels"], (nlohmann::json{{{"name", "news"}, {"passhash", "hash1"}}, {{"name", "open"}}}));

    EXPECT_EQ(hub->generateInvitation({"carl@example.com"}, {}), "invite-2");
    body = nlohmann::json::parse(site.pages().hits("/").back().body);
    // An empty channel list leaves the key out and is not sent as an empty array.
    EXPECT_FALSE(body.contains("channels"));

    site.stop();
    // With the site stopped the failure shows only as an empty code.
    EXPECT_EQ(hub->generateInvitation({"dora@example.com"}, {}), "");
}

TEST_F(HubWebRequests, LookUpsCarryOutsideValuesIntact) {
    // The code goes into the path, where its "/" and "?" would otherwise cut it short.
    const auto byCode = hub->getInvitationsByCode(kAwkward);
    ASSERT_TRUE(byCode);
    EXPECT_EQ((*byCode)["code"], kAwkward) << "the code stays one path segment";

    hub->getInvitationsByEmail(kAwkward, "+1 555");
    auto hit = site.pages().hits("/info-all").back();
    EXPECT_EQ(hit.params.size(), 2u);
    EXPECT_EQ(hit.params.find("email")->second, kAwkward);
    EXPECT_EQ(hit.params.find("phone")->second, "+1 555");
    // An empty address is left out of the query, so one parameter remains where the call before
    // had two.
    hub->getInvitationsByEmail("", "+1 555");
    hit = site.pages().hits("/info-all").back();
    EXPECT_EQ(hit.params.size(), 1u);
    EXPECT_EQ(hit.params.find("phone")->second, "+1 555");
    EXPECT_FALSE(hub->getInvitationsByEmail("", "").has_value());
    EXPECT_EQ(site.pages().hits("/info-all").size(), 2u) << "nothing asked without address or phone";

    // The hashes are not in sorted order, so a sorted reply would fail. Unescaped, the third one
    // would add a second "channels" field.
    EXPECT_EQ(hub->getChannelsFromHash({"h3", "h1", "a&channels=b"}),
              (std::vector<std::string>{"channel-h3", "channel-h1", "channel-a&channels=b"}))
        << "in the given order, and a hash cannot add query fields";
    EXPECT_EQ(hub->getChannelsFromHash({}), std::vector<std::string>{});
}

TEST_F(HubWebRequests, InvitationsByAddressGiveOneUserPerInviterAndEveryChannel) {
    struct Case {
        const char* what;
        std::string body;
        // No value means the answer could not be read; an empty list means it was read and held no
        // invitations.
        std::optional<std::vector<std::string>> names;
    };
    // In the last case the first invitation gives bob and "news"; the entry without a name and the
    // number 7 are skipped. The second gives "news" again, but bob is not repeated. The third has
    // no inviter and gives only "open", which makes four contacts in all.
    const std::vector<Case> cases = {
        {"a page", "<html>busy</html>", std::nullopt},
        {"nothing", "", std::nullopt},
        {"an object", R"({"from": "bob"})", std::vector<std::string>{}},
        {"invitations",
         R"([{"from": "bob", "channels": [{"name": "news", "passhash": "p1"}, {"passhash": "x"}, 7]},
             {"from": "bob", "channels": [{"name": "news"}]}, {"channels": [{"name": "open"}]}])",
         std::vector<std::string>{"bob", "news", "news", "open"}},
    };
    for (const auto& c : cases) {
        site.pages().setInvitationsAnswer(c.body, c.body.rfind("<", 0) == 0 ? "text/html" : "application/json");
        const auto contacts = hub->getInvitationsByEmail("ann@example.com", "");
        // Both must agree before *c.names is read below, hence the assertion.
        ASSERT_EQ(contacts.has_value(), c.names.has_value()) << c.what;
        if (!contacts) continue;
        std::vector<std::string> names;
        for (const auto& contact : *contacts) names.push_back(contact->name().value_or(""));
        EXPECT_EQ(names, *c.names) << c.what;
        // Only the last case has four contacts, so their types and the hash are checked there
        // alone.
        if (contacts->size() == 4) {
            EXPECT_NE(std::dynamic_pointer_cast<User>((*contacts)[0]), nullptr);
            const auto channel = std::dynamic_pointer_cast<Channel>((*contacts)[1]);
            ASSERT_NE(channel, nullptr);
            EXPECT_EQ(channel->passwordOnlyHash(), std::optional<std::string>("p1"));
        }
    }
}

// Invitations into channels, votes and full reports only hand their data on.
TEST_F(HubWebRequests, QueuedRequestsRefuseEmptyArguments) {
    // The handlers keep a reference to this local, so the test waits for the expected three
    // entries before it ends.
    test::Recorder<std::string> queued;
    for (const int id : {InternalCommandId::CHANNEL_INVITATION, InternalCommandId::CHANNEL_VOTE,
                         InternalCommandId::SUBMIT_REPORT}) {
        hub->commandDispatchTable().add(id, [&queued, id](TovikClient&, const CommandValue& data) {
            std::string text = std::to_string(id);
            // A key that is absent adds nothing, while one with an empty text still shows, as in
            // "reportText=".
            for (const char* key : {"channelname", "vid", "action", "reportText"})
                if (const auto value = data[key].asText()) text += std::string(" ") + key + "=" + *value;
            text += " users=" + std::to_string(data["invitedusers"].asTexts().size());
            queued.add(text);
        });
    }
    // Each refused call comes before an accepted one, so if it were queued by mistake its entry
    // would come first in the list.
    hub->inviteUsersToChannel("news", std::vector<std::string>{});
    hub->inviteUsersToChannel("", std::vector<std::string>{"bob"});
    hub->inviteUsersToChannel("news", std::vector<std::string>{"bob", "carl"});
    hub->channelVote("news", "v1", "");
    hub->channelVote("news", "v1", "like");
    // A report without text is not refused: it is queued with an empty one.
    hub->submitReport(std::nullopt);
    ASSERT_TRUE(test::eventually([&] { return queued.values().size() == 3; }));
    EXPECT_EQ(queued.values(), (std::vector<std::string>{"46 channelname=news users=2",
                                                         "125 channelname=news vid=v1 action=like users=0",
                                                         "103 reportText= users=0"}));
}

}  // namespace
}  // namespace tovik
