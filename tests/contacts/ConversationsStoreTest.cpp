#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "contacts/ContactList.h"
#include "contacts/Conversation.h"

namespace tovik {
namespace {

using nlohmann::json;

std::shared_ptr<Conversation> held(const ContactList& list, size_t i) {
    auto all = list.getAllConversations();
    return i < all.size() ? std::dynamic_pointer_cast<Conversation>(all[i]) : nullptr;
}

TEST(ConversationsStoreTest, LoadWriteAndMerge) {
    ContactList list;
    list.loadConversations(json::parse(R"([{"id": "c##1", "conversation_name": "Trip", "users_count": 3}, 7])"), 5,
                           nullptr);
    ASSERT_EQ(list.getAllConversations().size(), 1u);
    EXPECT_EQ(list.conversationsTimestamp(), 5);
    EXPECT_EQ(list.conversationsToJSON(), json::parse(R"({"cts": 5, "conversations": [{"id": "c##1",
        "conversation_name": "Trip", "participants": [], "users_count": 3, "invited_by": "", "invited_on": 0,
        "removed": false}]})"));

    auto first = held(list, 0);
    first->setRemoved(true);
    list.loadConversations(json::parse(R"([{"id": "c##1", "conversation_name": "Trip 2", "users_count": 3}])"), 6,
                           nullptr);
    EXPECT_EQ(held(list, 0), first);  // the same object, updated, keeping its mark
    EXPECT_EQ(first->conversationName(), "Trip 2");
    EXPECT_TRUE(first->removed());

    list.loadConversations(json::parse(R"([{"id": "c##2"}])"), 7, nullptr);
    ASSERT_EQ(list.getAllConversations().size(), 1u);
    EXPECT_EQ(held(list, 0)->name(), "c##2");
    list.loadConversations(nullptr, 8, nullptr);
    EXPECT_TRUE(list.getAllConversations().empty());
    EXPECT_EQ(list.conversationsTimestamp(), 8);
}

TEST(ConversationsStoreTest, AnUpdatedConversationStaysWhateverTheCaseOfItsId) {
    ContactList list;
    list.loadConversations(json::parse(R"([{"id": "c##ab"}])"), 1, nullptr);
    auto conversation = held(list, 0);
    list.loadConversations(json::parse(R"([{"id": "c##AB", "conversation_name": "New"}])"), 2, nullptr);
    ASSERT_EQ(held(list, 0), conversation);
    EXPECT_EQ(conversation->conversationName(), "New");
}

TEST(ConversationsStoreTest, RemovedMarksOfNewConversationsFromTheCachedList) {
    ContactList list;
    json cached = json::parse(R"([{"id": "c##1", "removed": true}, {"id": "c##2", "removed": true}])");
    list.loadConversations(json::parse(R"([{"id": "c##1"}, {"id": "C##2"}])"), 1, cached);
    ASSERT_EQ(list.getAllConversations().size(), 2u);
    for (const auto& contact : list.getAllConversations()) {
        auto conversation = std::dynamic_pointer_cast<Conversation>(contact);
        EXPECT_EQ(conversation->removed(), conversation->name() == "c##1") << *conversation->name();
    }
}

}  // namespace
}  // namespace tovik
