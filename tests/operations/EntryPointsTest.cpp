// The public operations as the command thread sees them: the command each
// queues with its data, and the refusals; the classic road's edits and the
// list the hub builds from the store.
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "wire/ContactSignerLookup.h"
#include "foundation/RsaKeysImpl.h"
#include "contacts/User.h"
#include "foundation/PersistentStorageImpl.h"
#include "foundation/StringHelper.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "signin/AccountManager.h"
#include "signin/LoginServerConnector.h"
#include "support/Eventually.h"
#include "support/Recorder.h"
#include "support/StoredAccount.h"
#include "support/TestDeployment.h"
#include "testnet/WebServer.h"

#include <gtest/gtest.h>

#include <functional>

namespace tovik::test {
namespace {

using Id = InternalCommandId;
using Dictionary = CommandValue::Dictionary;

// Checks the hub's public operations mainly by the commands they queue. record() puts handlers
// into the hub's dispatch table that store a command's id and data in commands_, and the tests
// compare that log with what the call should have produced. Commands run apart from the test body,
// so a test waits for an expected count or for a marker command before it reads the log. Further
// tests look at direct effects: channel password hashes, the classic protocol's saves, and
// invitation codes resolved by a local web site. The StoredContactList tests make their own hub,
// because they switch accounts underneath it.
class EntryPoints : public ::testing::Test {
protected:
    void SetUp() override {
        // The account is activated first, since getContactList() builds the list of whichever
        // account is active.
        account_ = activateStoredAccount(std::make_shared<AccountEntry>("ann", "", false));
        hub_ = std::make_shared<TovikClient>();
        list_ = hub_->getContactList();
        list_->add(bob_);
        list_->add(news_);
    }
    // Records every command of these ids instead of running its worker.
    void record(std::initializer_list<int> ids) {
        // The handler receives the data but not the command it was called for, so id is captured
        // by value. Ids left out here keep their real workers, so a test must name every command
        // whose work should not run.
        for (int id : ids)
            hub_->commandDispatchTable().add(id, [this, id](TovikClient&, const CommandValue& data) {
                commands_.add({id, data});
            });
    }
    // Waits for at least count commands, so the result can be longer. After a timeout it can be
    // shorter, which is why callers assert the size before they index into it.
    std::vector<std::pair<int, CommandValue>> waitFor(size_t count) {
        EXPECT_TRUE(eventually([&] { return commands_.values().size() >= count; }));
        return commands_.values();
    }

