// Reputation, conversation and contact-list edit requests, and the plain pipe
// commands, against the loopback supernode through the transport's pipe.

#include "hub/TovikClient.h"
#include "requests/NetworkConversationCommand.h"
#include "requests/NetworkGetUserRepRank.h"
#include "requests/NetworkSmartSupernodeApi.h"
#include "wire/TovikProtocol.h"
#include "testnet/SmartSupernode.h"
#include "transport/EngineFixture.h"

#include "RequestWaits.h"

#include <atomic>

namespace tovik::test {
namespace {

using nlohmann::json;
using testnet::Reputation;

class SmartSupernodeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        client_->setUsername("alice");
        smart_.attachTo(supernode_);
        installPipe();
    }
    void TearDown() override {
        supernode_.setRequestAnswerer(nullptr);
        EngineTest::TearDown();
    }

    template <class Request>
    std::shared_ptr<Request> run(std::shared_ptr<Request> request) {
        request->runSynch();
        return request;
    }
    std::shared_ptr<NetworkGetUserRepRank> rank(const std::string& user, const std::string& channel, bool chart) {
        return run(std::make_shared<NetworkGetUserRepRank>(client_, user, channel, chart));
    }
    std::shared_ptr<NetworkGetUserRepRank> topUsers(const std::string& channel) {
        return run(std::make_shared<NetworkGetUserRepRank>(client_, channel));
    }
    std::shared_ptr<NetworkConversationCommand> conversation(json command) {
        return run(std::make_shared<NetworkConversationCommand>(client_, std::move(command)));
    }
    std::shared_ptr<NetworkSmartSupernodeApi> edit(const json& command) {
        return run(std::make_shared<NetworkSmartSupernodeApi>(client_, command));
    }
    json lastBody() const { return json::parse(supernode_.requests().back().body); }

    std::shared_ptr<TovikClient> client_ = std::make_shared<TovikClient>();
    testnet::SmartSupernode smart_;
};

// --- Reputation ---

TEST_F(SmartSupernodeTest, OneUsersFiguresComeFromTheRowNamingThemAndARankLeftOutIsNoRank) {
    smart_.setReputation("hikers", "bob", {12, 5, 3, 7});
    smart_.setReputation("hikers", "newcomer", {2, 2, -1, -1});
    smart_.setReputation("hikers", "quiet", {4, 1, std::nullopt, std::nullopt});
    smart_.setReputation("", "bob", {40, 9, 30, 8});
    struct Case {
        std::string user, channel;
        bool chart, success;
        int64_t rep, rep6m, rank, rank6m;
    };
    const std::vector<Case> cases = {
        {"bob", "hikers", true, true, 12, 5, 3, 7},
        {"BOB", "hikers", false, true, 12, 5, 3, 7},  // names compare ignoring case
        {"bob", "", true, true, 40, 9, 30, 8},        // service-wide
        {"newcomer", "hikers", true, true, 2, 2, -1, -1},
        {"quiet", "hikers", false, true, 4, 1, -1, -1},
        {"stranger", "hikers", true, false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user + "@" + c.channel);
        auto request = rank(c.user, c.channel, c.chart);
        json sent = lastBody();
        EXPECT_EQ(sent.value("action", ""), "rank");
        EXPECT_EQ(sent.value("six_months", false), true);
        EXPECT_EQ(sent.contains("channel"), !c.channel.empty());
        EXPECT_EQ(sent.contains("chart"), c.chart);
        EXPECT_EQ(sent["users"], json::array({c.user}));
        EXPECT_EQ(request->success(), c.success);
        EXPECT_FALSE(request->error());
        EXPECT_FALSE(request->arrayTopUsers());
        const auto details = request->rrDetails();
        EXPECT_EQ(details->user, c.user);
        EXPECT_EQ(details->repAllTime, c.rep);
        EXPECT_EQ(details->repSixMonths, c.rep6m);
        EXPECT_EQ(details->rankAllTime, c.rank);
        EXPECT_EQ(details->rankSixMonths, c.rank6m);
        const auto chart = c.chart && c.success ? std::optional(smart_.chartAddress(c.channel, c.user))
                                                : std::nullopt;
        EXPECT_EQ(details->chartUrl, chart);
    }
}

