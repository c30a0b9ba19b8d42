// The engine's start checks and choices, and the hub's reactions to the progress
// and the error answers of voice messages.
#include "OutgoingVoiceSupport.h"

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "foundation/Version.h"
#include "hub/Alerter.h"
#include "hub/Command.h"
#include "hub/events/MessageEvents.h"
#include "hub/events/NoticeEvents.h"
#include "kit/log/Log.h"
#include "support/Eventually.h"
#include "voice/MessageInContext.h"
#include "voice/NetworkMessageBegin.h"

namespace tovik {
namespace {

using testnet::VoicePeer;

// Tests that need a real exchange start messages through the engine or the client against a
// testnet peer; the others call the client's handlers directly with a context built by hand.
// Results are read from the captured log, the event log, the history and what the peer received.
// Much of the work finishes later, so run waits for a condition, or lets time pass where nothing
// is supposed to happen. The event log keeps growing within a test, so loops compare against the
// count they saw before.
class HubVoice : public test::OutgoingVoiceTest {};

TEST_F(HubVoice, RefusedStartsSayWhyAndLeaveNoMessage) {
    auto group = std::make_shared<Channel>(ContactTypeGroup);
    group->setName(std::string("team"));
    auto mute = userFor(peer);
    // A contact object of its own for the same peer, so bob keeps his codecs for the case that
    // uses him.
    mute->setCodecs(0);
    struct Case {
        std::shared_ptr<Contact> contact;
        bool inCall;
        const char* line;
    };
    const Case cases[] = {
        {nullptr, false, "[MM]->SM Invalid contact"},
        {bob, true, "[MM]->SM Sending is disabled: InCall"},
        {group, false, "[MM]->SM There are no online contact selected"},
        {mute, false, "[MM]->SM None of recipients supports any of encoders that we have"},
    };
    for (const auto& c : cases) {
        // A new capture for each case keeps a line logged by an earlier one from satisfying the
        // check.
        kit::log::Capture log;
        // The contact is bob, who could otherwise be reached, so only the call explains the
        // refusal.
        if (c.inCall) engine()->disableMessagePlayback(PlaybackDisableInCall);
        engine()->startMessage(c.contact, nullptr, std::nullopt, 0);
        EXPECT_TRUE(run([&] { return log.contains(c.line); }, 1)) << c.line;
        EXPECT_FALSE(engine()->getActiveMessageOut()) << c.line;
        // Playback must be enabled again before the next case, or that one would be refused for
        // the call and not for its own reason.
        engine()->enableMessagePlayback(PlaybackDisableInCall);
    }
}

TEST_F(HubVoice, CodecAndRankFollowTheContact) {
    struct Case {
        int codecs;
        bool offline;
        int32_t codec;
    };
    // The best codec in the contact's mask wins: 7 gives Opus, 3 gives Speex and 2 gives AMR.
    // Offline the mask does not matter, as 4 and 0 both give AMR. Online, 8 matches nothing and
    // the answer is 0, the same as for no contact at all.
    for (const Case c : {Case{7, false, kCodecOpus}, Case{3, false, kCodecSpeex}, Case{2, false, kCodecAmr},
                         Case{4, true, kCodecAmr}, Case{0, true, kCodecAmr}, Case{8, false, 0}}) {
        bob->setCodecs(c.codecs);
        EXPECT_EQ(engine()->selectCodec(bob, c.offline), c.codec) << c.codecs << c.offline;
    }
    EXPECT_EQ(engine()->selectCodec(nullptr, false), 0);
    bob->setConnectionRank(20);
    EXPECT_EQ(engine()->selectConnectionRankForContact(bob), 20);
    auto echo = User::initWithName("echo");
    // The echo's own rank of 0 is not used; the client's rank takes its place, whereas bob's 20
    // above is returned as it is.
    echo->setConnectionRank(0);
    EXPECT_EQ(engine()->selectConnectionRankForContact(echo), client_->connectionRank()) << "the echo keeps ours";
}

TEST_F(HubVoice, TheLiveCountTellsTheHubAtItsEdgesAndResetRepairsIt) {
    kit::log::Capture log;
    // No message is live yet, so this decrease has no start to match, and it is logged as a broken
    // counter.
    engine()->decreaseLiveMessageCount();
    EXPECT_TRUE(log.contains("[MM] Logic error: broken live message counter"));
    engine()->increaseLiveMessageCount();
    engine()->increaseLiveMessageCount();
    // The client hears of the change later, not within the call, so both edges have to be waited
    // for.
    ASSERT_TRUE(run([&] { return client_->liveMessageOutActive(); }, 1));
    // Two messages still count as live. The reset logs that, sets the count to 0 and tells the
    // client that nothing is going out any more.
    engine()->reset(false);
    ASSERT_TRUE(run([&] { return !client_->liveMessageOutActive(); }, 1));
    EXPECT_EQ(engine()->liveMessages(), 0);
    EXPECT_TRUE(log.contains("[MM]->reset Logic error: broken live message counter (reset)"));
}

TEST_F(HubVoice, ASecondEndFindsNoMessage) {
    kit::log::Capture log;
    // Ending with no message out is logged and otherwise does nothing; the level then reads its
    // idle value of -100.0.
    engine()->endOutMessage();
    EXPECT_TRUE(run([&] { return log.contains("[MM] endOutMessage: out was NIL"); }, 1));
    EXPECT_EQ(engine()->getLevel(), -100.0);
}

TEST_F(HubVoice, OnlyTheFirstConnectionAfterAStartIsTimed) {
    // The start is noted first and the clock moved on by half a second, so the first connection
    // has a delay to report.
    client_->setLastOutgoingMessageTime(kit::Clock::nowSinceReferenceDate());
    kit::Clock::advance(0.5);
    const auto context = MessageOutContext::initWithClient(client_);
    client_->onMessageOutBegin(context);
    // The first call uses up the noted start, so this one must not add a second tracker event.
    client_->onMessageOutBegin(context);
    const auto trackers = eventLog->of<TrackerEvent>();
    ASSERT_EQ(trackers.size(), 1u);
    EXPECT_EQ(trackers[0]->action(), "rts");
    EXPECT_GT(context->startTime(), 0) << "without an alerter recording starts at once";
}

TEST_F(HubVoice, AFailedMessageReportsItsOwnCodeOnlyWhenCurrent) {
    struct Case {
        int32_t error;
        bool active;
        std::vector<int> codes;
    };
    // A known error reports its own code first and then the general one. An unknown error has only
    // the general code, and so does a message that is no longer the current one, even with a full
    // inbox as its cause.
    const Case cases[] = {
        {MessageOutErrorOfflineLimit, true, {CLIENT_ERROR_MESSAGE_OFFLINE_LIMIT, CLIENT_ERROR_MESSAGE_FAILED}},
        {MessageOutErrorMicrophoneDevice, true, {CLIENT_ERROR_MESSAGE_MICROPHONE_DEVICE, CLIENT_ERROR_MESSAGE_FAILED}},
        {MessageOutErrorUnknown, true, {CLIENT_ERROR_MESSAGE_FAILED}},
        {MessageOutErrorInboxFull, false, {CLIENT_ERROR_MESSAGE_FAILED}},
    };
    // Carries the length of the log from case to case, so each comparison covers only the codes of
    // its own failure.
    size_t seen = 0;
    for (const auto& c : cases) {
        client_->onMessageOutFailed(MessageOutContext::initWithClient(client_), c.active, c.error);
        const auto codes = eventLog->errorCodes();
        EXPECT_EQ(std::vector<int>(codes.begin() + long(seen), codes.end()), c.codes) << c.error;
        seen = codes.size();
    }
}

TEST_F(HubVoice, ChannelErrorTextsShowTheirToasts) {
    struct Case {
        const char* error;
        int toast;  // 0: none
        bool disables;
    };
    // The texts are matched as written: "channel busy" shows its toast, but "Channel busy" shows
    // none. Being closed, kicked or blocked also switches the channel off, while a busy, full,
    // muted or read-only one stays enabled.
    const Case cases[] = {
        {"channel busy", ToastEvent::TT_CHANNEL_BUSY, false},
        {"Channel busy", 0, false},
        {"channel full", ToastEvent::TT_CHANNEL_FULL, false},
        {"CHANNEL_CLOSED", ToastEvent::TT_TEXT_16, true},
        {"kicked", ToastEvent::TT_KICKED_FROM_CHANNEL, true},
        {"blocked", ToastEvent::TT_BLOCKED_IN_CHANNEL, true},
        {"muted", ToastEvent::TT_MUTED_IN_CHANNEL, false},
        {"channel_readonly", ToastEvent::TT_CHANNEL_READONLY, false},
        {"woodpecker prohibited", ToastEvent::TT_CHANNEL_SPEEDING, false},
        {"no recipient", ToastEvent::TT_SILENT_10, false},
        {"penalty", ToastEvent::TT_TEXT, false},
        {"something else", 0, false},
    };
    for (const auto& c : cases) {
        // Some of the errors disable the channel, so each case needs a fresh one that starts
        // enabled.
        auto news = Channel::initWithName("news");
        news->setIsEnabled(true);
        const size_t before = eventLog->of<ToastEvent>().size();
        client_->onNetworkErrorResponse(news, c.error, 0, nlohmann::json{{"release", 1e9 + 60}});
        const auto toasts = eventLog->of<ToastEvent>();
        if (c.toast) {
            ASSERT_EQ(toasts.size(), before + 1) << c.error;
            EXPECT_EQ(toasts.back()->toastType(), c.toast) << c.error;
        } else {
            EXPECT_EQ(toasts.size(), before) << c.error;
        }
        EXPECT_EQ(!news->isEnabled(), c.disables) << c.error;
    }
}

TEST_F(HubVoice, AnAuthoriseAnswerRemovesTheAuthorizationOnlyWhenTheUserSignedIt) {
    struct Case {
        VoicePeer::Signature signature;
        bool removed;
    };
    int32_t id = 40;
    // The genuine signature comes last: the forged and the missing one must first have left the
    // authorization in place.
    for (const Case c : {Case{VoicePeer::Signature::Forged, false}, Case{VoicePeer::Signature::None, false},
                         Case{VoicePeer::Signature::Own, true}}) {
        // Set again in each round, so the check below can only see what this answer did.
        bob->setAuthorized(true);
        peer->setMessageAnswer(VoicePeer::MessageAnswer::Authorise, c.signature);
        const auto request = NetworkMessageBegin::initWithClient(
            client_, bob, {++id, "opus", std::nullopt, nullptr, false, 0, std::nullopt, 60, std::nullopt, std::nullopt});
        // The flag is shared with the callback because the assertion below can leave the test
        // early; a request finishing after that still has something valid to write to.
        auto done = std::make_shared<std::atomic<bool>>(false);
        request->runAsync([done] { *done = true; });
        ASSERT_TRUE(run([&] { return done->load(); }, 10, 0.1));
        EXPECT_EQ(!bob->authorized(), c.removed) << int(c.signature);
    }
}

}  // namespace
}  // namespace tovik

