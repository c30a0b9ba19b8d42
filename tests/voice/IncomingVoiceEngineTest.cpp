// The engine's incoming side: registration, the ready-to-play decision, the
// re-evaluations, the factors, the idle check and the conversation context rule.
#include "voice/MessageManager.h"

#include "audio/CodecId.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/SelectedContact.h"
#include "contacts/User.h"
#include "foundation/DataContainer.h"
#include "foundation/TimeHelper.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "voice/MessageInContext.h"
#include "voice/MessageOutContext.h"
#include "voice/MessageTunnel.h"

#include "history/HistoryItemAudioIn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

namespace tovik {
namespace {

const std::vector<uint8_t> kOpusHeader = {0x80, 0x3E, 3, 20};

// A hub with users bob and kim and the channel news in its list; the engine's
// queued work is drained before it goes.
struct Scene {
    Scene() {
        hub_->setOnlineStatus(ContactStatusOnline);  // the status outlives a hub
        for (const auto& contact : {std::static_pointer_cast<Contact>(bob_), std::static_pointer_cast<Contact>(kim_),
                                    std::static_pointer_cast<Contact>(news_)}) {
            contact->setStatus(ContactStatusOnline);
            hub_->getContactList()->add(contact);
        }
    }
    ~Scene() {
        engine()->setOutContext(nullptr);
        if (const auto current = engine()->getActiveMessageIn()) current->close();
        drain();
    }
    const std::shared_ptr<MessageManager>& engine() const { return hub_->getMessageManager(); }
    // Every block queued on the engine so far has run (the end is synchronous).
    void drain() {
        for (int round = 0; round < 3; ++round) engine()->onMessageInEnd(bob_, -1, true, 0, nullptr);
    }
    int32_t begin(const std::shared_ptr<Contact>& contact, int32_t id, double timestamp = 0,
                  const std::shared_ptr<ChannelUser>& speaker = nullptr) {
        return engine()->onMessageInBegin(contact, speaker, id, kCodecOpus, kOpusHeader, 60, timestamp, nullptr,
                                          std::nullopt, nullptr, 0, std::string("uid-") + std::to_string(id),
                                          std::nullopt, false);
    }
    // A user message announced on its first packet (its buffer is short).
    std::shared_ptr<MessageInContext> ready(const std::shared_ptr<Contact>& contact, int32_t id, double timestamp = 0) {
        EXPECT_EQ(begin(contact, id, timestamp), MessageManager::InBeginAccepted);
        engine()->onMessageInData(id, 0, std::vector<uint8_t>(20, 1));
        drain();
        return engine()->findIncoming(id);
    }

