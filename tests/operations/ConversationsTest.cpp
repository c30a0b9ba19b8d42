// Group conversations against the test network's smart supernode: create, add
// users, rename and leave, invitations and updates that it pushes.
#include "RoadsFixture.h"

#include "contacts/Conversation.h"
#include "foundation/PersistentStorageImpl.h"
#include "history/History.h"
#include "hub/events/NoticeEvents.h"
#include "testnet/SubscribeAnswerer.h"

namespace tovik::test {
namespace {

using nlohmann::json;

// Drives group conversations end to end: calls on hub_ reach the test supernode as commands, and
// the tests read the outcome from the contact list, the saved text, the history queue and the
// events. Traffic the other way goes through push(), which signs a body with a chosen key, or with
// none, and sends it down the supernode's pipe. Results arrive asynchronously, so state is polled
// with eventually() or awaited with delivered() before it is relied on. created() expects the id
// c##1, so it fits one call per test, before other conversations are made.
class Conversations : public RoadsTest {
protected:
    void SetUp() override {
        RoadsTest::SetUp();
        hub_->setUsername("ann");
        hub_->setHistory(history_);
        // With bob's public key on the listed contact, a packet signed with bobPair_ can be
        // checked. The invitation that bob signs himself depends on this.
        bob_->setPublicKey(bobPair_->getKeyPublic());
        list_->add(bob_);
    }
    std::shared_ptr<Conversation> conversation(const std::string& id) const {
        // Null stands both for an id that is not listed and for a listed entry of another type.
        return std::dynamic_pointer_cast<Conversation>(list_->getConversation(id));
    }
    // Creates one with bob and waits until it is listed; its id.
    std::string created() {
        hub_->createConversation({"bob"});
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot
        // be used in a function that returns a string. After a failure here the caller still gets
        // the id, while its lookup may be null.
        EXPECT_TRUE(delivered(EVENT_CONVERSATION_CREATED));
        EXPECT_TRUE(eventually([&] { return conversation("c##1") != nullptr; }));
        return "c##1";
    }
    std::string savedConversations() const {
        // This is the raw stored text, which the tests search for substrings. A hit shows that the
        // text was saved, not in which field.
        return PersistentStorageImpl::getInstance()->getString(AccountManager::getConversationsFilename());
    }
    void push(const json& body, const RsaKeyPairImpl* signer, const std::string& sender = kSupernodeName) {
        // A fresh id for each push keeps packets with equal bodies distinct, as in the test that
        // sends one rename three times.
        const std::string cid = "push-" + std::to_string(++pushes_);
        ASSERT_TRUE(supernode_.sendToPipe(testnet::SubscribeAnswerer::signedPacket(signer, sender, cid, "", body.dump())));
    }
    // Matches the command name together with its quotes, so a longer name that merely contains it
    // does not count. The search covers the whole body.
    size_t requestsFor(const std::string& command) const {
        size_t count = 0;
        for (const auto& request : supernode_.requests())
            if (request.body.find('"' + command + '"') != std::string::npos) ++count;
        return count;
    }
    size_t leavesSeen() const { return requestsFor("leave_conversation"); }
    std::shared_ptr<const ToastEvent> toast() { return first<ToastEvent>(EVENT_TOAST); }