TEST_F(SmartSupernodeTest, TopUsersAreAtMostAHundredInAnswerOrder) {
    for (int i = 150; i >= 1; --i) smart_.setReputation("hikers", "user" + std::to_string(i), {1000 - i, 0, i, i});
    auto request = topUsers("hikers");
    EXPECT_EQ(lastBody(), json({{"command", "rep"}, {"action", "rep"}, {"per_page", 100}, {"channel", "hikers"}}));
    ASSERT_TRUE(request->success());
    EXPECT_EQ(request->rrDetails()->channel, "hikers");
    const auto rows = request->arrayTopUsers();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 100u);
    EXPECT_EQ(rows->front()->user, "user1");
    EXPECT_EQ(rows->front()->repAllTime, 999);
    EXPECT_EQ(rows->front()->rankAllTime, 1);
    EXPECT_EQ(rows->back()->user, "user100");

    auto empty = topUsers("");
    EXPECT_FALSE(lastBody().contains("channel"));
    EXPECT_TRUE(empty->success());
    EXPECT_EQ(empty->arrayTopUsers()->size(), 0u);
}

TEST_F(SmartSupernodeTest, TopUserRowsWithoutANameOrAReputationAreDroppedAndTheRestKeptWhole) {
    json data = json::array({{{"to", "ann"}, {"rep", 9}, {"rank", 1}},
                             {{"rep", 8}, {"rank", 2}},
                             {{"to", ""}, {"rep", 8}},
                             {{"to", "nobody"}, {"rank", 3}},
                             {{"to", "sour"}, {"rep", -2}, {"rank", 4}},
                             "not a row",
                             {{"to", "unranked"}, {"rep", 0}}});
    for (int i = 0; i < 120; ++i) data.push_back({{"to", "extra" + std::to_string(i)}, {"rep", 1}, {"rank", 10 + i}});
    smart_.setNextReply("rep", json{{"data", data}}.dump());
    const auto rows = topUsers("hikers")->arrayTopUsers();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 122u);  // more than a page when the server sends more: nothing is cut
    EXPECT_EQ((*rows)[0]->user, "ann");
    EXPECT_EQ((*rows)[1]->user, "unranked");
    EXPECT_EQ((*rows)[1]->repAllTime, 0);
    EXPECT_EQ((*rows)[1]->rankAllTime, -1);
    EXPECT_EQ((*rows)[121]->user, "extra119");
}

TEST_F(SmartSupernodeTest, AnAnswerWithoutADataListOrWithAnErrorIsNoSuccess) {
    struct Case {
        std::string reply, errorString;
        bool topUsers;
    };
    const std::vector<Case> cases = {
        {R"({"data":{"to":"bob"}})", "", false},
        {R"({"status":"success"})", "", true},
        {R"({"error":"not found"})", "not found", false},
        {R"({"error":"not found"})", "not found", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        smart_.setNextReply("rep", c.reply);
        auto request = c.topUsers ? topUsers("hikers") : rank("bob", "hikers", true);
        EXPECT_FALSE(request->success());
        EXPECT_EQ(request->errorString(), c.errorString);
        if (c.topUsers) {
            EXPECT_EQ(request->arrayTopUsers()->size(), 0u);
        }
    }
}

// --- Conversations ---

TEST_F(SmartSupernodeTest, EachConversationCommandIsSentAsGivenAndItsReplyGivesTheConversation) {
    auto created = conversation({{"command", "create_conversation"}, {"users", {"bob", "carol"}}});
    EXPECT_EQ(lastBody(), created->commandData());
    ASSERT_TRUE(created->success());
    const std::string id = created->conversationId().value_or("");
    EXPECT_EQ(id.rfind("c##", 0), 0u);
    EXPECT_EQ(created->conversationName(), "");
    EXPECT_EQ(created->participants(), json({"alice", "bob", "carol"}));
    EXPECT_EQ(created->usersCount(), 3);
    EXPECT_EQ(created->conversationsTimestamp(), smart_.conversationsTimestamp());
    EXPECT_GT(created->conversationsTimestamp(), 0);

    struct Step {
        json command;
        std::string name;
        json participants;
    };
    const std::vector<Step> steps = {
        {{{"command", "add_to_conversation"}, {"id", id}, {"users", {"dave", "BOB"}}}, "", {"alice", "bob", "carol", "dave"}},
        {{{"command", "rename_conversation"}, {"id", id}, {"conversation_name", "Trip"}}, "Trip", {"alice", "bob", "carol", "dave"}},
        {{{"command", "leave_conversation"}, {"id", id}}, "Trip", {"bob", "carol", "dave"}},
    };
    int64_t timestamp = created->conversationsTimestamp();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.command.dump());
        auto request = conversation(step.command);
        EXPECT_EQ(lastBody(), step.command);
        ASSERT_TRUE(request->success());
        EXPECT_EQ(request->conversationId(), id);
        EXPECT_EQ(request->conversationName(), step.name);
        EXPECT_EQ(request->participants(), step.participants);
        EXPECT_EQ(request->usersCount(), static_cast<int64_t>(step.participants.size()));
        EXPECT_GT(request->conversationsTimestamp(), timestamp);
        timestamp = request->conversationsTimestamp();
    }
    EXPECT_EQ(smart_.conversation(id)->participants, (std::vector<std::string>{"bob", "carol", "dave"}));
}

