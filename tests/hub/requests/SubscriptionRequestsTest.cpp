#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/Group.h"
#include "contacts/User.h"
#include "hub/TovikClient.h"
#include "requests/ContextEx.h"
#include "requests/NetworkContactSubscribe.h"
#include "requests/NetworkContactUnsubscribe.h"
#include "requests/NetworkContactsBlock.h"
#include "requests/NetworkContactsDecline.h"
#include "requests/NetworkContactsSubscribe.h"
#include "requests/NetworkContactsUnsubscribe.h"
#include "testnet/SupernodeCommands.h"
#include "transport/EngineFixture.h"

#include "RequestWaits.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace tovik {
namespace {

using nlohmann::json;
using Contacts = NetworkContactsSubscribe::Contacts;
using Names = NetworkContactsSubscribe::Names;

std::string textOf(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The parts a request still holds: the one already in its context, then the queue.
std::vector<std::string> partsOf(NetworkContactSubscribe& request) {
    std::vector<std::string> parts;
    if (const auto contexts = request.contexts())
        for (const auto& context : contexts->queue())
            if (auto part = std::dynamic_pointer_cast<ContextEx>(context)) parts.push_back(textOf(part->command()));
    for (const auto& command : request.commands()->queue()) parts.push_back(textOf(command));
    return parts;
}

std::shared_ptr<User> user(const std::string& name, bool authorized = true) {
    auto made = User::initWithName(name);
    made->setAuthorized(authorized);
    return made;
}

std::shared_ptr<Channel> channel(const std::string& name, std::optional<std::string> hash = std::nullopt,
                                 bool enabled = true) {
    auto made = Channel::initWithName(name, false, enabled);
    made->setPasswordHash(std::move(hash));
    return made;
}

std::shared_ptr<Contacts> contacts(const std::vector<std::shared_ptr<Contact>>& list) {
    auto queue = std::make_shared<Contacts>();
    for (const auto& contact : list) queue->add(contact);
    return queue;
}

std::shared_ptr<Names> names(const std::vector<std::string>& list) {
    auto vector = std::make_shared<Names>();
    for (const auto& name : list) vector->add(name);
    return vector;
}

class SubscriptionTextTest : public ::testing::Test {
protected:
    void SetUp() override { client_->setUsername("alice"); }
    std::shared_ptr<TovikClient> client_ = std::make_shared<TovikClient>();
};

TEST_F(SubscriptionTextTest, SplitSubscriptionsAreWrittenByteForByte) {
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<Contact>> contacts;
        std::vector<std::string> ignores;
        bool keepExisting;
        bool includeUnauthorized;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"users, an open channel and the ignore list",
         {user("ann"), user("bob"), channel("news")}, {"eve"}, false, false,
         R"({"command":"subscribe","final_part":true,"users":["ann","bob"],"channels":["news"],"ignore_list":["eve"]})"},
        {"a protected channel is a nested pair",
         {channel("club", "0123456789abcdef0123456789abcdef")}, {}, false, false,
         R"({"command":"subscribe","final_part":true,"channels":[["club","0123456789abcdef0123456789abcdef"]]})"},
        {"awaiting users left out",
         {user("ann"), user("cat", false)}, {}, false, false,
         R"({"command":"subscribe","final_part":true,"users":["ann"]})"},
        {"awaiting users included, lists in order in one part",
         {user("cat", false), user("ann"), channel("news")}, {"eve"}, false, true,
         R"({"command":"subscribe","final_part":true,"users":["ann"],"awaiting_auth":["cat"],"channels":["news"],"ignore_list":["eve"]})"},
        {"keep_existing kept",
         {user("ann")}, {}, true, true,
         R"({"command":"subscribe","keep_existing":true,"final_part":true,"users":["ann"]})"},
        {"names escaped as JSON",
         {user("a\"b")}, {}, false, false,
         R"({"command":"subscribe","final_part":true,"users":["a\"b"]})"},
    };
    for (const auto& c : cases) {
        NetworkContactsSubscribe request(client_, contacts(c.contacts), names(c.ignores), c.keepExisting,
                                         c.includeUnauthorized);
        EXPECT_EQ(partsOf(request), std::vector<std::string>{c.expected}) << c.name;
    }
}