    std::shared_ptr<AccountEntry> account_;
    std::shared_ptr<TovikClient> hub_;
    std::shared_ptr<ContactList> list_;
    std::shared_ptr<User> bob_ = User::initWithName("bob");
    std::shared_ptr<Channel> news_ = Channel::initWithName("news");
    Recorder<std::pair<int, CommandValue>> commands_;
};

TEST_F(EntryPoints, EachOperationQueuesItsCommandWithItsDataAndRefusalsQueueNothing) {
    struct Case {
        const char* what;
        std::function<void(TovikClient&)> call;
        int id;  // -1: nothing is queued
        // Nil means that the data is not compared. Refusals use it, and so do rows such as
        // ADD_CONTACT, whose data holds a user created inside the call.
        CommandValue data;
        const char* refusal;  // the error line of a refused call, or nullptr
    };
    // Typed as the base class, so that the call and the expected data both use a Contact pointer
    // to the same object.
    const std::shared_ptr<Contact> bob = bob_;
    // The rows also pin down how left-out arguments are queued: an absent filter, channel name or
    // theme address becomes empty text, a block without release and duration carries -1 for both,
    // and an update without a password has "setPassword" false. In the second row the channel
    // shares its name with the listed user bob, yet nothing is queued, so the kind of contact
    // counts as well as the name.
    const std::vector<Case> cases = {
        {"remove a listed contact", [&](TovikClient& h) { h.removeContact(bob, true); }, Id::REMOVE_CONTACT,
         Dictionary{{"contact", bob}, {"delete", true}}, nullptr},
        {"remove a search result of another kind",
         [](TovikClient& h) { h.removeContact(Channel::initWithName("bob"), false); }, -1, nullptr, nullptr},
        {"add a contact", [](TovikClient& h) { h.addContact("carl", true); }, Id::ADD_CONTACT, nullptr, nullptr},
        {"add no one", [](TovikClient& h) { h.addContact("", true); }, -1, nullptr, nullptr},
        {"decline", [](TovikClient& h) { h.declineContactRequest("carl", true); }, Id::DECLINE_CONTACT,
         Dictionary{{"user", "carl"}, {"block", true}}, nullptr},
        {"connect", [](TovikClient& h) { h.connectChannel("news"); }, Id::CONNECT_CHANNEL,
         Dictionary{{"name", "news"}, {"readOnly", false}}, nullptr},
        {"connect no name", [](TovikClient& h) { h.connectChannel("", true); }, -1, nullptr,
         "[QC] ConnectChannel: Name is nil!"},
        {"block a channel user", [](TovikClient& h) { h.blockChannelUser("news", "eve"); }, Id::BLOCK_CHANNEL_USER,
         Dictionary{{"channel", "news"}, {"user", "eve"}, {"release", -1}, {"duration", -1}}, nullptr},
        {"kick without a user", [](TovikClient& h) { h.kickChannelUser("news", ""); }, -1, nullptr,
         "[QC] kickChannelUser missing channel [news] or user []"},
        {"moderator without a channel", [](TovikClient& h) { h.addChannelModerator("", "eve"); }, -1, nullptr,
         "[QC] addChannelModerator missing channel or moderator"},
        {"admin", [](TovikClient& h) { h.addChannelAdmin("news", "eve"); }, Id::ADD_ADMIN,
         Dictionary{{"channel", "news"}, {"user", "eve"}}, nullptr},
        {"blocked list", [](TovikClient& h) { h.getBlockedChannelUsers("news", 10, 50, true, std::nullopt); },
         Id::GET_BLOCKED_CHANNEL_USERS,
         Dictionary{{"channel", "news"}, {"offset", 10}, {"limit", 50}, {"exact", true}, {"filter", ""}}, nullptr},
        {"blocked list without a channel", [](TovikClient& h) { h.getMutedChannelUsers("", 0, 1, false, "x"); }, -1,
         nullptr, nullptr},
        {"admin details without a channel", [](TovikClient& h) { h.getChannelAdminDetails(""); }, -1, nullptr,
         "[QC] getChannelAdminDetails: empty channel name"},
        {"report a user without a message", [](TovikClient& h) { h.reportUser("eve", 1, "", "news"); }, -1, nullptr,
         "[QC] reportUser missing user or message"},
        {"report a user", [](TovikClient& h) { h.reportUser("eve", 1, "spam", std::nullopt); }, Id::REPORT_USER,
         Dictionary{{"user", "eve"}, {"message", "spam"}, {"type", 1}, {"channelname", ""}}, nullptr},
        {"update a channel", [](TovikClient& h) { h.updateChannel("news", "d", true, std::nullopt, 2); },
         Id::UPDATE_CHANNEL,
         Dictionary{{"name", "news"}, {"description", "d"}, {"type", 2}, {"passwordProtected", true},
                    {"setPassword", false}, {"password", ""}},
         nullptr},
        {"user reputation", [](TovikClient& h) { h.getUserReputation("eve"); }, Id::GET_USER_REPUTATION,
         Dictionary{{"user", "eve"}}, nullptr},
        {"top users without a channel", [](TovikClient& h) { h.getChannelTopUsers(""); }, -1, nullptr, nullptr},
        {"theme list", [](TovikClient& h) { h.getThemeList(std::nullopt); }, Id::GET_THEME_LIST,
         Dictionary{{"themeserverurl", ""}}, nullptr},
        {"channel details signed out", [&](TovikClient& h) { h.getChannelDetails(news_); }, -1, nullptr, nullptr},
        {"channel details",
         [&](TovikClient& h) {
             // The hub is shared by all rows and stays signed in from here on, so this row has to
             // come after the signed-out one.
             h.setSignedIn(true);
             h.getChannelDetails(news_);
         },
         Id::GET_CHANNEL_DETAILS, nullptr, nullptr},
    };
    // Commands that should be refused are recorded too, such as KICK_CHANNEL_USER. If one were
    // queued after all, it would show up in the log and fail its row. GET_THEME_LIST is also
    // needed for the marker.
    record({Id::REMOVE_CONTACT, Id::ADD_CONTACT, Id::DECLINE_CONTACT, Id::CONNECT_CHANNEL, Id::BLOCK_CHANNEL_USER,
            Id::KICK_CHANNEL_USER, Id::ADD_MODERATOR, Id::ADD_ADMIN, Id::GET_BLOCKED_CHANNEL_USERS,
            Id::GET_MUTED_CHANNEL_USERS, Id::GET_CHANNEL_ADMIN_DETAILS, Id::REPORT_USER, Id::UPDATE_CHANNEL,
            Id::GET_USER_REPUTATION, Id::GET_CHANNEL_USERS_REPUTATION, Id::GET_THEME_LIST, Id::GET_CHANNEL_DETAILS});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each row, so that an error line logged by an earlier row cannot
        // satisfy a later one.
        kit::log::Capture capture;
        // The log grows across rows, and this is where the current row's commands begin.
        const size_t before = commands_.values().size();
        c.call(*hub_);
        // A marker command shows that whatever the call queued has run.
        hub_->getThemeList("marker");
        const CommandValue marker = Dictionary{{"themeserverurl", "marker"}};
        // The size check matters because the previous row also ended with a marker: without it,
        // that old entry would end the wait at once.
        ASSERT_TRUE(eventually([&] {
            const auto seen = commands_.values();
            return seen.size() > before && seen.back().second == marker;
        }));
        const auto seen = commands_.values();
        // Takes what lies between the start of the row and its marker. In the first row before is
        // 0 and the log grows to two entries, leaving the removal. In the second before is 2 and
        // just the marker follows, leaving nothing.
        std::vector<std::pair<int, CommandValue>> queued(seen.begin() + static_cast<long>(before), seen.end() - 1);
        if (c.id < 0) {
            EXPECT_TRUE(queued.empty());
        } else {
            // ASSERT, because the next lines read queued[0].
            ASSERT_EQ(queued.size(), 1u);
            EXPECT_EQ(queued[0].first, c.id);
            if (!c.data.isNil()) {
                EXPECT_TRUE(queued[0].second == c.data);
            }
        }
        if (c.refusal) {
            EXPECT_TRUE(capture.contains(c.refusal));
        }
    }
}

TEST_F(EntryPoints, AddingAContactQueuesANewUserOfThatNameAndTwoRemovalsBothRun) {
    record({Id::ADD_CONTACT, Id::REMOVE_CONTACT});
    const auto carol = User::initWithName("carol");
    list_->add(carol);
    hub_->addContact("carl", false, "K1", true);
    hub_->removeContact(bob_, false);
    // The two removals concern different contacts and must both stay queued; the later one may not
    // replace the earlier.
    hub_->removeContact(carol, false);
    const auto seen = waitFor(3);
    ASSERT_EQ(seen.size(), 3u);
    const auto user = seen[0].second["user"].asObject<User>();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->name(), "carl");
    // The second argument of addContact was false, and the new user carries it as its authorized
    // state.
    EXPECT_FALSE(user->authorized());
    EXPECT_EQ(seen[0].second["invite"].asText(), "K1");
    EXPECT_TRUE(seen[0].second["type"].asBool());
    // Compares pointers: the command holds the listed contact itself, not another user of the same
    // name.
    EXPECT_EQ(seen[1].second["contact"].asObject<Contact>(), bob_);
    EXPECT_EQ(seen[2].second["contact"].asObject<Contact>(), carol);
}

