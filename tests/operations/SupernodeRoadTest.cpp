// The supernode road against the test network's supernode: each edit's command
// as sent, its local change and pending state, the signed echo that confirms it,
// the undo after a transport failure or an incoming "rollback", and a refusal.
#include "SupernodeRoadFixture.h"

#include "contacts/Channel.h"
#include "contacts/ContactInvitation.h"
#include "contacts/PendingCommand.h"
#include "contacts/User.h"
#include "kit/log/Log.h"
#include "wire/ProtocolParser.h"
#include "testnet/SubscribeAnswerer.h"

#include <functional>

namespace tovik::test {
namespace {

using nlohmann::json;

class SupernodeEdits : public SupernodeRoadTest {
protected:
    void SetUp() override {
        SupernodeRoadTest::SetUp();
        bob_->setFullName("Bob B");
        list_->add(bob_);
        list_->add(news_);
        list_->add(club_);
    }
    // Waits for the supernode to have taken one edit more than before.
    json nextEdit(size_t before) {
        EXPECT_TRUE(eventually([&] { return editsSeen() > before; }));
        return editsSeen() > before ? smart_.edits()[before] : json();
    }
    void pushSigned(const json& body, const RsaKeyPairImpl* signer, const std::string& sender = kSupernodeName) {
        const std::string cid = "push-" + std::to_string(++pushes_);
        ASSERT_TRUE(supernode_.sendToPipe(testnet::SubscribeAnswerer::signedPacket(signer, sender, cid, "", body.dump())));
    }
    static std::string pendingOf(const std::shared_ptr<Contact>& contact) {
        const auto pending = contact->pendingCommand();
        return pending ? pending->command : "";
    }