    int pushes_ = 0;
    std::shared_ptr<History> history_ = std::make_shared<History>();
    std::shared_ptr<User> bob_ = User::initWithName("bob");
    std::shared_ptr<RsaKeyPairImpl> bobPair_ = std::make_shared<RsaKeyPairImpl>(1024);
};

TEST_F(Conversations, ACreatedConversationIsListedSavedConnectedAndRecorded) {
    const std::string id = created();
    EXPECT_EQ(conversation(id)->invitedBy(), "ann");
    EXPECT_NE(savedConversations().find(id), std::string::npos);
    EXPECT_TRUE(eventually([&] { return !editsNamed("channel_connect").empty(); }));
    EXPECT_EQ(editsNamed("channel_connect").front()["name"], id);
    EXPECT_EQ(history_->storeItems().queue().size(), 1u);
}

TEST_F(Conversations, AFailedCreationSends123) {
    smart_.setNextReply("create_conversation", R"({"error":"invalid"})");
    hub_->createConversation({"bob"});
    EXPECT_TRUE(delivered(EVENT_CONVERSATION_FAILED));
    EXPECT_TRUE(list_->getAllConversations().empty());
}

TEST_F(Conversations, AddedUsersJoinTheParticipantsAndAFailureShowsToast30) {
    const std::string id = created();
    hub_->addUsers({"carl"}, id);
    // participants() is optional. Falling back to an empty list gives size 0, so polling goes on
    // instead of failing while there is no value. The three are ann, bob and carl.
    EXPECT_TRUE(eventually([&] { return conversation(id)->participants().value_or(Conversation::Names()).size() == 3; }));
    EXPECT_TRUE(eventually([&] { return savedConversations().find("carl") != std::string::npos; }));

    // No conversation has this id, so the add fails, and the toast names the id that was asked
    // for.
    hub_->addUsers({"dave"}, "c##nowhere");
    ASSERT_TRUE(delivered(EVENT_TOAST));
    EXPECT_EQ(toast()->toastType(), ToastEvent::TT_TEXT_30);
    EXPECT_EQ(toast()->subject(), "c##nowhere");
}

TEST_F(Conversations, ARenameShowsAtOnceAndAFailureRestoresTheOldTitle) {
    const std::string id = created();
    const auto room = conversation(id);
    hub_->renameConversation(room, "lunch");
    // Checked without waiting: the call itself sets the title, before the supernode has answered.
    EXPECT_EQ(room->conversationName(), "lunch");
    // The first rename must have arrived before the requests are counted and the error reply is
    // set. Otherwise it could be missed in the count or use up the error meant for "dinner".
    EXPECT_TRUE(eventually([&] { return smart_.conversation(id)->name == "lunch"; }));
    const size_t renames = requestsFor("rename_conversation");
    hub_->renameConversation(room, "lunch");  // the same title: nothing goes out
    smart_.setNextReply("rename_conversation", R"({"error":"invalid"})");
    hub_->renameConversation(room, "dinner");
    ASSERT_TRUE(delivered(EVENT_TOAST));
    // The title returns to the last accepted one, "lunch", not to the title from creation.
    EXPECT_EQ(room->conversationName(), "lunch");
    EXPECT_EQ(toast()->subject(), id);
    // One more request than before: "dinner" was sent, the repeated "lunch" was not.
    EXPECT_EQ(requestsFor("rename_conversation"), renames + 1);
}

TEST_F(Conversations, ASecondLeaveWithinTenSecondsIsIgnoredAndASucceededOneRemovesIt) {
    // A manual clock keeps both leaves at the same instant and lets the ten seconds pass without a
    // real wait.
    kit::Clock::useManualTime(1e9);
    const std::string id = created();
    const auto room = conversation(id);
    smart_.setNextReply("leave_conversation", R"({"error":"invalid"})");
    hub_->leaveConversation(room);
    hub_->leaveConversation(room);
    // One request seen here does not yet rule out a late second one. The total of two at the end
    // does.
    EXPECT_TRUE(eventually([&] { return leavesSeen() == 1; }));
    // The failed leave keeps it, marked removed, in the saved list.
    EXPECT_TRUE(eventually([&] { return savedConversations().find("true") != std::string::npos; }));
    EXPECT_TRUE(room->removed());
    // A failed leave must keep the entry listed, or there would be nothing left to retry.
    EXPECT_NE(conversation(id), nullptr);
    // Exactly ten seconds are enough: the next leave is sent again, and with the error reply used
    // up it succeeds.
    kit::Clock::advance(10);
    hub_->leaveConversation(room);
    EXPECT_TRUE(eventually([&] { return conversation(id) == nullptr; }));
    EXPECT_EQ(leavesSeen(), 2u);
    EXPECT_TRUE(eventually([&] { return savedConversations().find(id) == std::string::npos; }));
}

TEST_F(Conversations, ALeaveWhileSignedOutWaitsForTheNextSignIn) {
    const std::string id = created();
    const auto room = conversation(id);
    hub_->setSignedIn(false);
    hub_->leaveConversation(room);
    EXPECT_TRUE(room->removed());
    EXPECT_EQ(leavesSeen(), 0u);
    // The entry has to stay saved while the leave is outstanding.
    EXPECT_NE(savedConversations().find(id), std::string::npos);
    hub_->setSignedIn(true);
    // The mark set while signed out is what makes this call send the leave, for the first time.
    hub_->resendFailedConversationCommands();
    EXPECT_TRUE(eventually([&] { return conversation(id) == nullptr; }));
    EXPECT_EQ(leavesSeen(), 1u);
}

TEST_F(Conversations, AnInvitationRelayedBySupernodeJoinsAndOneWithoutIdChangesNothing) {
    // The invitation without an id goes first. Once the complete one has joined, a list of one
    // shows that the first added nothing.
    push({{"command", "conversation_invite"}, {"on_behalf", "bob"}, {"conversation_name", "trip"},
          {"participants", {"bob", "ann"}}, {"users_count", 2}, {"cts", 7}, {"invited_on", 1000}},
         supernodePair_.get());
    push({{"command", "conversation_invite"}, {"id", "c##9"}, {"on_behalf", "bob"}, {"conversation_name", "trip"},
          {"participants", {"bob", "ann"}}, {"users_count", 2}, {"cts", 7}, {"invited_on", 1000}},
         supernodePair_.get());
    ASSERT_TRUE(delivered(EVENT_CONVERSATION_JOINED));
    ASSERT_NE(conversation("c##9"), nullptr);
    // The inviter comes from "on_behalf"; the sender of the packet is the supernode.
    EXPECT_EQ(conversation("c##9")->invitedBy(), "bob");
    EXPECT_EQ(list_->getAllConversations().size(), 1u);
    EXPECT_TRUE(eventually([&] { return !editsNamed("channel_connect").empty(); }));

    // Once more for a conversation left meanwhile: it is back, not listed twice.
    conversation("c##9")->setRemoved(true);
    push({{"command", "conversation_invite"}, {"id", "c##9"}, {"on_behalf", "bob"}}, supernodePair_.get());
    EXPECT_TRUE(eventually([&] { return !conversation("c##9")->removed(); }));
    EXPECT_EQ(list_->getAllConversations().size(), 1u);
}

TEST_F(Conversations, AnUnsignedOrForgedInvitationIsDropped) {
    const auto forger = std::make_shared<RsaKeyPairImpl>(1024);
    // Three ways to fail: no signature in the supernode's name, a signature by a key that is not
    // the supernode's, and no signature in bob's name.
    push({{"command", "conversation_invite"}, {"id", "c##5"}, {"on_behalf", "bob"}}, nullptr);
    push({{"command", "conversation_invite"}, {"id", "c##6"}, {"on_behalf", "bob"}}, forger.get());
    push({{"command", "conversation_invite"}, {"id", "c##7"}}, nullptr, "bob");
    // Signed by the inviting user itself: that one counts.
    push({{"command", "conversation_invite"}, {"id", "c##8"}}, bobPair_.get(), "bob");
    // The valid invitation is sent last, so its arrival marks the point at which the earlier three
    // can be judged as dropped.
    ASSERT_TRUE(eventually([&] { return conversation("c##8") != nullptr; }));
    EXPECT_EQ(list_->getAllConversations().size(), 1u);
}

TEST_F(Conversations, OnlyASignedUpdateRenamesAndRecords) {
    const std::string id = created();
    const auto room = conversation(id);
    const json rename = {{"command", "conversation_update"}, {"channel", id}, {"conversation_name", "trip"},
                         {"participants", {"ann", "bob"}}, {"users_count", 2}, {"renamed_by", "bob"}};
    const auto forger = std::make_shared<RsaKeyPairImpl>(1024);
    // The forged and the unsigned copy go ahead of the signed one, so a single renamed event shows
    // that neither of them took effect.
    push(rename, forger.get());
    push(rename, nullptr);
    push(rename, supernodePair_.get());
    ASSERT_TRUE(delivered(EVENT_CONVERSATION_RENAMED));
    EXPECT_EQ(room->conversationName(), "trip");
    const auto types = events_->types();
    EXPECT_EQ(std::count(types.begin(), types.end(), EVENT_CONVERSATION_RENAMED), 1);

    const size_t entries = history_->storeItems().queue().size();
    push({{"command", "conversation_update"}, {"channel", id}, {"new_users", {"carl"}}, {"invited_by", "bob"},
          {"users_left", {"bob"}}},
         supernodePair_.get());
    // One update yields two history entries, for carl joining and for bob leaving.
    EXPECT_TRUE(eventually([&] { return history_->storeItems().queue().size() == entries + 2; }));
}

TEST_F(Conversations, TheUserListNamesListedUsersByTheirDisplayNames) {
    bob_->setFullName("Bob B");
    // The 7 is not a name and is skipped, bob appears by his full name, and carl, who is not
    // listed, keeps his plain name.
    EXPECT_EQ(hub_->formatUsersList(json::array({"bob", 7, "carl"})), "Bob B, carl");
}

}  // namespace
}  // namespace tovik::test