    std::shared_ptr<TovikClient> hub_ = std::make_shared<TovikClient>();
    std::shared_ptr<User> bob_ = User::initWithName("bob");
    std::shared_ptr<User> kim_ = User::initWithName("kim");
    std::shared_ptr<Channel> news_ = Channel::initWithName("news", false, true);
};

class IncomingVoiceEngineTest : public ::testing::Test, public Scene {
protected:
    void SetUp() override { kit::Clock::useManualTime(1e9); }
};

TEST_F(IncomingVoiceEngineTest, ABeginIsAcceptedOnceRefusedForAnotherContactsIdAndNeedsAContact) {
    EXPECT_EQ(begin(nullptr, 1), MessageManager::InBeginNoContact);
    EXPECT_EQ(begin(bob_, 1), MessageManager::InBeginAccepted);
    EXPECT_EQ(begin(bob_, 1), MessageManager::InBeginAccepted);
    EXPECT_EQ(engine()->getInActive().size(), 1u);
    EXPECT_EQ(begin(kim_, 1), MessageManager::InBeginRefused);
    EXPECT_EQ(engine()->getInActive().size(), 1u);
}

// Each sender draws his ids at random, and a message that has all come may wait long
// for its turn to play: another sender's message under its id takes the id's packets
// and end from then on, and each plays what was its own.
TEST_F(IncomingVoiceEngineTest, AnotherSendersMessageMayBeginUnderTheIdOfOneThatHasAllCome) {
    const auto bobs = ready(bob_, 5);
    // More packets than the player's buffers take while the clock stands: it plays on.
    constexpr int32_t kBobsPackets = 20;
    for (int64_t id = 1; id < kBobsPackets; ++id) engine()->onMessageInData(5, id, std::vector<uint8_t>(20, 1));
    ASSERT_TRUE(engine()->onMessageInEnd(bob_, 5, true, kBobsPackets, nullptr));
    ASSERT_TRUE(bobs->isComplete());
    ASSERT_EQ(engine()->getActiveMessageIn(), bobs) << "still playing";
    ASSERT_EQ(begin(news_, 5), MessageManager::InBeginAccepted);
    const auto news = engine()->findIncoming(5);
    ASSERT_NE(news, bobs);
    EXPECT_EQ(begin(kim_, 5), MessageManager::InBeginRefused) << "news's is still coming";
    for (int64_t id = 0; id < 3; ++id) engine()->onMessageInData(5, id, std::vector<uint8_t>(20, 2));
    ASSERT_TRUE(engine()->onMessageInEnd(news_, 5, true, 3, nullptr));
    drain();
    EXPECT_TRUE(news->isComplete());
    EXPECT_EQ(news->slotCount(), 3);
    EXPECT_EQ(bobs->slotCount(), kBobsPackets);
    EXPECT_EQ(engine()->getActiveMessageIn(), bobs);
}

// A channel relays each speaker's message under the id that speaker drew: a begin
// under the id of another speaker's message is another sender's, as between users;
// the same speaker's begin again is the same message.
TEST_F(IncomingVoiceEngineTest, ASpeakersBeginUnderTheIdOfAnotherSpeakersMessageInTheChannelIsAnotherSenders) {
    const auto ann = ChannelUser::initWithName("ann"), cy = ChannelUser::initWithName("cy");
    ASSERT_EQ(begin(news_, 7, 0, ann), MessageManager::InBeginAccepted);
    const auto anns = engine()->findIncoming(7);
    ASSERT_NE(anns, nullptr);
    EXPECT_EQ(begin(news_, 7, 0, ChannelUser::initWithName("ANN")), MessageManager::InBeginAccepted);
    EXPECT_EQ(engine()->findIncoming(7), anns) << "ann's begin again";
    EXPECT_EQ(begin(news_, 7, 0, cy), MessageManager::InBeginRefused) << "ann's is still coming";

    for (int64_t id = 0; id < 20; ++id) engine()->onMessageInData(7, id, std::vector<uint8_t>(20, 1));
    ASSERT_TRUE(engine()->onMessageInEnd(news_, 7, true, 20, nullptr));
    ASSERT_TRUE(anns->isComplete());
    ASSERT_EQ(begin(news_, 7, 0, cy), MessageManager::InBeginAccepted);
    const auto cys = engine()->findIncoming(7);
    EXPECT_NE(cys, anns);
    ASSERT_NE(cys, nullptr);
    EXPECT_EQ(cys->getAuthor(), cy);
}

TEST_F(IncomingVoiceEngineTest, AReadyMessagePlaysOrWaitsWithItsReason) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> setUp;
        double age;
        bool plays;
        int32_t flags;
    };
    const std::vector<Case> cases = {
        {"free", [](auto&) {}, 0, true, 0},
        {"busy", [](auto& t) { t.hub_->setOnlineStatus(ContactStatusBusy); }, 0, false, AutoStartBlockBusy},
        {"muted", [](auto& t) { t.bob_->setMuted(true); }, 0, false, AutoStartBlockMuted},
        {"solo on another contact",
         [](auto& t) {
             t.hub_->setActiveContact(t.kim_);
             t.hub_->setSolo(true);
         },
         0, false, AutoStartBlockSolo},
        {"old", [](auto&) {}, 180, false, AutoStartBlockCanceled},
        {"in a call", [](auto& t) { t.engine()->disableMessagePlayback(PlaybackDisableInCall); }, 0, false, 0},
        {"history playing", [](auto& t) { t.engine()->disableMessagePlayback(PlaybackDisableHistoryOpened); }, 0,
         false, AutoStartBlockHistoryPlayback},
        {"an outgoing message",
         [](auto& t) {
             const auto out = MessageOutContext::initWithClient(t.hub_);
             out->setContact(t.kim_);
             t.engine()->setOutContext(out);
         },
         0, false, 0},
        {"another current message", [](auto& t) { t.ready(t.kim_, 99); }, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene fresh;
        c.setUp(fresh);
        const auto message = fresh.ready(fresh.bob_, 5, c.age ? TimeHelper::getServerSystemTime() - c.age : 0);
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->readyToPlay());
        EXPECT_EQ(fresh.engine()->getActiveMessageIn() == message, c.plays);
        EXPECT_EQ(message->disableAutoStartFlags(), c.flags);
        EXPECT_EQ(fresh.bob_->getPendingMessagesCount(), c.plays ? 0 : 1);
    }
}