TEST_F(EntryPoints, AChannelPasswordIsStoredAsItsTwoHashes) {
    struct Case {
        const char* what;
        std::string password;
        bool hashed;
        std::string onlyHash, hash;
    };
    const std::string md5 = StringHelper::md5hex("pw");
    // The first hash is the MD5 of the password, or the given text if it is already hashed. The
    // second is the MD5 of the first followed by the user name in capitals, so "pw" for ann gives
    // md5(md5("pw") + "ANN"). The order of rows matters: connecting without a password clears the
    // second hash but leaves the first as the row before set it, hence "0a1b" again.
    const std::vector<Case> cases = {
        {"plain", "pw", false, md5, StringHelper::md5hex(md5 + "ANN")},
        {"already hashed", "0a1b", true, "0a1b", StringHelper::md5hex("0a1bANN")},
        {"none", "", false, "0a1b", ""},
    };
    hub_->setUsername("ann");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hub_->connectChannel("news", c.password, c.hashed);
        // Read without waiting, as the hashes are expected to be in place when connectChannel()
        // returns.
        EXPECT_EQ(news_->passwordOnlyHash(), c.onlyHash);
        EXPECT_EQ(news_->passwordHash(), c.hash);
    }
}

TEST_F(EntryPoints, TheClassicRoadMarksTheListAndQueuesOneSave) {
    // Version 1 selects the classic road, where a list edit is saved with the whole list instead
    // of being sent as a command of its own.
    LoginServerConnector::setServerProtocolVersion(1);
    // SAVE_ROOT_LIST is recorded although none is expected, so that a stray one would spoil the
    // count below.
    record({Id::SAVE_CONTACT_LIST, Id::SAVE_ROOT_LIST, Id::MUTE_USER});
    EXPECT_TRUE(hub_->renameContact("bob", "Bobby"));
    EXPECT_FALSE(hub_->renameContact("bob", "Bobby"));  // already shown so
    // The rename leaves the list marked as differing from the server's copy until a save has run,
    // and here the save is merely recorded.
    EXPECT_FALSE(hub_->contactsSynchronized());
    hub_->allowImages(false, "news");  // marks the list only
    hub_->addMutedUser("carl");        // sent on both roads
    const auto seen = waitFor(2);
    // The mute is queued last, so a second save from the repeated rename or from allowImages()
    // would already stand before it.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, Id::SAVE_CONTACT_LIST);
    EXPECT_EQ(seen[1].first, Id::MUTE_USER);
    EXPECT_EQ(bob_->fullName(), "Bobby");
    // No pending command is left on the contact, since on this road the saved list carries the
    // change.
    EXPECT_EQ(bob_->pendingCommand(), nullptr);
}