    int pushes_ = 0;
    std::shared_ptr<User> bob_ = User::initWithName("bob");
    std::shared_ptr<Channel> news_ = Channel::initWithName("news");
    std::shared_ptr<Channel> club_ = Channel::initWithName("club");
};

struct EditCase {
    const char* what;
    std::function<void(TovikClient&)> edit;
    json sent;
    std::function<bool(ContactList&, User&, Channel&)> applied;
    // Who carries the edit's pending command: "bob", "news" or nobody.
    const char* carrier;
    const char* pending;
};

std::vector<EditCase> editCases() {
    const char* bobCarrier = "bob";
    const char* newsCarrier = "news";
    return {
        {"rename", [](TovikClient& hub) { EXPECT_TRUE(hub.renameContact("bob", "Bobby")); },
         {{"command", "edit_buddy_list"}, {"name", "bob"}, {"item", "user"}, {"value", {{"full_name", "Bobby"}}}},
         [](ContactList&, User& bob, Channel&) { return bob.fullName() == "Bobby"; }, bobCarrier, "rename_contact"},
        {"forbid pictures", [](TovikClient& hub) { hub.allowImages(false, "news"); },
         {{"command", "edit_buddy_list"}, {"name", "news"}, {"item", "channel"}, {"value", {{"images", false}}}},
         [](ContactList&, User&, Channel& news) { return !news.allowImages(); }, newsCarrier, "images"},
        {"password", [](TovikClient& hub) { hub.setChannelPassword("news", "0a1b"); },
         {{"command", "edit_buddy_list"}, {"name", "news"}, {"item", "channel"}, {"value", {{"passwordOnlyHash", "0a1b"}}}},
         [](ContactList&, User&, Channel& news) { return news.passwordOnlyHash() == "0a1b"; }, newsCarrier,
         "passwordOnlyHash"},
        {"block a channel", [](TovikClient& hub) { hub.blockChannel("loud"); },
         {{"command", "edit_list"}, {"name", "blocked_channels_list"}, {"add", {{{"name", "loud"}}}}},
         [](ContactList& list, User&, Channel&) { return list.isChannelBlocked("loud"); }, nullptr, ""},
        {"mute", [](TovikClient& hub) { hub.addMutedUser("carl"); },
         {{"command", "edit_muted_list"}, {"mute", {"carl"}}},
         [](ContactList& list, User&, Channel&) { return list.isUserMuted("carl"); }, nullptr, ""},
        {"invitation code",
         [](TovikClient& hub) {
             auto code = ContactInvitation::initWithCode("K7", 5);
             code->setRemaining(2);
             hub.addOutgoingContactInvite(code);
         },
         {{"command", "edit_list"},
          {"name", "outgoing_contact_invite_list"},
          {"add", {{{"code", "K7"}, {"timestamp", 5}, {"remaining", 2}}}}},
         [](ContactList& list, User&, Channel&) { return list.hasOutgoingContactInvite("K7"); }, nullptr, ""},
    };
}

TEST_F(SupernodeEdits, EachEditChangesTheListSendsItsCommandAndTheSignedEchoConfirmsIt) {
    for (const auto& c : editCases()) {
        SCOPED_TRACE(c.what);
        const size_t before = editsSeen();
        c.edit(*hub_);
        EXPECT_TRUE(c.applied(*list_, *bob_, *news_));
        const std::string who = c.carrier ? c.carrier : "";
        const std::shared_ptr<Contact> carrier = who == "bob" ? std::shared_ptr<Contact>(bob_)
                                                 : who == "news" ? std::shared_ptr<Contact>(news_)
                                                                 : nullptr;
        if (carrier) {
            EXPECT_EQ(pendingOf(carrier), c.pending);
        }
        EXPECT_EQ(nextEdit(before), c.sent);
        // The echo carries the list's new time stamp and clears the pending edit.
        EXPECT_TRUE(eventually([&] { return list_->getTimeStamp() == smart_.contactListTimestamp(); }));
        if (carrier) {
            EXPECT_TRUE(eventually([&] { return carrier->pendingCommand() == nullptr; }));
        }
        EXPECT_TRUE(c.applied(*list_, *bob_, *news_));
    }
    // The rename stored the new name at once.
    EXPECT_NE(storedList().find("Bobby"), std::string::npos);
    deliverEvents();
    EXPECT_TRUE(events_->errorCodes().empty());
}

TEST_F(SupernodeEdits, ARefusedEditStaysAndIsReported) {
    smart_.setNextReply("edit_buddy_list", R"({"error":"invalid"})");
    const size_t before = editsSeen();
    hub_->renameContact("bob", "Bobby");
    ASSERT_TRUE(eventually([&] {
        deliverEvents();
        return !events_->errorCodes().empty();
    }));
    EXPECT_EQ(events_->errorCodes(), std::vector<int>{CLIENT_ERROR_LIST_EDIT_FAILED});
    EXPECT_EQ(editsSeen(), before);  // the scripted refusal records nothing
    EXPECT_EQ(bob_->fullName(), "Bobby");
    EXPECT_EQ(pendingOf(bob_), "rename_contact");
}

TEST_F(SupernodeEdits, AnIncomingRollbackUndoesTheEditButAPasswordStays) {
    bob_->setFullName("Bob B");
    news_->setAllowImages(true);
    club_->setPasswordOnlyHash("");
    for (int i = 0; i < 3; ++i) smart_.rollBackNext("edit_buddy_list");
    hub_->renameContact("bob", "Bobby");
    hub_->allowImages(false, "news");
    hub_->setChannelPassword("club", "0a1b");
    EXPECT_TRUE(eventually([&] { return bob_->fullName() == "Bob B" && news_->allowImages(); }));
    EXPECT_TRUE(eventually([&] { return bob_->pendingCommand() == nullptr && club_->pendingCommand() == nullptr; }));
    EXPECT_EQ(club_->passwordOnlyHash(), "0a1b");
    // The undone list is stored again once the rollback has run.
    EXPECT_TRUE(eventually([&] { return storedList().find("Bob B") != std::string::npos; }));
}

// A dropped pipe fails the edits with the engine's own "connect error": they stay,
// pending and reported, until the unconfirmed changes are given up (as a reconnect does).
TEST_F(SupernodeEdits, AnEditOverADroppedPipeStaysPendingUntilTheUnconfirmedChangesAreGivenUp) {
    bob_->setFullName("Bob B");
    Server::get()->setSocketTcpPipe(nullptr);
    const size_t errorsBefore = events_->errorCodes().size();
    hub_->renameContact("bob", "Bobby");
    EXPECT_TRUE(eventually([&] {
        deliverEvents();
        return events_->errorCodes().size() == errorsBefore + 1;
    }));
    EXPECT_EQ(bob_->fullName(), "Bobby");
    EXPECT_EQ(pendingOf(bob_), "rename_contact");
    EXPECT_TRUE(hub_->getContactList()->rollBackPendingChanges());
    EXPECT_EQ(bob_->fullName(), "Bob B");
}

TEST_F(SupernodeEdits, ARollbackOfARemovalPutsTheContactBackFromThePendingDeletes) {
    auto dora = User::initWithName("dora");
    list_->addPendingDelete(dora);
    pushSigned({{"command", "rollback"}, {"data", {{"command", "remove_contact"}, {"name", "dora"}}}},
               supernodePair_.get());
    EXPECT_TRUE(eventually([&] { return list_->getUser("dora") != nullptr; }));
    EXPECT_EQ(list_->removePendingDelete(dora), nullptr);

    // A removal the supernode already confirmed is no longer among them: only logged.
    kit::log::Capture capture;
    pushSigned({{"command", "rollback"}, {"data", {{"command", "remove_contact"}, {"name", "erin"}}}},
               supernodePair_.get());
    EXPECT_TRUE(eventually([&] { return capture.contains("missing from pending deleteList"); }));
    EXPECT_EQ(list_->getUser("erin"), nullptr);
}

TEST_F(SupernodeEdits, OnlyTheCurrentSupernodesSignatureConfirmsAnEdit) {
    bob_->setPendingCommand(PendingCommand::initWithCommand("rename_contact"));
    const auto stranger = std::make_shared<RsaKeyPairImpl>(1024);
    const json echo = {{"command", "rename_contact"}, {"name", "bob"}, {"clts", 5000}};
    pushSigned(echo, stranger.get());                      // signed with another key
    pushSigned(echo, supernodePair_.get(), "sn-elsewhere");  // another supernode's name
    pushSigned({{"command", "add_contact"}, {"name", "zed"}, {"clts", 5001}}, supernodePair_.get());
    // The good one came after both; its time stamp is set after the user is added.
    ASSERT_TRUE(eventually([&] { return list_->getUser("zed") != nullptr && list_->getTimeStamp() == 5001; }));
    EXPECT_EQ(pendingOf(bob_), "rename_contact");
    pushSigned(echo, supernodePair_.get());
    EXPECT_TRUE(eventually([&] { return bob_->pendingCommand() == nullptr; }));
}

}  // namespace
}  // namespace tovik::test