namespace tovik {
namespace {

TEST_F(HubVoice, AStartNeedsTheMicrophoneAndDirectCommunication) {
    Tovik::setMicrophoneEnabled(false);
    client_->messageStart(bob, nullptr, std::nullopt, 0);
    // The microphone comes back before the second start, so that one is refused for direct
    // communication alone.
    Tovik::setMicrophoneEnabled(true);
    Version::setMesh(true);
    client_->setDirectCommunicationPermission(false);
    client_->messageStart(bob, nullptr, std::nullopt, 0);
    // Mesh mode is shared by the process, so it is switched off again as soon as the second
    // refusal is through.
    Version::setMesh(false);
    const auto toasts = eventLog->of<ToastEvent>();
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(toasts[0]->toastType(), ToastEvent::TT_MICROPHONE_PERMISSION);
    EXPECT_EQ(toasts[1]->toastType(), ToastEvent::TT_DIRECT_COMMUNICATION_PROHIBITED);
    EXPECT_EQ(toasts[1]->subject(), "bob");
    // A message would not become active at once, so time has to pass before its absence means
    // anything.
    run([] { return false; }, 0.2);
    EXPECT_FALSE(engine()->getActiveMessageOut());
}

TEST_F(HubVoice, AContactOutsideTheListGetsNoMessage) {
    kit::log::Capture log;
    // This user is made on the spot and never added to the contact list, which is what the client
    // refuses. The log line is there as soon as the call returns.
    client_->messageStart(User::initWithName("stranger"), nullptr, std::nullopt, 0);
    EXPECT_TRUE(log.contains("[QC] messageStart - Can't start a message to stranger"));
}

TEST_F(HubVoice, ConfirmationsGoToTheListedContactsMostReliableAddress) {
    // The name is found whatever its case: "BOB" leads to bob's peer, while a name that is not
    // listed yields no address.
    const auto address = client_->getBestConfirmAddress("BOB", false);
    ASSERT_TRUE(address);
    EXPECT_EQ(address->port(), peer->port());
    EXPECT_FALSE(client_->getBestConfirmAddress("nobody", false));
}

TEST_F(HubVoice, AStoredMessageIsSentAgainWithItsFirstSendTime) {
    auto item = std::make_shared<HistoryItemAudioOut>();
    item->setItemId(std::string("H1"));
    item->setCodec(std::string("amr"));
    item->setTimestamp(1e9 - 30.4);
    auto packets = std::make_shared<MessageManager::Packets>();
    // The first byte of each packet is its index, so a lost, repeated or reordered packet shows
    // when the received voice is compared.
    for (uint8_t i = 0; i < 9; ++i) packets->add(std::vector<uint8_t>{i, 1, 2});
    std::atomic<bool> done{false};
    engine()->resendMessage(bob, item, std::vector<uint8_t>{5, 5}, 200, packets, [&] { done = true; }, {});
    ASSERT_TRUE(run([&] { return done.load(); }));
    const auto messages = peer->messages();
    ASSERT_EQ(messages.size(), 1u);
    // The first send time travels in whole seconds, cut and not rounded: 1e9 - 30.4 is 999999969.6
    // and goes out as 999999969.
    EXPECT_EQ(messages[0]["sts"], int64_t(1e9 - 30.4));
    EXPECT_EQ(messages[0]["uid"], "H1");
    // The message id arrives as text, while the peer files the voice it received under the number.
    const int32_t id = std::stoi(messages[0]["message_id"].get<std::string>());
    const auto received = peer->voice(id);
    ASSERT_EQ(received.size(), 9u);
    for (size_t i = 0; i < received.size(); ++i) EXPECT_EQ(received[i].plain, (std::vector<uint8_t>{uint8_t(i), 1, 2}));
    ASSERT_EQ(peer->ends().size(), 1u);
    // The size in the end message counts packets, 9 here, and not their 27 bytes.
    EXPECT_EQ(peer->ends()[0]["size"], 9);
    EXPECT_EQ(history->statusCodes().back(), DeliveryStatus::Sent);
}

TEST_F(HubVoice, AResendWithoutPacketsFails) {
    std::atomic<bool> failed{false};
    // With no packets to send, the failure callback must be called; the success callback is left
    // empty.
    engine()->resendMessage(bob, std::make_shared<HistoryItemAudioOut>(), std::nullopt, 200,
                            std::make_shared<MessageManager::Packets>(), {}, [&] { failed = true; });
    EXPECT_TRUE(run([&] { return failed.load(); }, 1));
}

TEST_F(HubVoice, AFinishedMessageCountsTalkTimeByKind) {
    auto context = MessageOutContext::initWithClient(client_);
    context->setPacketDuration(500);
    // Five packets of 500 ms make 2500 ms. The total counts whole seconds and grows by 2, whereas
    // the counters by kind take the full 2500.
    for (int i = 0; i < 5; ++i) context->audioData()->add(std::vector<uint8_t>{1});
    auto* config = TovikConfig::get();
    const int total = config->getTalktime();
    const int publicTime = config->getPublicTalkTime();
    const int privateGroup = config->getPrivateGroupTalkTime();
    const int privateTime = config->getPrivateTalkTime();
    client_->onMessageOutFinished(Channel::initWithName("news"), context);
    EXPECT_EQ(config->getTalktime(), total + 2) << "2500 ms count as 2 s";
    EXPECT_EQ(config->getPublicTalkTime(), publicTime + 2500);
    // The same context is finished a second time, now for a user: the private counter grows and
    // the private group counter must stay where it was.
    client_->onMessageOutFinished(bob, context);
    EXPECT_EQ(config->getPrivateTalkTime(), privateTime + 2500);
    EXPECT_EQ(config->getPrivateGroupTalkTime(), privateGroup);
}

}  // namespace
}  // namespace tovik

