// The outgoing context on its own: its limits, history status, resend hand-over,
// and what several threads at once do to it.
#include "OutgoingVoiceSupport.h"

#include "audio/CodecFactory.h"
#include "foundation/TimeHelper.h"
#include "kit/log/Log.h"

#include <thread>

namespace tovik {
namespace {

// Packets are handed to onEncoderData directly, in place of a running encoder, and the results are
// read from the context and from a history kept in memory. The hub starts out offline, and a test
// that needs it signed in says so.
class MessageOutContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Clock::useManualTime(1e9);
        hub->setHistory(history);
        hub->getContactList()->add(bob);
        bob->setFeatureFlags(ContactFeatureOfflineAudio);
    }
    std::shared_ptr<MessageOutContext> offline(CodecId codec = kCodecAmr) {
        auto context = MessageOutContext::initWithClient(hub);
        context->configureOffline(bob, hub->getCodecFactory()->createEncoder(codec, 80));
        return context;
    }
    // The second argument is the packet's length in bytes, here all three. One const packet is
    // shared by all the calls, so what counts is how many slots are added and not what they hold.
    static void feed(const std::shared_ptr<MessageOutContext>& context, int64_t packets) {
        const auto packet = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3});
        for (int64_t i = 0; i < packets; ++i) context->onEncoderData(packet, 3);
    }

    std::shared_ptr<TovikClient> hub = std::make_shared<TovikClient>();
    std::shared_ptr<test::MemoryHistory> history = std::make_shared<test::MemoryHistory>();
    std::shared_ptr<User> bob = User::initWithName("bob");
};

TEST_F(MessageOutContextTest, AnOfflineMessageStopsAtTheOfflineLimit) {
    struct Case {
        int32_t limitMs;  // 0: the default of 60 s
        int64_t kept;
    };
    // The limit is divided by the 200 ms packet length and rounded down: 60000 / 200 = 300 and
    // 1000 / 200 = 5. For 1100 the quotient is 5.5 and five are kept, as a sixth packet would run
    // past the limit.
    for (const Case c : {Case{0, 300}, Case{1000, 5}, Case{1100, 5}}) {
        hub->setOfflineVoiceMessageDuration(c.limitMs);
        const auto context = offline();
        ASSERT_EQ(context->packetDuration(), 200);
        kit::log::Capture log;
        feed(context, c.kept + 3);
        EXPECT_EQ(context->getDataSize(), c.kept) << c.limitMs;
        EXPECT_TRUE(context->isStopped());
        EXPECT_TRUE(log.contains("[MOC]->OED Reached limit of offline audio message duration"));
    }
}

TEST_F(MessageOutContextTest, ALiveMessageHasNoDurationLimitButAPacketCap) {
    auto context = MessageOutContext::initWithClient(hub);
    context->configureLive(bob, std::nullopt, nullptr, 0, hub->getCodecFactory()->createEncoder(kCodecAmr, 80), nullptr,
                           std::string());
    kit::log::Capture log;
    // Two packets past the cap show that the count stays at kMaxPackets, the bound for a message
    // that no duration limit ends.
    feed(context, MessageOutContext::kMaxPackets + 2);
    EXPECT_EQ(context->getDataSize(), MessageOutContext::kMaxPackets);
    EXPECT_TRUE(context->isStopped());
    EXPECT_TRUE(log.contains("[MOC]->OED Reached limit of audio message size"));
}

TEST_F(MessageOutContextTest, ABadPacketIsIgnoredAndAStrayOneAfterCloseDropped) {
    const auto context = offline();
    // Three bad inputs: no packet, a length of 3 claimed for two bytes, and a length of 0. Storing
    // the second as claimed would read past its end.
    context->onEncoderData(nullptr, 3);
    context->onEncoderData(std::make_shared<const std::vector<uint8_t>>(2, 0), 3);
    context->onEncoderData(std::make_shared<const std::vector<uint8_t>>(2, 0), 0);
    EXPECT_EQ(context->getDataSize(), 0);
    context->close();
    feed(context, 1);
    EXPECT_EQ(context->getDataSize(), 0);
}

TEST_F(MessageOutContextTest, TheHistoryStatusMovesForwardOnly) {
    struct Case {
        bool supportsOffline;
        bool acknowledged;
        int32_t before;
        int32_t after;
    };
    // A contact with offline audio reaches Sent once the message has been handed over and stays at
    // Recorded before that. One without it goes straight to Delivered. A status already further
    // on, such as Viewed, is not taken back.
    const Case cases[] = {
        {true, false, DeliveryStatus::Recorded, DeliveryStatus::Recorded},
        {true, true, DeliveryStatus::Recorded, DeliveryStatus::Sent},
        {false, false, DeliveryStatus::Recorded, DeliveryStatus::Delivered},
        {true, true, DeliveryStatus::Delivered, DeliveryStatus::Delivered},
        {true, true, DeliveryStatus::Viewed, DeliveryStatus::Viewed},
        {false, false, DeliveryStatus::Viewed, DeliveryStatus::Viewed},
    };
    for (const auto& c : cases) {
        bob->setFeatureFlags(c.supportsOffline ? ContactFeatureOfflineAudio : 0);
        auto context = MessageOutContext::initWithClient(hub);
        context->configureLive(bob, std::nullopt, nullptr, 0, nullptr, nullptr, std::string());
        context->onConnectSuccedeed(nullptr, nullptr, std::nullopt);  // connected, no stream
        context->getHistoryItem()->setStatus(c.before, 0);
        // Without a stream or request to end, closing counts the message as handed over.
        if (c.acknowledged) context->close();
        // The new status is worked out from the contact's flags and the hand-over, so both have to
        // be in place before this call.
        context->updateHistoryRecentStatus();
        EXPECT_EQ(context->getHistoryItem()->getStatus(), c.after)
            << c.supportsOffline << c.acknowledged << " from " << c.before;
    }
}