namespace tovik::test {
namespace {

class StatusFrame : public SupernodeEdits {
protected:
    void SetUp() override {
        SupernodeEdits::SetUp();
        bob_->setPublicKey(bobPair_->getKeyPublic());
    }
    void push(const std::string& sender, const RsaKeyPairImpl* signer, const std::string& cid, const json& body) {
        ASSERT_TRUE(supernode_.sendToPipe(testnet::SubscribeAnswerer::signedPacket(signer, sender, cid, "", body.dump())));
    }
    const std::shared_ptr<RsaKeyPairImpl> bobPair_ = std::make_shared<RsaKeyPairImpl>(1024);
};

TEST_F(StatusFrame, TheSupernodeSpeaksForAnyoneItSignsForAndAContactOnlyForItself) {
    const auto stranger = std::make_shared<RsaKeyPairImpl>(1024);
    const json aboutBob = {{"command", "status_update"}, {"username", "bob"}, {"status", "online"}};
    const json asChannel = {{"command", "status_update"}, {"name", "news"}, {"users_online", 3}, {"status", "online"}};
    struct Case {
        const char* what;
        std::string sender;
        const RsaKeyPairImpl* signer;
        json body;
        const char* logged;  // nullptr: refused
    };
    const std::vector<Case> cases = {
        {"the supernode, signed", kSupernodeName, supernodePair_.get(), aboutBob, "[QC]-> User status update for bob - online"},
        {"the supernode about a channel", kSupernodeName, supernodePair_.get(), asChannel,
         "[QC]-> Channel status update for news - online"},
        {"the supernode, unsigned", kSupernodeName, nullptr, aboutBob, nullptr},
        {"the supernode's name, another key", kSupernodeName, stranger.get(), aboutBob, nullptr},
        {"a contact about itself", "bob", bobPair_.get(), aboutBob, "[QC]-> User status update for bob - online"},
        // Signed with a user's key: never an update of the channel it names.
        {"a contact naming a channel", "bob", bobPair_.get(), asChannel, "[QC]-> User status update for bob - online"},
        {"a contact, badly signed", "bob", stranger.get(), aboutBob, nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kit::log::Capture capture;
        const std::string cid = "cid-" + std::to_string(++n);
        push(c.sender, c.signer, cid, c.body);
        // A later good update shows that this one has been handled.
        push(kSupernodeName, supernodePair_.get(), cid + "-after",
             {{"command", "status_update"}, {"username", "zoe"}, {"status", "online"}});
        ASSERT_TRUE(eventually([&] { return hub_->lastStatusUpdateCid() == cid + "-after"; }));
        if (c.logged) {
            EXPECT_TRUE(capture.contains(c.logged));
            if (c.sender == "bob") {
                EXPECT_FALSE(capture.contains("status update for news"));
            }
        } else {
            EXPECT_TRUE(capture.contains("[QC] Invalid status message"));
            EXPECT_FALSE(capture.contains("status update for bob"));
        }
    }
}

TEST(SupernodeSignature, ThePipeVouchesOnlyOverTls) {
    CurrentSupernode::install(std::make_shared<test::FixedSupernode>(kSupernodeName, nullptr));
    const auto packet = testnet::SubscribeAnswerer::signedPacket(nullptr, kSupernodeName, "c", "r", "{}");
    ProtocolParser parser;
    parser.write(packet, 0, static_cast<int64_t>(packet.size()));
    parser.setViaTcpPipe(true);
    TovikClient hub;
    EXPECT_FALSE(Server::get()->isTLS());
    EXPECT_FALSE(hub.verifySupernodeSignature(parser));  // plain pipe, no signature
    CurrentSupernode::install(nullptr);
}

}  // namespace
}  // namespace tovik::test

namespace tovik::test {
namespace {

TEST_F(SupernodeRoadTest, ReputationComesAsItsEventAndAFailureAsItsError) {
    smart_.setReputation("hikers", "bob", {12, 5, 3, 7});
    hub_->doGetChannelTopUsers("hikers");
    hub_->doGetChannelUserReputation(std::string("hikers"), "bob");
    hub_->doGetChannelUserReputation(std::nullopt, "stranger");
    ASSERT_TRUE(eventually([&] {
        deliverEvents();
        return events_->events.values().size() >= 3;
    }));
    const auto types = events_->types();
    EXPECT_EQ(std::count(types.begin(), types.end(), EVENT_CHANNEL_TOP_USERS), 1);
    EXPECT_EQ(std::count(types.begin(), types.end(), EVENT_CHANNEL_USER_REPUTATION), 1);
    EXPECT_EQ(events_->errorCodes(), std::vector<int>{CLIENT_ERROR_CHANNEL_USER_REPUTATION_FAILED});
}

}  // namespace
}  // namespace tovik::test