TEST_F(IncomingVoiceEngineTest, AWaitingMessageStartsWhenItsReasonIsReevaluatedAway) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> block, lift;
    };
    const std::vector<Case> cases = {
        {"busy", [](auto& t) { t.hub_->setOnlineStatus(ContactStatusBusy); },
         [](auto& t) {
             t.hub_->setOnlineStatus(ContactStatusOnline);
             t.engine()->checkBusy(false);
         }},
        {"solo",
         [](auto& t) {
             t.hub_->setActiveContact(t.kim_);
             t.hub_->setSolo(true);
         },
         [](auto& t) { t.engine()->checkSolo(nullptr); }},
        {"a phone call", [](auto& t) { t.engine()->disableMessagePlayback(PlaybackDisableInCall); },
         [](auto& t) { t.engine()->enableMessagePlayback(PlaybackDisableInCall); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene fresh;
        c.block(fresh);
        const auto message = fresh.ready(fresh.bob_, 5);
        ASSERT_EQ(fresh.engine()->getActiveMessageIn(), nullptr);
        fresh.hub_->setSolo(false);
        c.lift(fresh);
        fresh.drain();
        EXPECT_EQ(fresh.engine()->getActiveMessageIn(), message);
        EXPECT_EQ(message->disableAutoStartFlags(), 0);
    }
}

TEST_F(IncomingVoiceEngineTest, TheSubchannelAndUntrustedReevaluationsSetAndClearTheirBits) {
    hub_->setOnlineStatus(ContactStatusBusy);  // nothing starts: only the bits are watched
    const auto moderated = Channel::initWithName("mods", true, true);
    moderated->setChannelOptions(ChannelOptionKurat);
    moderated->setMuteAllUntrusted(true);
    moderated->setStatus(ContactStatusOnline);
    hub_->getContactList()->add(moderated);
    const auto listed = hub_->getContactList()->getChannel("mods");
    ASSERT_EQ(engine()->onMessageInBegin(listed, ChannelUser::initWithName("al"), 9, kCodecOpus, kOpusHeader, 60, 0,
                                         nullptr, std::nullopt, nullptr, 0, std::nullopt, std::nullopt, false),
              MessageManager::InBeginAccepted);
    const auto message = engine()->findIncoming(9);
    ASSERT_TRUE(message->isUntrustedUser());

    auto elsewhere = std::make_shared<SelectedContact>();
    elsewhere->setContact(listed);
    elsewhere->setSubchannel("team");
    auto everyone = std::make_shared<SelectedContact>();
    everyone->setContact(listed);
    struct Case {
        const char* name;
        std::function<void()> reevaluate;
        int32_t bit;
        bool set;
    };
    const std::vector<Case> cases = {
        {"another subchannel selected", [&] { engine()->checkSubchannel(elsewhere); }, AutoStartBlockModerating, true},
        {"no subchannel selected", [&] { engine()->checkSubchannel(everyone); }, AutoStartBlockModerating, false},
        {"untrusted muted, another subchannel", [&] { engine()->checkMuteUntrusted(listed, elsewhere); },
         AutoStartBlockUntrusted, true},
        {"untrusted no longer muted",
         [&] {
             listed->setMuteAllUntrusted(false);
             engine()->checkMuteUntrusted(listed, elsewhere);
         },
         AutoStartBlockUntrusted, false},
    };
    for (const auto& c : cases) {
        c.reevaluate();
        drain();
        EXPECT_EQ(message->isAutoStartDisabled(c.bit), c.set) << c.name;
    }
}

TEST_F(IncomingVoiceEngineTest, BusyModeStopsTheCurrentMessageAndSendsItBackToPending) {
    const auto message = ready(bob_, 5);
    ASSERT_EQ(engine()->getActiveMessageIn(), message);
    EXPECT_TRUE(engine()->isReceiving());
    EXPECT_EQ(engine()->getIncomingContact(), bob_);
    EXPECT_EQ(engine()->getIncomingSpeakerUsername(), "bob");
    engine()->checkBusy(true);
    drain();
    EXPECT_EQ(engine()->getActiveMessageIn(), nullptr);
    EXPECT_FALSE(engine()->isReceiving());
    EXPECT_TRUE(message->isAutoStartDisabled(AutoStartBlockBusy));
    EXPECT_EQ(bob_->getPendingMessagesCount(), 1);
}

TEST_F(IncomingVoiceEngineTest, AnIdleMessageIsCompletedByTheHalfSecondCheckWhichThenStops) {
    ASSERT_EQ(begin(news_, 3), MessageManager::InBeginAccepted);
    const auto message = engine()->findIncoming(3);
    for (int tick = 0; tick < 29; ++tick) {
        kit::Clock::advance(0.5);
        drain();
    }
    EXPECT_FALSE(message->isComplete());  // 14.5 s: not yet
    for (int tick = 0; tick < 4; ++tick) {
        kit::Clock::advance(0.5);
        drain();
    }
    EXPECT_TRUE(message->isComplete());
    // The last-chance start found it empty and dropped it; the check stopped.
    EXPECT_TRUE(engine()->getInActive().empty());
    const auto pending = kit::Clock::pendingTimers();
    kit::Clock::advance(0.5);
    drain();
    EXPECT_LE(kit::Clock::pendingTimers(), pending);
}

TEST_F(IncomingVoiceEngineTest, AnEndCompletesTheMessageAndReportsLostPackets) {
    ASSERT_EQ(begin(bob_, 8), MessageManager::InBeginAccepted);
    engine()->onMessageInData(8, 19, std::vector<uint8_t>(20, 1));
    auto lost = std::make_shared<DataContainer>(false);
    EXPECT_TRUE(engine()->onMessageInEnd(bob_, 8, true, 40, lost));
    EXPECT_TRUE(lost->boolValue());  // 20 of 40
    EXPECT_TRUE(engine()->findIncoming(8) == nullptr || engine()->findIncoming(8)->isComplete());
    EXPECT_FALSE(engine()->onMessageInEnd(bob_, 77, true, 1, nullptr));
    EXPECT_FALSE(engine()->onMessageInEnd(nullptr, 8, true, 1, nullptr));
}

// A message is saved as it completes; the program that quits or signs out while it
// still plays stops it by force, which saves it again: its length must stay as it came.
TEST_F(IncomingVoiceEngineTest, AMessageStoppedByForceWhilePlayingAfterItsEndKeepsItsLength) {
    const auto message = ready(bob_, 5);
    ASSERT_EQ(engine()->getActiveMessageIn(), message);
    // Twenty packets: more than the player's buffers take while the clock stands, so
    // it cannot reach the end before the forced stop.
    constexpr int32_t kPackets = 20;
    for (int64_t id = 1; id < kPackets; ++id) engine()->onMessageInData(5, id, std::vector<uint8_t>(20, 1));
    ASSERT_TRUE(engine()->onMessageInEnd(bob_, 5, true, kPackets, nullptr));
    drain();
    ASSERT_TRUE(message->isComplete());
    ASSERT_NE(message->getHistoryItem(), nullptr);
    EXPECT_EQ(message->getHistoryItem()->duration(), kPackets * 60);
    ASSERT_EQ(engine()->getActiveMessageIn(), message) << "still playing";
    engine()->stopCurrentInMessage(true, false);
    drain();
    EXPECT_EQ(message->getHistoryItem()->duration(), kPackets * 60) << "twenty packets of 60 ms";
}

TEST_F(IncomingVoiceEngineTest, AShortBufferAnnouncesAtOnceButStartsThePlayerAtAFullBuffer) {
    const auto message = ready(bob_, 5);
    ASSERT_EQ(engine()->getActiveMessageIn(), message);
    ASSERT_TRUE(message->earlyAlert());
    message->onDecoderReady(nullptr);  // prepared: still waiting for the buffer
    EXPECT_TRUE(message->earlyAlert());
    for (int64_t id = 1; id < 13; ++id) engine()->onMessageInData(5, id, std::vector<uint8_t>(20, 1));
    drain();
    EXPECT_TRUE(message->earlyAlert());
    engine()->onMessageInData(5, 13, std::vector<uint8_t>(20, 1));  // the 14th slot
    drain();
    EXPECT_FALSE(message->earlyAlert());
}

TEST_F(IncomingVoiceEngineTest, PlaybackFailuresRestartAfterOneTwoAndThreeSecondsThenGiveUp) {
    hub_->makeClientQueue();
    const auto message = ready(bob_, 5);
    ASSERT_EQ(engine()->getActiveMessageIn(), message);
    for (int failure = 1; failure <= 3; ++failure) {
        message->onPlayerPlaybackError(nullptr);
        const auto delays = kit::Clock::pendingTimerDelays();
        EXPECT_NE(std::find(delays.begin(), delays.end(), double(failure)), delays.end()) << failure;
    }
    EXPECT_EQ(engine()->getActiveMessageIn(), message);
    message->onPlayerPlaybackError(nullptr);  // the fourth: the engine gives up on it
    drain();
    EXPECT_EQ(engine()->getActiveMessageIn(), nullptr);
    EXPECT_EQ(bob_->getPendingMessagesCount(), 1);
    EXPECT_FALSE(message->getHistoryItem()->read());
}

TEST_F(IncomingVoiceEngineTest, TheLastMessagePlaysAgainUnlessAMessageIsBeingSent) {
    const auto message = ready(bob_, 5);
    engine()->onMessageInPlayComplete(message);
    drain();
    ASSERT_EQ(engine()->getActiveMessageIn(), nullptr);
    EXPECT_TRUE(engine()->hasLastMessage());

    const auto out = MessageOutContext::initWithClient(hub_);
    out->setContact(kim_);
    engine()->setOutContext(out);
    engine()->repeatLastIncomingMessage();
    drain();
    EXPECT_EQ(engine()->getActiveMessageIn(), nullptr);

    engine()->setOutContext(nullptr);
    engine()->repeatLastIncomingMessage();
    drain();
    EXPECT_EQ(engine()->getActiveMessageIn(), message);
    EXPECT_EQ(message->resumePosition(), 0);  // from its first packet
}

TEST_F(IncomingVoiceEngineTest, PlaybackFactorsAreNamedInBitOrder) {
    EXPECT_EQ(MessageManager::playbackFactorToString(0), "Allowed");
    EXPECT_EQ(MessageManager::playbackFactorToString(3), "InCall HistoryOpened ");
    EXPECT_EQ(MessageManager::playbackFactorToString(32), "UserActivatesHistory ");
}

TEST_F(IncomingVoiceEngineTest, TheConversationContextRule) {
    hub_->setUsername("ann");
    const auto moderated = Channel::initWithName("mods", true, true);  // the user owns it: may moderate
    moderated->setChannelOptions(ChannelOptionKurat);
    const auto listened = Channel::initWithName("talk", false, true);
    struct Case {
        const char* name;
        std::shared_ptr<Contact> contact;
        std::optional<std::string> subChannel, channelUser;
        int32_t role;
        std::optional<std::string> author;
        std::shared_ptr<Contact> active;
        std::optional<std::string> activeSubchannel, activeChannelUser;
        bool same;
    };
    const std::vector<Case> cases = {
        {"both nil", nullptr, {}, {}, 0, {}, nullptr, {}, {}, true},
        {"one nil", bob_, {}, {}, 0, {}, nullptr, {}, {}, false},
        {"another contact", bob_, {}, {}, 0, {}, kim_, {}, {}, false},
        {"a user whatever the subchannels", bob_, "x", {}, 0, {}, bob_, "y", {}, true},
        {"a listener in no subchannel", listened, "x", {}, 1, "al", listened, {}, {}, true},
        {"a listener in the message's subchannel", listened, "x", {}, 1, "al", listened, "x", {}, true},
        {"a listener in another subchannel", listened, "y", {}, 1, "al", listened, "x", {}, false},
        {"an untrusted author to the whole channel, admin selected with him", moderated, {}, {}, 0, "al", moderated,
         "admin", "al", true},
        {"a trusted author to the whole channel", moderated, {}, {}, 1, "al", moderated, "admin", "al", false},
        {"another untrusted author", moderated, {}, {}, 0, "bo", moderated, "admin", "al", false},
        {"to the user personally, nothing selected", listened, {}, "ann", 1, "al", listened, {}, {}, true},
        {"to the user personally, its author selected", moderated, {}, "ann", 1, "al", moderated, {}, "al", true},
        {"to the user personally, another author selected", moderated, {}, "ann", 1, "al", moderated, {}, "bo",
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine()->isSameContext(c.contact, c.subChannel, c.channelUser, c.role, c.author, c.active,
                                          c.activeSubchannel, c.activeChannelUser),
                  c.same)
            << c.name;
    }
}

TEST_F(IncomingVoiceEngineTest, ANewIncomingMessageIsOneOfTheConversationAtMostFiveSecondsOld) {
    const double now = TimeHelper::getServerSystemTime();
    ASSERT_EQ(begin(bob_, 1, now - 6), MessageManager::InBeginAccepted);
    EXPECT_EQ(engine()->findNewIncomingMessage(bob_, std::nullopt, std::nullopt, 0), nullptr);
    ASSERT_EQ(begin(bob_, 2, now - 4), MessageManager::InBeginAccepted);
    const auto found = engine()->findNewIncomingMessage(bob_, std::nullopt, std::nullopt, 0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->messageId(), 2);
    EXPECT_EQ(engine()->findNewIncomingMessage(kim_, std::nullopt, std::nullopt, 0), nullptr);
}

// ---- Incoming tunnels ---------------------------------------------------------------------

class IncomingTunnelTest : public IncomingVoiceEngineTest {
protected:
    std::shared_ptr<MessageTunnelIn> open(const std::shared_ptr<Contact>& contact, const std::string& uid = "uid-t") {
        return engine()->onTunnelInCreate(contact, kCodecOpus, kOpusHeader, 60, nullptr, uid);
    }
    std::vector<std::shared_ptr<MessageInContext>> messagesOf(const std::shared_ptr<Contact>& contact) const {
        std::vector<std::shared_ptr<MessageInContext>> found;
        for (const auto& message : engine()->getInActive())
            if (message->getContact()->isSame(contact)) found.push_back(message);
        return found;
    }
};

TEST_F(IncomingTunnelTest, PacketsStartAMessageFirstAndAfterAJumpJoinTheCurrentOneAndAreLateAfterAPause) {
    const auto tunnel = open(bob_);
    ASSERT_NE(tunnel, nullptr);
    enum Expect { NewMessage, SameMessage, Late };
    struct Step {
        bool pauseFirst;
        int64_t packetId;
        Expect expect;
    };
    const std::vector<Step> steps = {
        {false, 400, NewMessage},   // a fresh tunnel's first packet
        {false, 1000, NewMessage},  // 600 past the last packet
        {false, 1200, SameMessage},
        {true, 1300, SameMessage},  // the pause is the one the jump's ended message owed
        {true, 1400, Late},         // within 500 of the last packet, after the current one's pause
        {false, 1900, NewMessage},
    };
    size_t messages = 0;
    // The messages the tunnel has carried: a jump completes the one before, which
    // then need not stay queued.
    std::set<int64_t> carried;
    for (const auto& step : steps) {
        if (step.pauseFirst) {
            ASSERT_TRUE(engine()->onTunnelInPause(bob_, "uid-next", 3, nullptr));
        }
        kit::log::Capture capture;
        engine()->onMessageInData(tunnel->tunnelId(), step.packetId, std::vector<uint8_t>(20, 1));
        drain();
        if (step.expect == NewMessage) ++messages;
        if (tunnel->autoId() > 0) carried.insert(tunnel->autoId());
        ASSERT_EQ(carried.size(), messages) << step.packetId;
        EXPECT_EQ(capture.contains("[MM] Skip this packet, it's late"), step.expect == Late) << step.packetId;
        if (step.expect == Late) continue;
        const auto current = engine()->findIncoming(static_cast<int32_t>(tunnel->autoId()));
        ASSERT_NE(current, nullptr) << step.packetId;
        EXPECT_FALSE(current->isComplete()) << step.packetId;
        EXPECT_GE(current->messageId(), MessageManager::kFirstAutoMessageId);
        EXPECT_TRUE(current->isTunneled());
        EXPECT_EQ(current->firstTunnelPacketValue(), tunnel->firstPacketId());
        // The packet lands in its slot counted from the message's first packet.
        EXPECT_EQ(current->slotCount(), step.packetId - tunnel->firstPacketId() + 1) << step.packetId;
        EXPECT_EQ(tunnel->lastPacketId(), step.packetId);
    }
    // The next message's history id is the one the pause named.
    EXPECT_EQ(tunnel->uid(), "uid-next");
}

// Bob's pause of a message over the tunnel is lost: the jump of his next message's
// packets ends it, so that it holds the next one back no longer, and the pause, a
// resend pass late, is that message's own: the next message goes on with its packets.
TEST_F(IncomingTunnelTest, AJumpEndsAMessageWhosePauseIsLostAndTheLatePauseIsThatMessagesOwn) {
    const auto tunnel = open(bob_);
    const std::vector<uint8_t> packet(20, 1);
    auto current = [&] { return engine()->findIncoming(static_cast<int32_t>(tunnel->autoId())); };
    engine()->onMessageInData(tunnel->tunnelId(), 0, packet);
    drain();
    const auto first = current();
    ASSERT_NE(first, nullptr);
    engine()->onMessageInData(tunnel->tunnelId(), 600, packet);
    drain();
    const auto next = current();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, first);
    EXPECT_TRUE(first->isComplete());
    EXPECT_FALSE(next->isComplete());

    EXPECT_TRUE(engine()->onTunnelInPause(bob_, "uid-next", 3, nullptr));
    EXPECT_FALSE(next->isComplete());
    EXPECT_EQ(tunnel->autoId(), next->messageId());
    engine()->onMessageInData(tunnel->tunnelId(), 601, packet);
    drain();
    EXPECT_EQ(next->slotCount(), 2);

    EXPECT_TRUE(engine()->onTunnelInPause(bob_, "uid-after", 2, nullptr));
    EXPECT_TRUE(next->isComplete());
    EXPECT_EQ(tunnel->autoId(), -1);
}