namespace tovik {
namespace {

// What the alerter hears of incoming messages.
class IncomingAlerter : public Alerter {
public:
    void onMessageInEnd() override { ends.add(1); }
    // Contact and author are joined into one text, such as "news by ann", so a single comparison
    // covers both and the order of the calls.
    void onPendingMessage(const std::shared_ptr<Contact>& contact, const std::string& author) override {
        pending.add(contact->name().value_or("") + " by " + author);
    }
    test::Recorder<int> ends;
    test::Recorder<std::string> pending;
};

TEST_F(HubVoice, AnIncomingMessageThatEndsCountsListenTimeByKind) {
    const auto alerter = std::make_shared<IncomingAlerter>();
    client_->setAlerter(alerter);
    auto locked = Channel::initWithName("vault");
    // The password is what moves a channel's listening time from the public counter to the private
    // group one.
    locked->setPasswordProtected(true);
    struct Case {
        std::shared_ptr<Contact> contact;
        // A pointer to the getter lets each row name the counter it expects to grow.
        int (TovikConfig::*counted)() const;
    };
    const Case cases[] = {{Channel::initWithName("news"), &TovikConfig::getPublicListenTime},
                          {locked, &TovikConfig::getPrivateGroupListenTime},
                          {bob, &TovikConfig::getPrivateListenTime}};
    auto* config = TovikConfig::get();
    for (const auto& c : cases) {
        auto context = MessageInContext::initWithClient(client_, 7);
        context->setContact(c.contact);
        context->setPacketDuration(60);
        // Three packets of 60 ms make the 180 ms expected below.
        for (int i = 0; i < 3; ++i) context->audioData()->add(std::vector<uint8_t>{1});
        const int before[] = {config->getPublicListenTime(), config->getPrivateGroupListenTime(),
                              config->getPrivateListenTime()};
        const int countedBefore = (config->*c.counted)();
        client_->onMessageInEnd(context);
        EXPECT_EQ((config->*c.counted)(), countedBefore + 180) << c.contact->name().value_or("");
        const int after[] = {config->getPublicListenTime(), config->getPrivateGroupListenTime(),
                             config->getPrivateListenTime()};
        // Had a second counter grown as well, the sum would have risen by more than 180.
        EXPECT_EQ(after[0] + after[1] + after[2], before[0] + before[1] + before[2] + 180) << "one counter only";
    }
    EXPECT_EQ(alerter->ends.values().size(), 3u);
}

TEST_F(HubVoice, APendingMessageIsAnnouncedAndAlertedUnlessItStartsByItself) {
    const auto alerter = std::make_shared<IncomingAlerter>();
    client_->setAlerter(alerter);
    const auto news = Channel::initWithName("news");
    client_->onPendingMessage(news, ChannelUser::initWithName("ann"), false);
    // With true as the last argument the message starts by itself: the event is still announced,
    // but the alerter hears nothing. There is also no author here, which the client has to cope
    // with.
    client_->onPendingMessage(bob, nullptr, true);
    EXPECT_EQ(alerter->pending.values(), std::vector<std::string>{"news by ann"});
    const auto announced = eventLog->of<PendingMessageEvent>();
    ASSERT_EQ(announced.size(), 2u);
    EXPECT_EQ(announced[0]->contact(), news);
    EXPECT_EQ(announced[0]->author()->name(), "ann");
    EXPECT_EQ(announced[1]->contact(), bob);
}

TEST_F(HubVoice, ReleasingAfterMoreThanFiveSecondsChecksTheRecipientOnce) {
    test::Recorder<std::string> checked;
    // This handler only records the name, so the test sees each check the client asks for.
    client_->commandDispatchTable().add(InternalCommandId::CHECK_USER, [&](TovikClient&, const CommandValue& data) {
        checked.add(data.asText().value_or(""));
    });
    client_->setLastOutgoingUser("bob");
    // The limit is exclusive: a talk of exactly 5.0 seconds asks for no check, and one of 5.5
    // does.
    for (const double talked : {5.0, 5.5}) {
        client_->setLastOutgoingMessageTime(kit::Clock::nowSinceReferenceDate());
        kit::Clock::advance(talked);
        client_->messageEnd();
    }
    client_->messageEnd();  // nothing is timed any more
    // The check runs on the command thread, which starts with it.
    ASSERT_TRUE(test::eventually([&] { return !checked.values().empty(); }));
    // Leaves time for a wrongly sent second check to be recorded before the list is compared.
    run([] { return false; }, 0.5, 0.1);
    EXPECT_EQ(checked.values(), std::vector<std::string>{"bob"});
}

TEST_F(HubVoice, AnOfflineMessageToAFullInboxFailsWithItsCodes) {
    bob->setStatus(ContactStatusOffline);
    // Recorded while the hub is offline, with as many recorded messages waiting
    // for bob as may wait for one user.
    client_->setSignedIn(false);
    // With a limit of 0 the loop below would add nothing, and the inbox would not be full through
    // the waiting messages.
    ASSERT_GT(client_->getOfflineVoiceMessageCount(), 0);
    for (int i = 0; i < client_->getOfflineVoiceMessageCount(); ++i) {
        auto waiting = std::make_shared<HistoryItemAudioOut>();
        // Each message gets an id of its own, so they stand for separate entries on bob's retry
        // list.
        waiting->setItemId("waiting" + std::to_string(i));
        waiting->setTimestamp(i);
        waiting->setStatus(DeliveryStatus::Recorded, 0);
        bob->addRetryHistoryItem(waiting);
    }
    client_->messageStart(bob, nullptr, std::nullopt, 0);
    // Two codes are due, the inbox's own and then the general one, so the wait is for both before
    // the order is compared.
    ASSERT_TRUE(run([&] { return eventLog->errorCodes().size() >= 2; }));
    EXPECT_EQ(eventLog->errorCodes(), (std::vector<int>{CLIENT_ERROR_MESSAGE_INBOX_FULL, CLIENT_ERROR_MESSAGE_FAILED}));
    EXPECT_TRUE(run([&] { return !engine()->getActiveMessageOut(); }, 1));
}

}  // namespace
}  // namespace tovik