TEST_F(SubscriptionTextTest, GroupsConversationsLocalAndDisconnectedChannelsAreNeverSubscribed) {
    auto local = channel("c##1234");
    auto off = channel("quiet", std::nullopt, false);
    auto conversation = Conversation::initWithId("c##5678", "talk", std::nullopt, 2, "bob", 0);
    NetworkContactsSubscribe request(client_, contacts({Group::initWithName("team"), conversation, local, off}),
                                     names({}), false, true);
    EXPECT_TRUE(partsOf(request).empty());
    request.runSynch();  // nothing to send: finished at once
    EXPECT_TRUE(request.finished());
    EXPECT_FALSE(request.success());
    EXPECT_EQ(client_->contactListChangeNotices(), 0);
    EXPECT_NE(local->status(), ContactStatusConnecting);
}

TEST_F(SubscriptionTextTest, SubscribedChannelsTurnToConnectingAndTheHubIsToldOnce) {
    auto news = channel("news");
    auto club = channel("club", "0123456789abcdef0123456789abcdef");
    NetworkContactsSubscribe request(client_, contacts({news, club, user("ann")}), names({}), false, false);
    EXPECT_EQ(news->status(), ContactStatusConnecting);
    EXPECT_EQ(club->status(), ContactStatusConnecting);
    EXPECT_EQ(client_->contactListChangeNotices(), 1);
}

TEST_F(SubscriptionTextTest, TheHubsListGivesTheFullSubscriptionOrTheIgnoreListAlone) {
    auto list = client_->getContactList();
    list->add(user("ann"));
    list->add(user("cat", false));
    list->addIgnore("eve");
    NetworkContactsSubscribe all(client_, true);
    EXPECT_EQ(partsOf(all),
              std::vector<std::string>{R"({"command":"subscribe","final_part":true,"users":["ann"],"ignore_list":["eve"]})"});
    NetworkContactsSubscribe ignoresOnly(client_, false);
    EXPECT_EQ(partsOf(ignoresOnly),
              std::vector<std::string>{R"({"command":"subscribe","final_part":true,"ignore_list":["eve"]})"});
    NetworkContactsSubscribe changed(client_, contacts({user("cat", false)}));
    EXPECT_EQ(partsOf(changed),
              std::vector<std::string>{
                  R"({"command":"subscribe","keep_existing":true,"final_part":true,"awaiting_auth":["cat"]})"});
}