// Bob's next message comes with a begin of its own while his tunnel's message,
// whose pause was lost, is still open: that message is over. Kim's begin is not his.
TEST_F(IncomingTunnelTest, ABeginOfTheSendersOwnEndsHisTunnelsOpenMessage) {
    const auto tunnel = open(bob_);
    engine()->onMessageInData(tunnel->tunnelId(), 0, std::vector<uint8_t>(20, 1));
    drain();
    const auto streamed = engine()->findIncoming(static_cast<int32_t>(tunnel->autoId()));
    ASSERT_NE(streamed, nullptr);
    ASSERT_EQ(begin(kim_, 8), MessageManager::InBeginAccepted);
    EXPECT_FALSE(streamed->isComplete());
    ASSERT_EQ(begin(bob_, 7), MessageManager::InBeginAccepted);
    EXPECT_TRUE(streamed->isComplete());
    EXPECT_FALSE(engine()->findIncoming(7)->isComplete());
    // The pause, a resend pass late, changes nothing for the new message.
    EXPECT_TRUE(engine()->onTunnelInPause(bob_, "uid-next", 1, nullptr));
    EXPECT_FALSE(engine()->findIncoming(7)->isComplete());
}

// Kim's begin under the id of bob's tunnel would take the tunnel's packets, which carry
// its id: it is refused as one under the id of bob's message is, and bob's packets stay
// his. Bob's own begin under it ends his tunnel's message as any of his does.
TEST_F(IncomingTunnelTest, ABeginUnderTheIdOfAnotherSendersTunnelIsRefused) {
    const auto tunnel = open(bob_);
    ASSERT_NE(tunnel, nullptr);
    EXPECT_EQ(begin(kim_, tunnel->tunnelId()), MessageManager::InBeginRefused);
    engine()->onMessageInData(tunnel->tunnelId(), 0, std::vector<uint8_t>(20, 1));
    drain();
    EXPECT_TRUE(messagesOf(kim_).empty());
    ASSERT_EQ(messagesOf(bob_).size(), 1u);
    EXPECT_EQ(messagesOf(bob_)[0]->slotCount(), 1);
    EXPECT_EQ(begin(bob_, tunnel->tunnelId()), MessageManager::InBeginAccepted);
}