namespace tovik {
namespace {

TEST_F(HubVoice, TheAudioLayerSeesTheEnginesOutgoingMessage) {
    EXPECT_FALSE(AudioHost::current()->isConnecting());
    // The context is put in place by hand, without a start, so the audio layer sees a message that
    // is connecting but does not send yet.
    engine()->setOutContext(MessageOutContext::initWithClient(client_));
    EXPECT_TRUE(AudioHost::current()->isConnecting());
    EXPECT_FALSE(AudioHost::current()->isSending());
    // Takes the hand-made context out again, so the engine does not go on treating it as its
    // outgoing message.
    engine()->setOutContext(nullptr);
}

}  // namespace
}  // namespace tovik

namespace tovik {
namespace {

TEST_F(HubVoice, ABlockOrKickOfTheUserIsRecordedInTheHistory) {
    // The entries name the user who was blocked or kicked, so the client needs a name first.
    client_->setUsername("alice");
    const auto news = Channel::initWithName("news");
    // Four answers leave three entries. This block comes with 0 and is not recorded; the next two
    // come with 1 and are, the one without a duration as -1. The kick is recorded although it
    // comes with 0.
    client_->onNetworkErrorResponse(news, "blocked", 0, nlohmann::json{{"duration", 600}});
    client_->onNetworkErrorResponse(news, "blocked", 1, nlohmann::json{{"duration", 600}});
    client_->onNetworkErrorResponse(news, "blocked", 1, nlohmann::json::object());
    client_->onNetworkErrorResponse(news, "kicked", 0);
    EXPECT_EQ(history->channelActions,
              (std::vector<std::string>{"blocked alice on news for 600", "blocked alice on news for -1",
                                        "kicked alice from news"}))
        << "a block is recorded only from a status update (1)";
}

}  // namespace
}  // namespace tovik