TEST(StoredContactList, TheHubBuildsEachAccountsListFromItsStoreOnce) {
    auto* storage = PersistentStorageImpl::getInstance();
    const auto ann = activateStoredAccount(std::make_shared<AccountEntry>("ann", "", false));
    ContactList stored;
    stored.add(User::initWithName("bob"));
    // Written in the list's own JSON form under the account's file name, before the hub first asks
    // for the list.
    storage->put(ann->getContactsFilename(), stored.toJSON().dump());
    TovikClient hub;
    const auto list = hub.getContactList();
    EXPECT_NE(list->getUser("bob"), nullptr);
    // The same object comes back, so changes made through one pointer are seen through the other.
    EXPECT_EQ(hub.getContactList(), list);

    // The hub stays the same while the active account changes, so the next call must build a new
    // list rather than return ann's.
    const auto zoe = activateStoredAccount(std::make_shared<AccountEntry>("zoe", "", false));
    storage->put(zoe->getContactsFilename(), "not a list");
    const auto zoes = hub.getContactList();
    EXPECT_NE(zoes, list);
    EXPECT_EQ(zoes->getUser("bob"), nullptr);
    // Text that cannot be parsed still yields a usable list object, with the failure recorded on
    // it. Nothing of ann's list is carried over.
    EXPECT_TRUE(zoes->loadFailed());
}

}  // namespace
}  // namespace tovik::test