// Bob's message over his tunnel whose own pause never comes, lost, or taken by the
// message before it, whose pause never came either (a pause goes to the oldest
// message that a jump ended before its pause), still ends: at the jump of his next
// message, at the tunnel's cancel, or when his keep-alives stop and the tunnel goes.
TEST_F(IncomingTunnelTest, AMessageWhosePauseNeverComesEndsAtTheNextJumpTheCancelOrTheTunnelsEnd) {
    const std::vector<uint8_t> packet(20, 1);
    struct Ending {
        const char* name;
        std::function<void(Scene&, const MessageTunnelIn&)> end;
    };
    const std::vector<Ending> endings = {
        {"the next message's jump",
         [&](Scene& scene, const MessageTunnelIn& tunnel) {
             scene.engine()->onMessageInData(tunnel.tunnelId(), tunnel.lastPacketId() + 600, packet);
         }},
        {"the tunnel's cancel",
         [](Scene& scene, const MessageTunnelIn&) { scene.engine()->onTunnelInCancel(scene.bob_); }},
        // His packets still come, so that the message is not idle, but no keep-alive.
        {"the tunnel's end without keep-alives",
         [&](Scene& scene, const MessageTunnelIn& tunnel) {
             int32_t next = tunnel.lastPacketId();
             for (double waited = 0; waited <= MessageTunnelIn::kInValiditySeconds; waited += 4) {
                 kit::Clock::advance(4);
                 scene.engine()->onMessageInData(tunnel.tunnelId(), ++next, packet);
                 scene.drain();
             }
             scene.engine()->tunnels().onTunnelTimer();
         }},
    };
    for (const bool takenByTheOneBefore : {false, true}) {
        for (const auto& ending : endings) {
            SCOPED_TRACE(std::string(ending.name) + (takenByTheOneBefore ? ", its pause taken" : ", its pause lost"));
            Scene scene;
            const auto tunnel = scene.engine()->onTunnelInCreate(scene.bob_, kCodecOpus, kOpusHeader, 60, nullptr, "u");
            scene.engine()->onMessageInData(tunnel->tunnelId(), 0, packet);
            if (takenByTheOneBefore) {
                scene.engine()->onMessageInData(tunnel->tunnelId(), 600, packet);
                scene.drain();
                ASSERT_TRUE(scene.engine()->onTunnelInPause(scene.bob_, "u-next", 1, nullptr));
            }
            scene.drain();
            const auto message = scene.engine()->findIncoming(static_cast<int32_t>(tunnel->autoId()));
            ASSERT_NE(message, nullptr);
            ASSERT_FALSE(message->isComplete());
            ending.end(scene, *tunnel);
            scene.drain();
            EXPECT_TRUE(message->isComplete());
        }
    }
}