TEST_F(SmartSupernodeTest, AResentCommandIsAnsweredAgainButAppliedOnce) {
    supernode_.setAnswerDelay(3);
    auto request = std::make_shared<NetworkConversationCommand>(client_, json{{"command", "create_conversation"}, {"users", {"bob"}}});
    std::atomic<bool> completed{false};
    request->runAsync([&] { completed = true; });
    ASSERT_TRUE(supernode_.waitUntil([&] { return !supernode_.requests().empty(); }));
    // Resent at 2 s, answered at 3 s and 5 s; no delayed answer is left pending.
    advance(6);
    ASSERT_TRUE(eventually([&] { return completed.load(); }));
    EXPECT_TRUE(request->success());
    EXPECT_GE(supernode_.requests().size(), 2u);
    EXPECT_TRUE(smart_.conversation("c##1"));
    EXPECT_FALSE(smart_.conversation("c##2"));
}

TEST_F(SmartSupernodeTest, AConversationReplyWithMissingFieldsGivesZeroAndNilAndAnErrorReplyGivesNothing) {
    smart_.setNextReply("create_conversation", R"({"id":"c##9","participants":"bob"})");
    auto partial = conversation({{"command", "create_conversation"}, {"users", {"bob"}}});
    EXPECT_TRUE(partial->success());
    EXPECT_EQ(partial->conversationId(), "c##9");
    EXPECT_EQ(partial->conversationsTimestamp(), 0);
    EXPECT_EQ(partial->usersCount(), 0);
    EXPECT_FALSE(partial->conversationName());
    EXPECT_FALSE(partial->participants());  // not a list

    const std::vector<std::pair<json, std::string>> failing = {
        {{{"command", "rename_conversation"}, {"id", "c##404"}, {"conversation_name", "x"}}, "not found"},
        {{{"command", "create_conversation"}}, "invalid"},
    };
    for (const auto& [command, error] : failing) {
        SCOPED_TRACE(command.dump());
        auto request = conversation(command);
        EXPECT_FALSE(request->success());
        EXPECT_EQ(request->errorString(), error);
        EXPECT_FALSE(request->conversationId());
        EXPECT_FALSE(request->participants());
    }
}

// --- Contact-list edits ---

TEST_F(SmartSupernodeTest, EachOfTheElevenEditsIsSentAsGiven) {
    const std::vector<json> edits = {
        {{"command", "add_contact"}, {"name", "bob"}, {"invite", "K7"}},
        {{"command", "remove_contact"}, {"name", "hikers"}, {"channel", true}},
        {{"command", "block_contact"}, {"name", "mallory"}},
        {{"command", "unblock_contact"}, {"name", {"mallory"}}},
        {{"command", "rename_contact"}, {"name", "bob"}},
        {{"command", "channel_connect"}, {"name", "hikers"}, {"read_only", true}},
        {{"command", "channel_disconnect"}, {"name", "hikers"}},
        {{"command", "decline_contact"}, {"name", {"eve", "trudy"}}},
        {{"command", "edit_muted_list"}, {"mute", {"bob"}}},
        {{"command", "edit_buddy_list"}, {"name", "bob"}, {"item", "user"}, {"value", {{"full_name", "Bob B"}}}},
        {{"command", "edit_list"}, {"name", "blocked_channels_list"}, {"add", {{{"name", "spam"}}}}},
    };
    for (const auto& command : edits) {
        SCOPED_TRACE(command.dump());
        EXPECT_TRUE(NetworkSmartSupernodeApi::verifyCommand(command["command"].get<std::string>()));
        auto request = edit(command);
        EXPECT_TRUE(request->success());
        EXPECT_EQ(request->className(), "Tovik_NetworkSmartSupernodeApi_" + command["command"].get<std::string>());
        EXPECT_EQ(lastBody(), command);
    }
    EXPECT_EQ(smart_.edits(), edits);
}

TEST_F(SmartSupernodeTest, AnyOtherCommandIsNeverSentAndFailsTheRequest) {
    const std::vector<json> refused = {
        {{"command", "create_conversation"}, {"users", {"bob"}}},
        {{"command", "ADD_CONTACT"}, {"name", "bob"}},
        {{"command", "rollback"}},
        {{"command", 7}},
        {{"name", "bob"}},
        json::array({"add_contact"}),
    };
    const size_t before = supernode_.requests().size();
    for (const auto& command : refused) {
        SCOPED_TRACE(command.dump());
        auto request = edit(command);
        EXPECT_FALSE(request->success());
        EXPECT_TRUE(request->error());
        EXPECT_EQ(request->errorString(), "connect error");
    }
    EXPECT_EQ(supernode_.requests().size(), before);
    EXPECT_FALSE(NetworkSmartSupernodeApi::verifyCommand(std::nullopt));
}

TEST_F(SmartSupernodeTest, AnEditTheSupernodeRefusesIsNoSuccess) {
    auto request = edit({{"command", "edit_muted_list"}, {"mute", "bob"}});
    EXPECT_FALSE(request->success());
    EXPECT_FALSE(request->error());
    EXPECT_EQ(request->errorString(), "invalid");
    EXPECT_TRUE(smart_.edits().empty());
}

// --- Waiting and the plain commands ---

TEST_F(SmartSupernodeTest, ASilentSupernodeFailsEachRequestAfterItsOwnWait) {
    struct Case {
        std::string name;
        std::function<std::shared_ptr<NetworkDialogue>()> make;
        int wait;
    };
    const std::vector<Case> cases = {
        {"conversation", [&] { return std::make_shared<NetworkConversationCommand>(client_, json{{"command", "leave_conversation"}, {"id", "c##1"}}); }, 5},
        {"reputation", [&] { return std::make_shared<NetworkGetUserRepRank>(client_, "hikers"); }, 10},
        {"edit", [&] { return std::make_shared<NetworkSmartSupernodeApi>(client_, json{{"command", "channel_disconnect"}, {"name", "hikers"}}); }, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = supernode_.requests().size();
        supernode_.dropNextRequests(1000);
        auto request = c.make();
        std::atomic<bool> completed{false};
        request->runAsync([&] { completed = true; });
        ASSERT_TRUE(supernode_.waitUntil([&] { return supernode_.requests().size() > before; }));
        ASSERT_TRUE(eventually([&] { return testing::everyContextReadingOrDone(*request); }));
        advance(c.wait + 9);
        EXPECT_FALSE(completed.load());
        advance(3);
        ASSERT_TRUE(eventually([&] { return completed.load(); }));
        EXPECT_EQ(request->errorString(), "read error");
        EXPECT_FALSE(request->success());
        supernode_.dropNextRequests(0);
    }
}

TEST_F(SmartSupernodeTest, StoredMessagesAndUserChecksAreAnswered) {
    smart_.addUser("Bob");
    struct Case {
        json body;
        bool success;
        std::string errorString;
    };
    const std::vector<Case> cases = {
        {{{"command", "offline_get"}, {"channel_alerts", true}}, true, ""},
        {{{"command", "check_user"}, {"username", "bob"}}, true, ""},
        {{{"command", "check_user"}, {"username", "zed"}}, false, "not found"},
        {{{"command", "check_user"}}, false, "invalid username"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.dump());
        const std::string text = c.body.dump();
        auto request = run(std::make_shared<NetworkSimple>(client_, std::vector<uint8_t>(text.begin(), text.end())));
        EXPECT_EQ(request->success(), c.success);
        EXPECT_EQ(request->errorString(), c.errorString);
    }
    EXPECT_EQ(smart_.offlineGets(), 1);
}

}  // namespace
}  // namespace tovik::test