namespace tovik::test {
namespace {

// The invitation site named by the deployment, before the hub is made.
class InvitationCodes : public EntryPoints {
protected:
    void SetUp() override {
        // The site has to be running before its authority is written into the deployment. If this
        // or the next step fails, the fatal failure makes the test framework skip the test body,
        // so hub_ is not used unset.
        ASSERT_TRUE(site_.start());
        ASSERT_TRUE(useDeployment([&](nlohmann::json& deployment) {
            deployment["hosts"]["invitationServer"] = site_.authority();
        }));
        EntryPoints::SetUp();
    }
    testnet::WebServer site_;
};

TEST_F(InvitationCodes, ACodeOfTheSiteAddsItsInviterAndKeepsTheInvitationWithoutLoggingTheCode) {
    record({Id::ADD_CONTACT, Id::SAVE_CONTACT_LIST});
    kit::log::Capture capture;
    EXPECT_TRUE(hub_->addIncomingContactInvite("K9SECRET"));
    const auto seen = waitFor(2);
    ASSERT_EQ(seen.size(), 2u);
    // The name comes from the site's answer, as the code itself does not contain it.
    EXPECT_EQ(seen[0].second["user"].asObject<User>()->name(), "inviter");
    EXPECT_EQ(seen[0].second["invite"].asText(), "K9SECRET");
    EXPECT_EQ(seen[1].first, Id::SAVE_CONTACT_LIST);
    ASSERT_NE(list_->getIncomingContactInvite("K9SECRET"), nullptr);
    EXPECT_EQ(list_->getIncomingContactInvite("K9SECRET")->username(), "inviter");
    // The hub's own lines (the contact model's are its own affair).
    for (const auto& line : capture.texts()) {
        if (line.rfind("[QC]", 0) == 0) {
            EXPECT_EQ(line.find("K9SECRET"), std::string::npos) << line;
        }
    }
    // Shows that the hub did log its handling of a code. Otherwise the loop above could pass for
    // want of lines to look at.
    EXPECT_TRUE(capture.contains("[QC] handleInvitationCode"));

    site_.stop();
    // With the site stopped the code cannot be resolved, and the call reports failure.
    EXPECT_FALSE(hub_->addIncomingContactInvite("K10"));
}

}  // namespace
}  // namespace tovik::test

namespace tovik::test {
namespace {

TEST(StoredContactList, AfterAnAccountSwitchTheFormerListsContactsSignNothing) {
    activateStoredAccount(std::make_shared<AccountEntry>("ann", "", false));
    TovikClient hub;
    auto bob = User::initWithName("bob");
    bob->setPublicKey(std::make_shared<RsaKeyPairImpl>(1024)->getKeyPublic());
    hub.getContactList()->add(bob);
    // Fetched once and used across the switch, so it has to follow the active account and not stay
    // with the list it first served.
    const auto lookup = ContactSignerLookup::installed();
    ASSERT_TRUE(lookup->getContact("bob", ContactTypeUser));
    activateStoredAccount(std::make_shared<AccountEntry>("zoe", "", false));
    EXPECT_FALSE(lookup->getContact("bob", ContactTypeUser));  // no list of zoe's is held yet
    hub.getContactList();
    // Building zoe's list must not bring back bob, who was added to ann's.
    EXPECT_FALSE(lookup->getContact("bob", ContactTypeUser));
}

}  // namespace
}  // namespace tovik::test