TEST_F(IncomingTunnelTest, AutoIdsWrapFromTheLargestIdBackToTheFirstWithoutGivingIt) {
    constexpr int32_t first = MessageManager::kFirstAutoMessageId;
    constexpr int32_t last = MessageManager::kMaxAutoMessageId;
    struct Case {
        int32_t counter;
        std::vector<int32_t> ids;
    };
    for (const auto& c : std::vector<Case>{{last - 1, {last - 1, first, first + 1}},
                                           {last, {first, first + 1}},
                                           {first, {first, first + 1}}}) {
        SCOPED_TRACE(c.counter);
        engine()->setAutoMessageCounter(c.counter);
        std::vector<int32_t> ids;
        for (size_t i = 0; i < c.ids.size(); ++i) ids.push_back(engine()->generateAutoMessageId());
        EXPECT_EQ(ids, c.ids);
    }
    // A counter among the outgoing ids is refused and the one in force kept.
    kit::log::Capture capture;
    engine()->setAutoMessageCounter(32767);
    EXPECT_EQ(engine()->autoMessageCounter(), first + 2);
    EXPECT_TRUE(capture.contains("[MM] Auto message counter 32767 refused: below 16777216"));
    // A tunnel's new message at the wrap takes the first id.
    engine()->setAutoMessageCounter(last);
    const auto tunnel = open(bob_);
    engine()->onMessageInData(tunnel->tunnelId(), 400, std::vector<uint8_t>(20, 1));
    drain();
    const auto received = messagesOf(bob_);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received.back()->messageId(), first);
}