TEST_F(SubscriptionTextTest, SingleContactCommandsNameOneContact) {
    auto club = channel("club", "0123456789abcdef0123456789abcdef");
    struct Case {
        const char* name;
        std::shared_ptr<Contact> contact;
        bool readOnly;
        std::optional<json> expected;
    };
    const std::vector<Case> cases = {
        {"authorized user", user("ann"), false,
         json{{"command", "subscribe"}, {"keep_existing", true}, {"final_part", true}, {"users", {"ann"}}}},
        {"awaiting user", user("cat", false), false,
         json{{"command", "subscribe"}, {"keep_existing", true}, {"final_part", true}, {"awaiting_auth", {"cat"}}}},
        {"protected channel, read only: the whole array is name then hash", club, true,
         json{{"command", "subscribe"},
              {"keep_existing", true},
              {"final_part", true},
              {"read_only", true},
              {"channels", {"club", "0123456789abcdef0123456789abcdef"}}}},
        {"group", Group::initWithName("team"), false, std::nullopt},
        {"nil", nullptr, false, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto command = NetworkContactSubscribe::getContactPartialSubcribe(c.contact, c.readOnly);
        ASSERT_EQ(command.has_value(), c.expected.has_value()) << c.name;
        if (command) {
            EXPECT_EQ(json::parse(*command), *c.expected) << c.name;
        }
    }
    NetworkContactSubscribe request(client_, club, true);
    EXPECT_EQ(request.className(), "Tovik_NetworkContactSubscribe");
    EXPECT_EQ(club->status(), ContactStatusConnecting);
    EXPECT_EQ(client_->contactListChangeNotices(), 1);

    EXPECT_EQ(json::parse(*NetworkContactUnsubscribe::getContactPartialUnsubcribe(user("ann"))),
              (json{{"command", "part_unsubscribe"}, {"users", "ann"}}));
    EXPECT_EQ(json::parse(*NetworkContactUnsubscribe::getContactPartialUnsubcribe(club)),
              (json{{"command", "part_unsubscribe"}, {"channels", "club"}}));
}

TEST_F(SubscriptionTextTest, UnsubscribingAChannelEmptiesItsUserLists) {
    auto news = channel("news");
    std::vector<std::shared_ptr<ChannelUser>> users{ChannelUser::initWithName("ann")};
    news->setOnlineUserList(&users);
    news->setReadonlyUserList(&users);
    NetworkContactUnsubscribe request(client_, news);
    EXPECT_EQ(news->onlineUsers()->size(), 0);
    EXPECT_EQ(news->readonlyUsers()->size(), 0);
    EXPECT_FALSE(news->connectedListValid());

    NetworkContactsUnsubscribe many(client_, contacts({user("ann"), news, Group::initWithName("team")}));
    EXPECT_EQ(partsOf(many), std::vector<std::string>{R"({"command":"part_unsubscribe","users":["ann"],"channels":["news"]})"});
}

TEST_F(SubscriptionTextTest, DeclineAndBlockWriteANameAsATextAndListsAsArrays) {
    const auto list = names({"ann", "bob"});
    EXPECT_EQ(json::parse(partsOf(*std::make_shared<NetworkContactsDecline>(client_, std::string("ann")))[0]),
              (json{{"command", "subscribe"}, {"keep_existing", true}, {"decline", "ann"}}));
    EXPECT_EQ(partsOf(*std::make_shared<NetworkContactsDecline>(client_, list)),
              std::vector<std::string>{R"({"command":"subscribe","keep_existing":true,"decline":["ann","bob"]})"});
    EXPECT_EQ(json::parse(partsOf(*std::make_shared<NetworkContactsBlock>(client_, std::string("ann")))[0]),
              (json{{"command", "subscribe"}, {"keep_existing", true}, {"final_part", true}, {"ignore_list", "ann"}}));
    EXPECT_EQ(partsOf(*std::make_shared<NetworkContactsBlock>(client_, list)),
              std::vector<std::string>{
                  R"({"command":"subscribe","keep_existing":true,"final_part":true,"ignore_list":["ann","bob"]})"});
    EXPECT_TRUE(partsOf(*std::make_shared<NetworkContactsDecline>(client_, std::string())).empty());
    EXPECT_TRUE(partsOf(*std::make_shared<NetworkContactsBlock>(client_, names({}))).empty());
}

TEST_F(SubscriptionTextTest, PartsFillUpToTheCommandSizeInUtf16UnitsAndListsContinueInThePart) {
    // 5,041 ten-character names: the last one opens a second part.
    std::vector<std::string> users;
    for (int i = 0; i < 5041; ++i) users.push_back(fmt::format("u{:09}", i));
    std::vector<std::string> parts;
    bool firstArray = true;
    NetworkContactsSubscribe::addContactsToSubscribe(users, "users", firstArray, parts, true);
    NetworkContactsSubscribe::addContactsToSubscribe({"news"}, "channels", firstArray, parts, true);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].size(), 65529u);
    EXPECT_EQ(parts[1], R"("users":["u000005040"],"channels":["news"])");

    // A name of 2 UTF-16 units per character (outside the BMP) counts double.
    const std::string wide = "\xF0\x9F\x98\x80";  // one emoji, two UTF-16 units, four bytes
    std::string longName;
    for (int i = 0; i < 32767; ++i) longName += wide;  // 65,534 units
    parts.clear();
    firstArray = true;
    NetworkContactsSubscribe::addContactsToSubscribe({"ab", longName}, "users", firstArray, parts, true);
    ASSERT_EQ(parts.size(), 2u);  // 13 + 65,534 units do not fit
    EXPECT_EQ(parts[0], R"("users":["ab"])");

    // An entry above the limit goes alone into a part.
    parts.clear();
    firstArray = true;
    NetworkContactsSubscribe::addContactsToSubscribe({"a", std::string(70000, 'x'), "b"}, "users", firstArray, parts,
                                                     true);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[1].size(), 70000u + 12u);  // "users":["…"]
    EXPECT_EQ(parts[2], R"("users":["b"])");
    const auto commands = NetworkContactsSubscribe::createCommands("subscribe", parts, true);
    ASSERT_EQ(commands->size(), 3);
    EXPECT_EQ(textOf(*commands->getAtIndex(2)), R"({"command":"subscribe","final_part":true,"users":["b"]})");
    EXPECT_EQ(NetworkContactsSubscribe::createCommands("subscribe", {}, true), nullptr);
}

// --- Against the test network's supernode, through the pipe ---

class SubscriptionPipeTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        installPipe();
        client_->setUsername("alice");
    }
    void run(const std::shared_ptr<NetworkDialogue>& request) { request->runSynch(); }
    // The bodies the supernode received, without the transport's resends of a part
    // whose answer was still on its way.
    std::vector<std::string> sentParts() const { return commands_.takenBodies(); }
    std::shared_ptr<TovikClient> client_ = std::make_shared<TovikClient>();
    testnet::SupernodeCommands commands_{supernode_};
};

TEST_F(SubscriptionPipeTest, TenThousandUsersGoInTwoPartsOf5040And4960Names) {
    std::vector<std::shared_ptr<Contact>> list;
    std::vector<std::string> expected1, expected2;
    for (int i = 0; i < 10000; ++i) {
        const std::string name = fmt::format("user{:06}", i);
        list.push_back(user(name));
        (i < 5040 ? expected1 : expected2).push_back(name);
    }
    auto request = std::make_shared<NetworkContactsSubscribe>(client_, contacts(list), names({}), false, false);
    run(request);
    EXPECT_TRUE(request->finished());
    EXPECT_FALSE(request->success());  // these requests expose no result
    const auto bodies = sentParts();
    ASSERT_EQ(bodies.size(), 2u);
    const std::string head = R"({"command":"subscribe",)";
    ASSERT_EQ(bodies[0].substr(0, head.size()), head);
    EXPECT_EQ(bodies[0].size() - head.size() - 1, 65529u);  // the first part's text
    EXPECT_EQ(json::parse(bodies[0]), (json{{"command", "subscribe"}, {"users", expected1}}));
    EXPECT_EQ(json::parse(bodies[1]), (json{{"command", "subscribe"}, {"final_part", true}, {"users", expected2}}));
    EXPECT_EQ(commands_.users().size(), 10000u);
}

TEST_F(SubscriptionPipeTest, AnErrorReplyToPartOneOfThreeLeavesTheOthersUnsent) {
    std::vector<std::string> ignored;
    for (int i = 0; i < 12000; ++i) ignored.push_back(fmt::format("name{:06}", i));  // three parts
    auto request = std::make_shared<NetworkContactsSubscribe>(client_, contacts({}), names(ignored), false, false);
    ASSERT_EQ(partsOf(*request).size(), 3u);
    commands_.failRequest(1, "invalid");
    run(request);
    EXPECT_TRUE(request->finished());
    EXPECT_FALSE(request->error());
    EXPECT_EQ(request->errorString(), "invalid");
    EXPECT_EQ(sentParts().size(), 1u);
    EXPECT_EQ(request->commands()->size(), 2);  // parts 2 and 3 were never sent
}

TEST_F(SubscriptionPipeTest, APartLeftUnansweredIsDroppedAfterItsWaitAndTheNextOneGoes) {
    std::vector<std::string> ignored;
    for (int i = 0; i < 6000; ++i) ignored.push_back(fmt::format("name{:06}", i));  // two parts
    auto request = std::make_shared<NetworkContactsSubscribe>(client_, contacts({}), names(ignored), false, false);
    auto finalPartSent = [&] {
        const auto bodies = commands_.bodies();
        return std::any_of(bodies.begin(), bodies.end(),
                           [](const std::string& body) { return body.find(R"("final_part")") != std::string::npos; });
    };
    commands_.setSilent("subscribe", true);
    std::atomic<bool> done{false};
    request->runAsync([&] { done = true; });
    ASSERT_TRUE(commands_.waitForBodies(1));
    ASSERT_TRUE(test::eventually([&] { return testing::everyContextReadingOrDone(*request); }));
    // The reply is awaited 5 + 10 s after the send (the transport resends the part
    // meanwhile; nothing answers).
    advance(14);
    EXPECT_FALSE(finalPartSent());
    commands_.setSilent("subscribe", false);
    advance(3);
    ASSERT_TRUE(test::eventually(finalPartSent));
    ASSERT_TRUE(test::eventually([&] { return done.load(); }));
    EXPECT_FALSE(request->error());
    EXPECT_TRUE(request->finished());
}

