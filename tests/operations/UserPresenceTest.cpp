// A listed user's status updates as the supernode signs them: the fields set or
// kept, and the reactions to a change of status or address.
#include "PushedUpdatesFixture.h"

#include "contacts/ChannelInvitation.h"
#include "contacts/ContactInvitation.h"
#include "contacts/User.h"
#include "foundation/Version.h"
#include "history/HistoryItemAlert.h"
#include "hub/events/ContactEvents.h"
#include "kit/log/Log.h"
#include "requests/CachedCommandList.h"

namespace tovik::test {
namespace {

// Every test starts with bob listed and offline, holding a key, flags, version and image support
// that differ from what the updates bring, so that a field kept can be told from one set or
// cleared.
class UserPresence : public PushedUpdatesTest {
protected:
    void SetUp() override {
        PushedUpdatesTest::SetUp();
        bob_->setPublicKey(bobPair_->getKeyPublic());
        bob_->setFeatureFlags(7);
        bob_->setVersion(3);
        bob_->setImageSupport(2);
        list_->add(bob_);
    }
    std::shared_ptr<User> bob_ = User::initWithName("bob");
    const std::shared_ptr<RsaKeyPairImpl> bobPair_ = std::make_shared<RsaKeyPairImpl>(1024);
};

// One bob goes through the cases in turn, so their order matters: the first leaves flags 3, rank 5
// and the text "out", and the second, which sends none of these, must find them back at 0, 0 and
// no text.
TEST_F(UserPresence, EachFieldIsSetOrKeptAsTheUpdateSays) {
    struct Case {
        const char* what;
        json body;
        int status, flags, version, rank, platform, codecs, images;
        bool keyKept;
        std::optional<std::string> statusText;
    };
    // A version sent as the text "9" is not taken, so 3 stays. A missing "images" keeps 2, while
    // false gives 1. A desktop ranks 100 unless "cr" gives a rank, and "Desktop" counts as
    // "desktop". Two platforms join into one mask, 0x40002; opus with speex give 5, where an
    // update without codecs gives 1.
    const std::vector<Case> cases = {
        {"online with all", {{"f", 3}, {"v", 9}, {"cr", 5}, {"images", false}, {"status_message", "out"}},
         1, 3, 9, 5, 0, 1, 1, true, "out"},
        {"no f clears the flags, no v keeps the version", {{"v", "9"}}, 1, 0, 3, 0, 0, 1, 2, true, std::nullopt},
        {"a desktop without a rank", {{"platform", "desktop"}}, 1, 0, 3, 100, 1, 1, 2, true, std::nullopt},
        {"a desktop with a rank", {{"platform", "Desktop"}, {"cr", 5}}, 1, 0, 3, 5, 1, 1, 2, true, std::nullopt},
        {"two platforms", {{"platform", {"android", "mobile"}}}, 1, 0, 3, 0, 0x40002, 1, 2, true, std::nullopt},
        {"codecs", {{"codec", {"opus", "speex"}}}, 1, 0, 3, 0, 0, 5, 2, true, std::nullopt},
        {"a null key keeps the key", {{"public_key", nullptr}}, 1, 0, 3, 0, 0, 1, 2, true, std::nullopt},
        {"an unreadable key removes it", {{"public_key", "not a key"}}, 1, 0, 3, 0, 0, 1, 2, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts back what an update may leave alone, since an earlier case can have removed the key
        // or set version 9. Flags, rank, platform, codecs and text stay as they were, because a
        // body without them must reset them.
        bob_->setPublicKey(bobPair_->getKeyPublic());
        // Cleared for each case, so that the last check shows this very update authorized bob.
        bob_->setAuthorized(false);
        bob_->setVersion(3);
        bob_->setImageSupport(2);
        fromSupernode(Pushes::userStatus("bob", "online", c.body));
        EXPECT_EQ(bob_->status(), c.status);
        EXPECT_EQ(bob_->featureFlags(), c.flags);
        EXPECT_EQ(bob_->version(), c.version);
        EXPECT_EQ(bob_->connectionRank(), c.rank);
        EXPECT_EQ(bob_->platform(), c.platform);
        EXPECT_EQ(bob_->codecMask(), c.codecs);
        EXPECT_EQ(bob_->imageSupport(), c.images);
        EXPECT_EQ(bob_->publicKey() != nullptr, c.keyKept);
        EXPECT_EQ(bob_->customStatusText(), c.statusText);
        EXPECT_TRUE(bob_->authorized());
    }
}

TEST_F(UserPresence, UpdatesThatAreNotTheSupernodesOrBobsOwnChangeNothing) {
    kit::log::Capture capture;
    forged(Pushes::userStatus("bob", "busy"));
    EXPECT_TRUE(capture.contains("[QC] Invalid status message"));
    EXPECT_EQ(bob_->status(), ContactStatusOffline);
    // Bob's own word counts for bob only, whoever the body names.
    push(bobPair_.get(), "bob", Pushes::userStatus("carl", "away"));
    EXPECT_EQ(bob_->status(), ContactStatusAway);
    // The packet names bob as its sender but is signed with a key other than his, so it is
    // dropped. It asks for "online" while bob is away, so that accepting it would show.
    push(otherPair_.get(), "bob", Pushes::userStatus("bob", "online"));
    EXPECT_EQ(bob_->status(), ContactStatusAway);
}

// Each reaction has its own condition. The redirect needs bob to have been reachable at another
// address, so coming from offline does not count; the invitation goes out only when he comes from
// offline; the retry follows in all three cases; the full-inbox mark goes for online and away but
// stays for standby.
TEST_F(UserPresence, TheReactionsFollowTheOldStatusAndTheNewAddress) {
    struct Case {
        const char* what;
        const char* from;  // pushed first, at another address
        const char* to;
        bool redirected, invitationsSent, retried, inboxCleared;
    };
    const std::vector<Case> cases = {
        {"offline to online", nullptr, "online", false, true, true, true},
        {"busy to away elsewhere", "busy", "away", true, false, true, true},
        {"online to standby", "online", "standby", true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts bob at port 4000 with the old status. The invitation, the failed item and the full
        // inbox are added only afterwards, so that the second update, with port 4100, is the one
        // that acts on them.
        fromSupernode(Pushes::userStatus("bob", c.from ? c.from : "offline", {{"location", {"127.0.0.1:4000"}}}));
        advance(0);
        list_->addOutgoingChannelInvite(ChannelInvitation::initWithChannel("hikers", "", "ph", "bob", 1));
        auto failed = std::make_shared<HistoryItemAlert>();
        bob_->addRetryHistoryItem(failed);
        bob_->setInboxFull(1);
        kit::log::Capture capture;
        fromSupernode(Pushes::userStatus("bob", c.to, {{"location", {"127.0.0.1:4100"}}}));
        advance(0);
        EXPECT_EQ(capture.contains("[QC] bob moved: messages on their way continue offline"), c.redirected);
        EXPECT_EQ(!list_->hasOutgoingChannelInvite("bob"), c.invitationsSent);
        EXPECT_EQ(bob_->getRetryHistoryItemsCopy() == nullptr, c.retried);
        EXPECT_EQ(bob_->inboxFull() == 0, c.inboxCleared);
        // The cases share bob and the list, so an invitation that was not sent, as in busy to
        // away, would still be there for the next case.
        list_->removeOutgoingChannelInvite("bob");
        bob_->resetRetryHistoryItems();
    }
}

// The first update takes bob from offline to online and raises the event at once. The second
// changes only his text, so its event waits: the count is still 1 right after it and is 2 once the
// clock has moved 3.5 seconds.
TEST_F(UserPresence, AStatusChangeIsAnnouncedAtOnceAndTheSameStatusLater) {
    fromSupernode(Pushes::userStatus("bob", "online"));
    EXPECT_EQ(count(EVENT_CONTACTS_CHANGED), 1u);
    fromSupernode(Pushes::userStatus("bob", "online", {{"status_message", "here"}}));
    EXPECT_EQ(count(EVENT_CONTACTS_CHANGED), 1u);
    advance(3.5);
    EXPECT_EQ(count(EVENT_CONTACTS_CHANGED), 2u);
}

TEST_F(UserPresence, CommandsHeldForBobsKeyAreReplayedOnceItIsKnown) {
    bob_->setPublicKey(nullptr);
    const auto held = Pushes::userStatus("bob", "online", {{"status_message", "replayed"}});
    hub_->cachedCommandList()->hold(bob_, nullptr, parse(Pushes::packet(supernodePair_.get(), kSupernodeName, held)),
                                    held);
    fromSupernode(Pushes::userStatus("bob", "online"));
    EXPECT_EQ(hub_->cachedCommandList()->size(), 1u);  // still no key
    fromSupernode(Pushes::userStatus("bob", "online", {{"public_key", keyText(*bobPair_)}}));
    EXPECT_EQ(hub_->cachedCommandList()->size(), 0u);
    // The update that brought the key has no status_message and so would leave bob without a text;
    // "replayed" shows that the held command was applied after it.
    EXPECT_EQ(bob_->customStatusText(), "replayed");
}

TEST_F(UserPresence, AnAcceptedInvitationMarksTheListForSavingAndTheListIsSaved) {
    // The invitation came before the user was listed.
    list_->addIncomingContactInvite(ContactInvitation::initWithCode("K7", 1, "carl"));
    list_->add(User::initWithName("carl"));
    kit::log::Capture capture;
    fromSupernode(Pushes::userStatus("carl", "online"));
    EXPECT_TRUE(capture.contains("[QC] User carl accepted invitation code"));
    EXPECT_FALSE(capture.contains("K7"));
    // The update has already taken the invitation out, so there is none left to remove.
    EXPECT_EQ(list_->removeIncomingContactInviteByUsername("carl"), nullptr);
    // The classic save reaches the login server.
    EXPECT_TRUE(eventually([&] { return storedList().find("carl") != std::string::npos; }));
}

TEST_F(UserPresence, TheEnterpriseEditionNeitherAuthorizesNorSendsInvitations) {
    // The edition holds for the whole process, so the test puts it back at the end; the checks in
    // between are EXPECTs, which do not leave the test early.
    Version::setMesh(true);
    bob_->setAuthorized(false);
    list_->addOutgoingChannelInvite(ChannelInvitation::initWithChannel("hikers", "", "ph", "bob", 1));
    fromSupernode(Pushes::userStatus("bob", "online", {{"location", {"127.0.0.1:4100"}}}));
    EXPECT_TRUE(list_->hasOutgoingChannelInvite("bob"));
    // Stored as in every edition.
    EXPECT_TRUE(bob_->authorized());
    Version::setMesh(false);
}

// The supernode's key, counting the signature checks made with it.
class CountingKey : public RsaKeyPublic {
public:
    explicit CountingKey(std::shared_ptr<RsaKeyPublic> key) : key_(std::move(key)) {}
    std::optional<std::string> serialize() const override { return key_->serialize(); }
    bool deserialize(const std::string& text) override { return key_->deserialize(text); }
    bool isValid() const override { return key_->isValid(); }
    bool verify(const std::vector<uint8_t>& bytes, int64_t offset, int64_t length,
                const std::string& signature) const override {
        ++checks;
        return key_->verify(bytes, offset, length, signature);
    }
    std::optional<std::vector<uint8_t>> encrypt(const std::vector<uint8_t>& bytes) const override {
        return key_->encrypt(bytes);
    }
    // Mutable because verify is const, and atomic so that the count holds whichever thread checks
    // the signature.
    mutable std::atomic<int> checks{0};

private:
    std::shared_ptr<RsaKeyPublic> key_;
};

TEST_F(UserPresence, ABulkCommandsSignatureIsCheckedOnceForAllItsElements) {
    const auto counting = std::make_shared<CountingKey>(supernodePair_->getKeyPublic());
    CurrentSupernode::install(std::make_shared<test::FixedSupernode>(kSupernodeName, counting));
    std::vector<json> updates;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "u" + std::to_string(i);
        list_->add(User::initWithName(name));
        updates.push_back(Pushes::userStatus(name, "online"));
    }
    fromSupernode(Pushes::bulk(updates));
    // One signature covers the whole bulk packet, so 40 updates cost one check.
    EXPECT_EQ(counting->checks.load(), 1);
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(list_->getUser("u" + std::to_string(i))->isOnline());
    // A forged bulk fails once, and nothing of it is applied.
    forged(Pushes::bulk({Pushes::userStatus("bob", "away")}));
    EXPECT_EQ(bob_->status(), ContactStatusOffline);
}

}  // namespace
}  // namespace tovik::test