TEST_F(IncomingTunnelTest, APacketForNoMessageAndNoValidTunnelIsDroppedWithTheErrorLine) {
    const auto tunnel = open(bob_);
    kit::log::Capture capture;
    engine()->onMessageInData(tunnel->tunnelId() + 1, 0, std::vector<uint8_t>(20, 1));
    drain();
    EXPECT_TRUE(capture.contains("[MM] onMessageInData - Error - MessageId: " + std::to_string(tunnel->tunnelId() + 1) +
                                 " Tunnel: (null) valid: NO"));
    // 45 s without a keep-alive: the tunnel is no longer valid.
    kit::Clock::advance(MessageTunnelIn::kInValiditySeconds + 1);
    engine()->onMessageInData(tunnel->tunnelId(), 0, std::vector<uint8_t>(20, 1));
    drain();
    EXPECT_TRUE(capture.contains("Tunnel: " + std::to_string(tunnel->tunnelId()) + " valid: NO"));
    EXPECT_TRUE(messagesOf(bob_).empty());
}

TEST_F(IncomingTunnelTest, ASecondSetupRefreshesTheTunnelUnderItsIdAndAnOldWindowsClientGetsNone) {
    const auto first = open(bob_);
    ASSERT_NE(first, nullptr);
    const auto again = engine()->onTunnelInCreate(bob_, kCodecSpeex, {1, 2}, 20, nullptr, "uid-2");
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->codecId(), kCodecSpeex);
    EXPECT_EQ(again->packetDuration(), 20);
    // No incoming message or other tunnel shares the id.
    EXPECT_EQ(engine()->tunnels().findTunnelInWithId(first->tunnelId()), first);
    EXPECT_NE(open(kim_)->tunnelId(), first->tunnelId());

    EXPECT_EQ(open(nullptr), nullptr);
    auto old = User::initWithName("old");
    old->setVersion(0);
    old->setPlatform(0x10000);
    EXPECT_EQ(open(old), nullptr);
    old->setVersion(2);
    EXPECT_NE(open(old), nullptr);
}

