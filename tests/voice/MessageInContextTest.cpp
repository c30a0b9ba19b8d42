/*
 * Feeds one incoming voice message by hand and reads back what it makes of it. Packets go in
 * through onData by id and land in slots; the slot list, the loss and byte counts and the state
 * flags are then compared. Readiness, completion and resume points follow from how many slots
 * there are, and the timeouts from the manual clock set before each test. Playback is checked
 * either by calling the decoder callbacks directly, with the codec id set to 0 so that no decoder
 * runs alongside, or through play() with a decoder, which then has to be closed.
 */
#include "kit/runloop/RunLoop.h"
#include "voice/MessageInContext.h"

#include "audio/CodecId.h"
#include "audio/Player.h"
#include "contacts/Channel.h"
#include "contacts/User.h"
#include "foundation/AesKeyImpl.h"
#include "foundation/EncipherImpl.h"
#include "foundation/TimeHelper.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "voice/MessageManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>

namespace tovik {
namespace {

std::vector<uint8_t> payload(uint8_t tag, size_t length = 20) { return std::vector<uint8_t>(length, tag); }

// 16 kHz, three 20 ms frames a packet.
const std::vector<uint8_t> kOpusHeader = {0x80, 0x3E, 3, 20};

// One incoming message on a hub of its own, on the manual clock, with no history.
class MessageInContextTest : public ::testing::Test {
protected:
    void SetUp() override { kit::Clock::useManualTime(1e9); }
    // The engine hears of ready and complete messages on its queue: let it finish
    // before the hub goes.
    void TearDown() override {
        const auto& engine = client_->getMessageManager();
        for (int round = 0; round < 3; ++round) engine->onMessageInEnd(bob_, -1, true, 0, nullptr);
        // A message the engine started holds a decoder: it goes before the process ends.
        if (const auto current = engine->getActiveMessageIn()) current->close();
    }

    // The defaults give an unenciphered message with time 0 and 60 ms packets, which agrees with
    // the three 20 ms frames in kOpusHeader. Passing bob_ makes it a user's message and channel_ a
    // channel's; early alert, the announced packet count and trust differ between the two.
    std::shared_ptr<MessageInContext> configured(const std::shared_ptr<Contact>& contact,
                                                 const std::shared_ptr<AesKey>& key = nullptr, double time = 0,
                                                 int32_t duration = 60) {
        auto context = MessageInContext::initWithClient(client_, 7);
        EXPECT_TRUE(context->configure(contact, author_, duration, time, kCodecOpus, kOpusHeader, key, false,
                                       std::nullopt, nullptr, 0, std::string("srv-1")));
        return context;
    }
    // Folds two cases into one: an index without an entry and an entry without a packet both give
    // nullopt. A test that has to tell a lost slot from one past the end checks slotCount() as
    // well.
    static std::optional<std::vector<uint8_t>> slot(const MessageInContext& context, int64_t index) {
        const auto entry = context.audioData()->getAtIndex(index);
        return entry ? *entry : std::nullopt;
    }

