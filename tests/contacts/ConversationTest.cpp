#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "contacts/Conversation.h"
#include "contacts/ConversationUser.h"
#include "foundation/Version.h"
#include "signin/AccountManager.h"

namespace tovik {
namespace {

using nlohmann::json;
using Names = Conversation::Names;

class ConversationTest : public ::testing::Test {
protected:
    void SetUp() override { AccountManager::setActiveAccount(std::make_shared<AccountEntry>("me", "", false)); }
    static std::shared_ptr<Conversation> make(std::optional<Names> participants, int count, std::string name = "") {
        return Conversation::initWithId("c##1", std::move(name), std::move(participants), count, "alice", 5);
    }
};

TEST_F(ConversationTest, DisplayNames) {
    struct Case {
        std::optional<Names> participants;
        int count;
        std::string shown;
    } cases[] = {
        {Names{"alice", "bob", "me"}, 3, "alice, bob"},
        {Names{"alice", "bob", "Me"}, 5, "alice, bob +2"},
        {Names{std::string(40, 'x'), "bob"}, 2, std::string(40, 'x')},
        {Names{std::string(40, 'x'), "bob"}, 3, std::string(40, 'x') + " +1"},
        {Names{"me"}, 1, "me"},
    };
    for (const auto& c : cases) EXPECT_EQ(make(c.participants, c.count)->displayName(), c.shown) << c.shown;
    EXPECT_EQ(make(Names{"alice"}, 2, "Trip")->displayName(), "Trip");
    EXPECT_FALSE(make(std::nullopt, 2)->displayName().empty());  // the localized placeholder
    EXPECT_EQ(make(std::nullopt, 2)->cType(), ContactTypeConversation);
}

TEST_F(ConversationTest, UpdateNameAndParticipants) {
    auto named = make(Names{"a"}, 3, "Trip");
    EXPECT_FALSE(named->updateConversationName("Trip", Names{"b"}, 3));
    EXPECT_TRUE(named->updateConversationName("Trip", Names{"b"}, 4));
    auto unnamed = make(Names{"a"}, 3);
    EXPECT_FALSE(unnamed->updateConversationName("", Names{"a"}, 3));
    EXPECT_TRUE(unnamed->updateConversationName("", Names{"b"}, 3));
    EXPECT_EQ(unnamed->participants(), Names{"b"});
}

TEST_F(ConversationTest, OfflineAndConnectedMembers) {
    auto conversation = make(Names{"a", "b"}, 3);
    conversation->addConnectedUsers(json::array({{{"n", "ann"}, {"r", 0}}}));
    conversation->addOfflineUsers(json::array({"ann", "bob"}), true);
    EXPECT_EQ(conversation->offlineUsers()->size(), 1);  // ann is connected
    conversation->addOfflineUsers(json::array({"ann", "bob"}), false);
    EXPECT_EQ(conversation->offlineUsers()->size(), 2);  // bob not twice
    conversation->removeOfflineUsers(json::array({"ann", {{"n", "bob"}}}));
    EXPECT_EQ(conversation->offlineUsers()->size(), 0);

    conversation->removeDisconnectedUsers(json::array({"ann", "nobody"}));
    EXPECT_FALSE(conversation->isUserOnline("ann"));
    EXPECT_TRUE(conversation->isUserSubscribed("ann"));
    EXPECT_FALSE(conversation->isUserSubscribed("nobody"));
    conversation->onUsersLeft(json::array({"ann"}));
    EXPECT_FALSE(conversation->isUserSubscribed("ann"));

    conversation->setRemoved(true);
    conversation->addOfflineUsers(json::array({"carl"}), false);
    auto copy = std::dynamic_pointer_cast<Conversation>(conversation->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->removed());
    EXPECT_EQ(copy->offlineUsers()->size(), 1);
    EXPECT_EQ(copy->invitedBy(), "alice");
    EXPECT_EQ(copy->totalCount(), 3);
}

}  // namespace
}  // namespace tovik

namespace tovik {
namespace {

TEST(ConversationUserTest, Order) {
    auto make = [](const char* name, int status, bool supported) {
        auto wrapped = ConversationUser::initWithUser(User::initWithName(std::string(name)));
        wrapped->user()->setStatus(status);
        wrapped->setSupported(supported);
        return wrapped;
    };
    auto compare = ConversationUser::getCompareBlock();
    auto online = make("zed", ContactStatusOnline, false);
    auto away = make("amy", ContactStatusAway, true);
    auto standby = make("bob", ContactStatusStandby, true);
    auto offline = make("abe", ContactStatusOffline, true);
    EXPECT_EQ(compare(online, away), 1);  // other statuses count as equal: names decide
    EXPECT_EQ(compare(standby, online), 1);
    EXPECT_EQ(compare(offline, standby), 1);
    EXPECT_EQ(compare(online, offline), -1);
    EXPECT_FALSE(online->selected());
    Version::setMesh(true);
    EXPECT_EQ(compare(online, away), 1);
    EXPECT_EQ(compare(offline, online), -1);  // supported first in the enterprise edition
    Version::setMesh(false);
}

}  // namespace
}  // namespace tovik