TEST_F(SubscriptionPipeTest, DeclineAndBlockSendOnlyTheirOwnCommands) {
    // The account's ignore list is not empty: nothing of it may go out with them.
    client_->getContactList()->addIgnores({"eve", "mallory"});
    struct Case {
        const char* name;
        std::function<std::shared_ptr<NetworkDialogue>()> make;
        std::vector<std::string> sent;
    };
    const std::vector<Case> cases = {
        {"decline one",
         [&] { return std::make_shared<NetworkContactsDecline>(client_, std::string("ann")); },
         {R"({"command":"subscribe","decline":"ann","keep_existing":true})"}},
        {"decline a list",
         [&] { return std::make_shared<NetworkContactsDecline>(client_, names({"ann", "bob"})); },
         {R"({"command":"subscribe","keep_existing":true,"decline":["ann","bob"]})"}},
        {"block one",
         [&] { return std::make_shared<NetworkContactsBlock>(client_, std::string("cat")); },
         {R"({"command":"subscribe","final_part":true,"ignore_list":"cat","keep_existing":true})"}},
        {"block a list",
         [&] { return std::make_shared<NetworkContactsBlock>(client_, names({"dan", "fay"})); },
         {R"({"command":"subscribe","keep_existing":true,"final_part":true,"ignore_list":["dan","fay"]})"}},
        {"an empty name sends nothing", [&] { return std::make_shared<NetworkContactsBlock>(client_, std::string()); },
         {}},
        {"an empty list sends nothing", [&] { return std::make_shared<NetworkContactsDecline>(client_, names({})); },
         {}},
    };
    for (const auto& c : cases) {
        const size_t before = sentParts().size();
        auto request = c.make();
        run(request);
        EXPECT_TRUE(request->finished()) << c.name;
        const auto bodies = sentParts();
        EXPECT_EQ(std::vector<std::string>(bodies.begin() + static_cast<std::ptrdiff_t>(before), bodies.end()), c.sent)
            << c.name;
    }
    EXPECT_EQ(commands_.declined(), (std::set<std::string>{"ann", "bob"}));
    EXPECT_EQ(commands_.ignoreList(), (std::set<std::string>{"cat", "dan", "fay"}));
}

// The transport resends a request whose answer is late; the supernode answers the
// copy as it answered the first, and counts the request once.
TEST_F(SubscriptionPipeTest, ARequestResentWhileItsAnswerIsLateIsTakenOnce) {
    supernode_.setAnswerDelay(8);
    auto request = std::make_shared<NetworkContactsDecline>(client_, std::string("ann"));
    std::atomic<bool> done{false};
    request->runAsync([&] { done = true; });
    ASSERT_TRUE(commands_.waitForBodies(1));
    for (int second = 0; second < 20 && !done; ++second) {
        advance(1);
        test::eventually([&] { return done.load(); }, 0.05);
    }
    ASSERT_TRUE(test::eventually([&] { return done.load(); }));
    EXPECT_GT(commands_.bodies().size(), 1u) << "no resend while the answer was on its way";
    EXPECT_EQ(commands_.takenBodies().size(), 1u);
    EXPECT_EQ(commands_.commandsNamed("subscribe").size(), 1u);
}

TEST_F(SubscriptionPipeTest, SubscribeAndUnsubscribeChangeWhatTheSupernodeFollows) {
    auto news = channel("news");
    run(std::make_shared<NetworkContactsSubscribe>(client_, contacts({user("ann"), user("bob"), news}), names({}),
                                                   false, false));
    run(std::make_shared<NetworkContactSubscribe>(client_, user("cat", false)));
    run(std::make_shared<NetworkContactSubscribe>(client_, channel("club", "0123456789abcdef0123456789abcdef"), true));
    EXPECT_EQ(commands_.users(), (std::set<std::string>{"ann", "bob"}));
    EXPECT_EQ(commands_.awaitingAuthorization(), (std::set<std::string>{"cat"}));
    EXPECT_EQ(commands_.channels(), (std::map<std::string, std::string>{
                                        {"club", "0123456789abcdef0123456789abcdef"}, {"news", ""}}));
    EXPECT_EQ(commands_.readOnlyChannels(), (std::set<std::string>{"club"}));

    run(std::make_shared<NetworkContactUnsubscribe>(client_, news));
    run(std::make_shared<NetworkContactsUnsubscribe>(client_, contacts({user("ann"), user("cat")})));
    EXPECT_EQ(commands_.users(), (std::set<std::string>{"bob"}));
    EXPECT_TRUE(commands_.awaitingAuthorization().empty());
    EXPECT_EQ(commands_.channels().count("news"), 0u);
}

}  // namespace
}  // namespace tovik