    // Declared first and so destroyed last: members go in reverse order, which releases the
    // contacts below before the client.
    std::shared_ptr<TovikClient> client_ = std::make_shared<TovikClient>();
    std::shared_ptr<User> bob_ = User::initWithName("bob");
    std::shared_ptr<Channel> channel_ = Channel::initWithName("news");
    std::shared_ptr<ChannelUser> author_ = ChannelUser::initWithName("carol");
};

// The list is extended to the highest id, so 0, 1, 2 and 5 make six slots. Slots 3 and 4 are the
// two lost ones, and 4 x 20 bytes make 80. The late packet then gives 2 - 1 = 1 lost and 80 + 30 =
// 110 bytes.
TEST_F(MessageInContextTest, PacketsFillSlotsByIdGapsCountAsLostAndDuplicatesReplace) {
    const auto context = configured(channel_);
    for (int64_t id : {0, 1, 2, 5}) context->onData(id, payload(uint8_t(id)));
    EXPECT_EQ(context->slotCount(), 6);
    EXPECT_EQ(context->lostPackets(), 2);
    EXPECT_EQ(slot(*context, 3), std::nullopt);
    EXPECT_EQ(slot(*context, 4), std::nullopt);
    EXPECT_EQ(context->recordDataAmount(), 80);

    context->onData(4, payload(4, 30));  // late
    EXPECT_EQ(context->lostPackets(), 1);
    EXPECT_EQ(context->recordDataAmount(), 110);

    context->onData(2, payload(9));  // a duplicate replaces, counting nothing
    EXPECT_EQ(slot(*context, 2), payload(9));
    EXPECT_EQ(context->lostPackets(), 1);
    EXPECT_EQ(context->recordDataAmount(), 110);

    // Nothing, an empty payload and an id below the tunnel's first are ignored, but
    // the idle limit drops to 10 s.
    const auto tunnelled = configured(channel_);
    EXPECT_EQ(tunnelled->idleTimeout(), 15);
    // Ids count from this base: 1200 becomes slot 0, and 1199 would fall before the list.
    tunnelled->setFirstTunnelPacket(1200);
    tunnelled->onData(1199, payload(1));
    tunnelled->onData(1201, std::nullopt);
    tunnelled->onData(1201, std::vector<uint8_t>());
    EXPECT_EQ(tunnelled->slotCount(), 0);
    EXPECT_EQ(tunnelled->idleTimeout(), 10);
    tunnelled->onData(1200, payload(1));
    EXPECT_EQ(slot(*tunnelled, 0), payload(1));
}

TEST_F(MessageInContextTest, TheSlotListNeverGrowsPastItsCap) {
    const auto context = configured(channel_);
    // Making room for this id fills the list to kMaxSlots, but the packet itself is not kept, so
    // the last slot reads as lost.
    context->onData(MessageInContext::kMaxSlots - 1, payload(1));  // the append that reaches the cap drops it
    EXPECT_EQ(context->slotCount(), MessageInContext::kMaxSlots);
    EXPECT_EQ(slot(*context, MessageInContext::kMaxSlots - 1), std::nullopt);
    for (int64_t id : {int64_t(MessageInContext::kMaxSlots), int64_t(MessageInContext::kMaxSlots) + 1, int64_t(1) << 40})
        context->onData(id, payload(2));
    EXPECT_EQ(context->slotCount(), MessageInContext::kMaxSlots);
    context->onData(10, payload(3));  // inside the list it is still stored
    EXPECT_EQ(slot(*context, 10), payload(3));

    const auto fresh = configured(channel_);
    // Cut to 32 bits this id would be 0, and the packet would land in slot 0 and give a count of
    // 1. The expected 0 therefore also shows that the id is handled at full width.
    fresh->onData(int64_t(1) << 40, payload(2));  // a huge id on an empty list appends nothing
    EXPECT_EQ(fresh->slotCount(), 0);
}

// With a key set, a packet is deciphered on its way to the slot, so a copy that fails has no
// payload to store. It must leave a good slot alone instead of emptying it. At a new id it still
// opens a slot, which keeps later packets in their places.
TEST_F(MessageInContextTest, AShortOrBrokenCopyNeverErasesAGoodPayload) {
    const auto key = AesKeyImpl::newKey();
    EncipherImpl encipher;
    encipher.setKey(key);
    const auto plain = payload(5);
    const auto sealed = *encipher.encode(plain, 0, int64_t(plain.size()));
    const auto context = configured(channel_, key);

    // Id 3 comes first, so slots 0 to 2 are lost and the count starts at 3. The short copy at id 4
    // makes it 4, the broken one at id 5 makes it 5.
    context->onData(3, sealed);
    ASSERT_EQ(slot(*context, 3), plain);
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
    };
    int64_t next = 4;
    for (const Case& c : {Case{"short", {1, 2}}, Case{"broken", payload(7, 5)}}) {
        const int32_t lost = context->lostPackets();
        context->onData(3, c.data);
        EXPECT_EQ(slot(*context, 3), plain) << c.name;
        EXPECT_EQ(context->lostPackets(), lost) << c.name;
        context->onData(next, c.data);  // a new slot stays empty and counts as lost
        EXPECT_EQ(slot(*context, next), std::nullopt) << c.name;
        EXPECT_EQ(context->lostPackets(), lost + 1) << c.name;
        ++next;
    }
}

TEST_F(MessageInContextTest, AKeySetAfterPacketsDeciphersTheStoredOnes) {
    const auto key = AesKeyImpl::newKey();
    EncipherImpl encipher;
    encipher.setKey(key);
    const auto plain = payload(6);
    const auto context = configured(channel_);
    context->onData(0, *encipher.encode(plain, 0, int64_t(plain.size())));
    // Slot 0 holds the sealed bytes until now. setKey goes back over the filled slots, or packets
    // that arrived before their key would stay unreadable.
    context->setKey(key);
    EXPECT_EQ(slot(*context, 0), plain);
}

TEST_F(MessageInContextTest, ReadinessComesWithAJitterBufferOfSlotsTheEarlyAlertOrTheLastChance) {
    // The default 0.8 s at 60 ms makes 14 packets.
    const auto channelMessage = configured(channel_);
    // 800 / 60 is 13.3, rounded up so that the buffer covers at least the whole 0.8 s.
    ASSERT_EQ(channelMessage->jitterSize(), 14);
    EXPECT_FALSE(channelMessage->earlyAlert());
    // Slots are counted here, not received packets: id 12 alone opens 13, one short, and id 13
    // makes 14 with two packets in them.
    channelMessage->onData(12, payload(1));  // 13 slots, most of them empty
    EXPECT_FALSE(channelMessage->readyToPlay());
    channelMessage->onData(13, payload(1));
    EXPECT_TRUE(channelMessage->readyToPlay());

    // A user's 14 x 60 ms lie under one second: announced on the first packet.
    const auto userMessage = configured(bob_);
    EXPECT_TRUE(userMessage->earlyAlert());
    userMessage->onData(0, payload(1));
    EXPECT_TRUE(userMessage->readyToPlay());

    // Five packets of fourteen: ready only when completed.
    const auto shortMessage = configured(channel_);
    for (int64_t id = 0; id < 5; ++id) shortMessage->onData(id, payload(1));
    EXPECT_FALSE(shortMessage->readyToPlay());
    // No more packets will come to fill the buffer, so completion makes the message ready as it
    // is; otherwise one shorter than the buffer could not be played.
    shortMessage->setComplete();
    EXPECT_TRUE(shortMessage->readyToPlay());
    EXPECT_TRUE(shortMessage->isComplete());
    shortMessage->setComplete();  // once only
    EXPECT_TRUE(shortMessage->isComplete());
}

TEST_F(MessageInContextTest, APacketBelowTheResumePointIsStoredButCannotMakeItReady) {
    const auto context = configured(channel_);
    context->setResumePosition(20);
    // Id 15 opens 16 slots, more than the 14 that are enough without a resume point, so it is the
    // resume point at 20 that holds readiness back.
    context->onData(15, payload(1));
    EXPECT_EQ(slot(*context, 15), payload(1));
    EXPECT_FALSE(context->readyToPlay());
}

TEST_F(MessageInContextTest, AnIdleMessageCompletesAfterFifteenSecondsOrTenOnceDataCame) {
    struct Case {
        bool withData;
        double idle;
    };
    for (const Case& c : {Case{false, 15}, Case{true, 10}}) {
        const auto context = configured(channel_);
        if (c.withData) context->onData(0, payload(1));
        kit::Clock::advance(c.idle - 0.5);
        EXPECT_FALSE(context->checkReceiveTimedOut()) << c.idle;
        kit::Clock::advance(1);
        // The check itself completes a message it finds idle, and a complete one no longer times
        // out: hence true once and then false. The clock stands at 15.5 s or 10.5 s here, after a
        // first look half a second before the limit.
        EXPECT_TRUE(context->checkReceiveTimedOut()) << c.idle;
        EXPECT_TRUE(context->isComplete());
        EXPECT_FALSE(context->checkReceiveTimedOut());
    }
}

TEST_F(MessageInContextTest, AnAnnouncedEndTellsWhetherHalfThePacketsWereLost) {
    struct Case {
        int64_t slots;
        bool lost;
    };
    for (const Case& c : {Case{20, true}, Case{21, false}}) {
        const auto context = configured(bob_);
        // One packet at the last id opens all the slots before it. The loss test sets the length
        // of the list against the announced count and does not look at empty slots: 20 of 40 is
        // half and counts as lost, 21 does not.
        context->onData(c.slots - 1, payload(1));
        context->setDisconnected(true, 40);
        EXPECT_EQ(context->getDataLost(), c.lost) << c.slots;
    }
    const auto channelMessage = configured(channel_);
    channelMessage->setDisconnected(true, 40);
    EXPECT_EQ(channelMessage->size(), 0);  // channels announce no count
}

TEST_F(MessageInContextTest, AMessageMoreThanTwoMinutesOldThatCanBeFetchedAgainIsOld) {
    const double now = TimeHelper::getServerSystemTime();
    struct Case {
        double age;
        bool old;
    };
    for (const Case& c : {Case{180, true}, Case{60, false}}) {
        EXPECT_EQ(configured(bob_, nullptr, now - c.age)->isOld(), c.old) << c.age;
    }
}

TEST_F(MessageInContextTest, TheDataSourceStandsInTheReplacementForLostSlotsAndEndsWhenComplete) {
    const auto context = configured(channel_);
    context->onData(0, payload(1));
    context->onData(2, payload(3));
    // A codec that cannot be decoded: play still marks the message as playing.
    context->setCodecId(0);
    context->play();
    ASSERT_TRUE(context->isActive());
    EXPECT_EQ(*context->onDecoderData(nullptr), payload(1));
    // The two nulls in this test differ. At slot 1 a later slot exists, so the position moves past
    // the loss and slot 2 follows. At the end of the list the position stays where it is, to wait
    // for the next packet.
    EXPECT_EQ(context->onDecoderData(nullptr), nullptr);  // no decoder was made, so no replacement either
    EXPECT_EQ(*context->onDecoderData(nullptr), payload(3));
    EXPECT_EQ(context->onDecoderData(nullptr), nullptr);  // nothing more yet
    context->setComplete();
    EXPECT_EQ(context->onDecoderData(nullptr), Player::stopCookie());
}

// A packet concealed as late is not played a packet behind the rest when it comes:
// it is kept, and playback goes on with the one after it.
TEST_F(MessageInContextTest, APacketConcealedAsLateIsKeptButPlaybackGoesOnWithTheNext) {
    const auto context = configured(channel_);
    context->onData(0, payload(1));
    context->setCodecId(0);
    context->play();
    ASSERT_TRUE(context->isActive());
    EXPECT_EQ(*context->onDecoderData(nullptr), payload(1));
    EXPECT_EQ(context->onDecoderData(nullptr), nullptr) << "slot 1 is late";
    // Each concealment stands in for one slot that has not come, so the position goes from 1 to 2
    // to 3 with neither packet there.
    context->onDecoderDataConcealed(nullptr);
    context->onDecoderDataConcealed(nullptr);
    EXPECT_EQ(context->playPosition(), 3) << "slots 1 and 2 concealed";
    context->onData(1, payload(2));
    context->onData(2, payload(3));
    context->onData(3, payload(4));
    EXPECT_EQ(slot(*context, 1), payload(2)) << "kept for the history";
    // Slots 1 and 2 are filled by now but lie behind the position, so the packet of slot 3 comes
    // out and the position becomes 4.
    EXPECT_EQ(*context->onDecoderData(nullptr), payload(4));
    context->onData(4, payload(5));
    context->onDecoderDataConcealed(nullptr);
    EXPECT_EQ(context->playPosition(), 4) << "a concealment while the next slot is there moves nothing";
}

// Each field set from outside, as the engine and the hub do, is what the playback
// steps then go by. The message holds slots [1, lost, 3] and is not playing.
TEST_F(MessageInContextTest, TheFieldsSetFromOutsideAreWhatPlaybackReads) {
    using Context = MessageInContext;
    // A packet as [tag, length]; "stop" for the end of the stream, null for none yet.
    const auto next = [](Context& c) {
        const auto packet = c.onDecoderData(nullptr);
        // The cookie has the same pointer type as a packet and is known by its address, so this
        // test comes before the bytes are read.
        if (packet == Player::stopCookie()) return nlohmann::json("stop");
        return packet ? nlohmann::json({packet->front(), packet->size()}) : nlohmann::json();
    };
    const double now = TimeHelper::getServerSystemTime();
    // A row changes fields with set, then takes one step or asks one question with read. Results
    // are compared as JSON so that packets, flags and numbers fit the same table.
    struct Case {
        const char* field;
        std::function<void(Context&)> set;
        std::function<nlohmann::json(Context&)> read;
        nlohmann::json expected;
    };
    const std::vector<Case> cases = {
        {"nothing: not playing", [](Context&) {}, next, "stop"},
        {"active", [](Context& c) { c.setActive(true); }, next, {1, 20}},
        {"active then not", [](Context& c) { c.setActive(true); c.setActive(false); }, next, "stop"},
        {"playPosition", [](Context& c) { c.setActive(true); c.setPlayPosition(2); }, next, {3, 20}},
        {"missingPacket",
         [](Context& c) {
             c.setActive(true);
             c.setPlayPosition(1);
             // A count and then a value: one byte of 9. No stored packet looks like that, so [9,
             // 1] can come only from the replacement for lost slot 1.
             c.setMissingPacket(std::make_shared<const std::vector<uint8_t>>(1, 9));
         },
         next, {9, 1}},
        {"playPosition at the end", [](Context& c) { c.setActive(true); c.setPlayPosition(3); }, next, nullptr},
        {"complete at the end",
         [](Context& c) {
             c.setActive(true);
             // Position 3 is one past the last of the three slots. Alone it means wait, which
             // gives null; with complete set it means stop.
             c.setPlayPosition(3);
             c.setComplete(true);
         },
         next, "stop"},
        {"playPosition, then a pause",
         [](Context& c) {
             c.setActive(true);
             c.setPlayPosition(2);
             // Pausing saves the play position as the resume point and puts the position itself
             // back to 0.
             c.pause();
         },
         [](Context& c) { return nlohmann::json({c.isPaused(), c.resumePosition(), c.playPosition()}); },
         {true, 2, 0}},
        {"lastPlayTime", [&](Context& c) { c.setLastPlayTime(now - 31); },
         [](Context& c) { return nlohmann::json(c.isPlaybackTimedOut()); }, true},
        {"paused",
         [&](Context& c) {
             c.setLastPlayTime(now - 31);
             // 31 s without a request is past the 30 s limit, as in the row before, so the pause
             // is what prevents the timeout.
             c.setPaused(true);
         },
         [](Context& c) { return nlohmann::json(c.isPlaybackTimedOut()); }, false},
        {"earlyAlert, ready while incomplete",
         [](Context& c) {
             c.setActive(true);
             c.setEarlyAlert(true);
             // The early alert outlasts a ready decoder while packets may still come; the next row
             // shows it cleared once the message is complete.
             c.onDecoderReady(nullptr);
         },
         [](Context& c) { return nlohmann::json(c.earlyAlert()); }, true},
        {"earlyAlert, ready when complete",
         [](Context& c) {
             c.setActive(true);
             c.setEarlyAlert(true);
             c.setComplete(true);
             c.onDecoderReady(nullptr);
         },
         [](Context& c) { return nlohmann::json(c.earlyAlert()); }, false},
        {"playbackErrorCount",
         [](Context& c) { c.setPlaybackErrorCount(Context::kMaxPlaybackErrors); },
         [](Context& c) {
             kit::log::Capture capture;
             c.onPlayerPlaybackError(nullptr);
             return nlohmann::json(capture.contains("[MIC] Give up attempts to start playback"));
         },
         true},
        {"size", [](Context& c) { c.setSize(6); }, [](Context& c) { return nlohmann::json(c.getDataLost()); }, true},
        {"lostPackets", [](Context& c) { c.setLostPackets(3); },
         [](Context& c) { return nlohmann::json(c.getPacketLossRate()); }, 100},
        {"recordBitrate", [](Context& c) { c.setRecordBitrate(1500); },
         [](Context& c) { return nlohmann::json(c.getAvgBitrate()); }, 1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const auto context = configured(channel_);
        context->onData(0, payload(1));
        // Id 2 leaves slot 1 lost, the gap that the rows rely on. The three slots also explain the
        // later figures: three of a size of 6 is half and so lost, and 3 lost packets out of 3
        // slots are 100 percent.
        context->onData(2, payload(3));
        c.set(*context);
        EXPECT_EQ(c.read(*context), c.expected);
        context->close();
    }
}

TEST_F(MessageInContextTest, PlayStartsAtTheResumePointOrTheFirstCountedPacket) {
    struct Case {
        int32_t resume;
        int64_t firstPacket;
        int32_t position;
    };
    // The player may already have taken the one stored packet when the test looks, so the
    // start is read from the log line play() writes and the pause point may be one further.
    for (const Case& c : {Case{-1, 3, 3}, Case{7, 3, 7}}) {
        SCOPED_TRACE(c.resume);
        const auto context = configured(channel_);
        // Id 3 on an empty list leaves slots 0 to 2 lost. With no resume point, which is -1,
        // playback skips them and starts at 3. A resume point of 7 wins although the list has four
        // slots.
        context->onData(c.firstPacket, payload(1));
        context->setResumePosition(c.resume);
        kit::log::Capture capture;
        context->play();
        EXPECT_TRUE(capture.contains("playPosition: " + std::to_string(c.position)));
        EXPECT_TRUE(context->isActive());
        EXPECT_NE(context->decoder(), nullptr);
        context->pause();
        EXPECT_TRUE(context->isPaused());
        EXPECT_GE(context->resumePosition(), c.position);
        // In the first row the pause point may be 3 or 4. In the second the bound is max(7, 4) =
        // 7, as there is no packet at 7 for the player to take.
        EXPECT_LE(context->resumePosition(), std::max<int32_t>(c.position, c.firstPacket + 1));
        EXPECT_EQ(context->decoder(), nullptr);
        context->close();
    }
}

TEST_F(MessageInContextTest, ForwardMovesTheResumePointOneJitterBufferBehindTheLiveEnd) {
    struct Case {
        int64_t slots;
        int32_t resume;
    };
    // The jitter buffer is 14 slots: 40 - 14 = 26, while 10 - 14 would be negative and is held at
    // 0.
    for (const Case& c : {Case{40, 26}, Case{10, 0}}) {
        const auto context = configured(channel_);
        context->onData(c.slots - 1, payload(1));
        context->disableAutoStart(AutoStartBlockBusy);
        context->enableAutoStart(AutoStartBlockSolo);  // not set: nothing moves
        EXPECT_EQ(context->resumePosition(), -1);
        // Lifting the one block that was set moves the resume point, so a message that was held
        // back starts near the live end and not with old audio.
        context->enableAutoStart(AutoStartBlockBusy);
        EXPECT_EQ(context->resumePosition(), c.resume) << c.slots;
        EXPECT_TRUE(context->autoStart());
    }
    const auto complete = configured(channel_);
    complete->onData(39, payload(1));
    // A complete message has no live end to catch up with, so forward() leaves the resume point
    // unset.
    complete->setComplete();
    complete->forward();
    EXPECT_EQ(complete->resumePosition(), -1);
}

TEST_F(MessageInContextTest, PlaybackTimesOutAfterThirtySecondsWithoutADataRequestUnlessPaused) {
    const auto context = configured(channel_);
    context->onData(0, payload(1));
    context->play();
    // A running player asks for data as the clock moves, so the last request is set
    // back rather than the clock moved on; the player's own first requests come first.
    ASSERT_TRUE(client_->getPlayerRecorderRunloop()->performAndWait([] {}));
    const double now = TimeHelper::getServerSystemTime();
    context->setLastPlayTime(now - 29);
    EXPECT_FALSE(context->isPlaybackTimedOut());
    context->setLastPlayTime(now - 31);
    EXPECT_TRUE(context->isPlaybackTimedOut());
    // The last request is still 31 s old, so the changed answer comes from the pause.
    context->pause();
    EXPECT_FALSE(context->isPlaybackTimedOut());
    context->close();
}

TEST_F(MessageInContextTest, UntrustedAuthorsAreChannelRolesWithoutTrustOrTheAdminSubchannelWithAUser) {
    const auto user = configured(bob_);
    EXPECT_FALSE(user->isUntrustedUser());
    const auto untrusted = configured(channel_);
    EXPECT_TRUE(untrusted->isUntrustedUser());
    untrusted->setChannelUserRoles(1);
    EXPECT_FALSE(untrusted->isUntrustedUser());
    untrusted->setSubChannel("Admin");
    // The subchannel and a user are set as a pair, and together they bring back the distrust that
    // the role had lifted.
    untrusted->setChannelUser(ChannelUser::initWithName("dave"));
    EXPECT_TRUE(untrusted->isUntrustedUser());
}

}  // namespace
}  // namespace tovik