TEST_F(IncomingTunnelTest, APauseEndsTheCurrentMessageCompleteACancelEndsItIncomplete) {
    for (const bool pause : {true, false}) {
        EXPECT_FALSE(engine()->onTunnelInPause(bob_, "u", 5, nullptr));
        EXPECT_FALSE(engine()->onTunnelInCancel(bob_));
        const auto tunnel = open(bob_);
        engine()->onMessageInData(tunnel->tunnelId(), 0, std::vector<uint8_t>(20, 1));
        drain();
        const auto message = engine()->findIncoming(static_cast<int32_t>(tunnel->autoId()));
        ASSERT_NE(message, nullptr);
        const auto lost = std::make_shared<DataContainer>(false);
        if (pause) {
            EXPECT_TRUE(engine()->onTunnelInPause(bob_, "u", 5, lost));
            EXPECT_EQ(tunnel->autoId(), -1);
            // Four of the five packets announced never came.
            EXPECT_TRUE(lost->boolValue());
            EXPECT_NE(engine()->tunnels().findTunnelIn(bob_), nullptr);
        } else {
            EXPECT_TRUE(engine()->onTunnelInCancel(bob_));
            EXPECT_EQ(engine()->tunnels().findTunnelIn(bob_), nullptr);
        }
        EXPECT_TRUE(message->isComplete()) << pause;
        engine()->onTunnelCancelAll(bob_);
        engine()->removeIncoming(message);
    }
}

TEST_F(IncomingTunnelTest, AKeepAliveNeedsTheTunnelsIdAndACancelAllEndsTheMessageOverTheOutgoingTunnel) {
    EXPECT_FALSE(engine()->onTunnelInKeepAlive(bob_, 1));
    EXPECT_FALSE(engine()->onTunnelInKeepAlive(nullptr, 1));
    const auto tunnel = open(bob_);
    kit::Clock::advance(30);
    EXPECT_FALSE(engine()->onTunnelInKeepAlive(bob_, tunnel->tunnelId() + 1));
    EXPECT_TRUE(engine()->onTunnelInKeepAlive(bob_, tunnel->tunnelId()));
    kit::Clock::advance(30);
    EXPECT_TRUE(tunnel->isValid());

    auto out = std::make_shared<MessageTunnelOut>(bob_);
    out->setTunnelId(77);
    engine()->tunnels().addTunnelOut(out);
    const auto message = MessageOutContext::initWithClient(hub_);
    message->setContact(bob_);
    message->setMessageId(77);
    engine()->setOutContext(message);
    kit::log::Capture capture;
    engine()->onTunnelCancelAll(bob_);
    drain();
    EXPECT_TRUE(capture.contains("[MM] Cancelling tunnel out [77] from bob"));
    EXPECT_EQ(engine()->tunnels().findTunnelIn(bob_), nullptr);
    EXPECT_EQ(engine()->tunnels().findTunnelOut(bob_), nullptr);
    EXPECT_EQ(engine()->getActiveMessageOut(), nullptr);
}

}  // namespace
}  // namespace tovik