TEST_F(MessageOutContextTest, AnOfflineMessageIsSavedAndHandedToTheResendOnce) {
    const auto context = offline();
    context->onEncoderReady();  // it counts as connected only once the encoder is ready
    feed(context, 4);
    std::vector<std::thread> enders;
    // The index is captured by value because the loop goes on changing it while the threads run.
    // Two threads save and two close in no fixed order, and whichever is first must leave nothing
    // for the others to store again.
    for (int i = 0; i < 4; ++i) enders.emplace_back([&, i] { i % 2 ? context->saveToHistory() : context->close(); });
    for (auto& ender : enders) ender.join();
    // Shown at the first packet, stored with its packets once.
    EXPECT_EQ(history->addedCount(), 2u);
    ASSERT_EQ(history->resendList().size(), 1u);
    EXPECT_FALSE(history->resendList()[0].delayed) << "the hub is offline: no retry is timed";
}

TEST_F(MessageOutContextTest, AResendIsScheduledOnceWhatEverEndsTheMessage) {
    hub->setSignedIn(true);
    bob->setStatus(ContactStatusOnline);
    auto context = MessageOutContext::initWithClient(hub);
    context->configureLive(bob, std::nullopt, nullptr, 0, nullptr, nullptr, std::string());
    feed(context, 2);
    std::vector<std::thread> enders;
    // Half the threads ask with true and half with false. The first one through claims the resend
    // and the rest must find it taken, so one entry is left.
    for (int i = 0; i < 8; ++i) enders.emplace_back([&, i] { context->scheduleResend(i % 2 == 0); });
    for (auto& ender : enders) ender.join();
    EXPECT_EQ(history->resendList().size(), 1u);
    EXPECT_TRUE(history->resendList()[0].delayed);
}

TEST_F(MessageOutContextTest, NothingWithoutPacketsGoesToTheHistory) {
    auto context = offline();
    context->onEncoderReady();
    context->close();
    EXPECT_EQ(history->addedCount(), 0u);
    EXPECT_TRUE(history->resendList().empty());
}

TEST_F(MessageOutContextTest, AnotherAccountsHistoryIsLeftAlone) {
    const auto context = offline();
    context->onEncoderReady();
    // The history is swapped after the context was made but before its first packet. Neither
    // showing the message at that packet nor storing it on close may then touch the history it
    // began with, which is the one checked below.
    hub->setHistory(std::make_shared<test::MemoryHistory>());
    feed(context, 2);
    context->close();
    EXPECT_EQ(history->addedCount(), 0u);
    EXPECT_TRUE(history->resendList().empty());
}

TEST_F(MessageOutContextTest, TheSecondAlertCompletionStartsNothing) {
    const auto context = offline();
    context->onAlertCompleted();
    // The second completion comes one second later, so a restart would show as a start time that
    // is one second higher.
    const double started = context->startTime();
    kit::Clock::advance(1);
    context->onAlertCompleted();
    EXPECT_GT(started, 0);
    EXPECT_EQ(context->startTime(), started);
}

TEST_F(MessageOutContextTest, AnOfflineMessageNeverEndsOnTheNetwork) {
    const auto context = offline();
    feed(context, 2);
    // Both calls answer false: an offline message has no stream to end and goes out by way of the
    // history and the resend.
    EXPECT_FALSE(context->disconnect());
    EXPECT_FALSE(context->switchToBackground());
}

TEST(MessageOutTypes, NamesOfKindsAndErrors) {
    EXPECT_EQ(MessageOutContext::messageTypeToString(0), "Live");
    EXPECT_EQ(MessageOutContext::messageTypeToString(1), "Offline");
    EXPECT_EQ(MessageOutContext::messageTypeToString(2), "Retry");
    EXPECT_EQ(MessageOutContext::messageTypeToString(7), "???");
    EXPECT_EQ(MessageOutContext::messageOutErrorToString(2), "MicrophoneDevice");
    EXPECT_EQ(MessageOutContext::messageOutErrorToString(5), "InboxFull");
    EXPECT_EQ(MessageOutContext::messageOutErrorToString(9), "Unknown");
}

}  // namespace
}  // namespace tovik

namespace tovik {
namespace {

// Reopening the unnamed namespace in the same source file continues the earlier one, so the
// fixture above is still in reach.
TEST_F(MessageOutContextTest, ANewRecordHasNoAudioAndTheServerTimeOfItsMaking) {
    const auto context = MessageOutContext::initWithClient(hub);
    EXPECT_EQ(context->getDuration(), 0);
    EXPECT_EQ(context->getDataSize(), 0);
    EXPECT_FALSE(context->hasData());
    EXPECT_DOUBLE_EQ(context->time(), TimeHelper::getServerSystemTime());
    context->setPacketDuration(60);
    context->audioData()->add(std::nullopt);  // a slot without its packet counts
    context->audioData()->add(std::vector<uint8_t>{1});
    // Duration is slots times packet length, 2 x 60 = 120. Leaving out the empty slot would give
    // 60 and make a message with losses look shorter than it was.
    EXPECT_EQ(context->getDuration(), 120);
    EXPECT_TRUE(context->hasData());
}

}  // namespace
}  // namespace tovik
