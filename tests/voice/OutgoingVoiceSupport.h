#pragma once

#include "audio/Encoder.h"
#include "audio/Recorder.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "history/History.h"
#include "history/HistoryItemAudioOut.h"
#include "hub/HubAudioHost.h"
#include "hub/Tovik.h"
#include "hub/events/ErrorEvent.h"
#include "kit/audio/AudioDevice.h"
#include "kit/runloop/RunLoop.h"
#include "hub/requests/PeerNetwork.h"
#include "support/ProcessIdle.h"
#include "support/Recorder.h"
#include "drivers/SpeechSample.h"
#include "testnet/VoicePeer.h"
#include "voice/MessageManager.h"
#include "voice/MessageOutContext.h"

#include <chrono>
#include <functional>
#include <thread>

namespace tovik::test {

// The account's history held in memory: what the voice path stores, the status
// changes and the resends, without a database.
class MemoryHistory : public History {
public:
    struct StatusChange {
        std::shared_ptr<HistoryItem> item;
        int32_t status;
    };
    void addAudioOut(const std::shared_ptr<HistoryItem>& item) override {
        std::lock_guard lock(mutex);
        added.push_back(item);
    }
    bool setMessageStatus(const std::shared_ptr<HistoryItem>& item, int32_t status, double time) override {
        if (!item || item->getStatus() == status) return true;
        item->setStatus(status, time);
        std::lock_guard lock(mutex);
        statuses.push_back({item, status});
        return true;
    }
    bool advanceMessageStatus(const std::shared_ptr<HistoryItem>& item, int32_t status, double time) override {
        if (!item || !item->advanceStatus(status, time)) return false;
        std::lock_guard lock(mutex);
        statuses.push_back({item, status});
        return true;
    }
    void messageResend(const std::shared_ptr<HistoryItem>& item, bool increaseRetryCount, bool delay) override {
        std::lock_guard lock(mutex);
        resends.push_back({item, increaseRetryCount, delay});
    }
    void addBlockIn(const std::optional<std::string>&, const std::optional<std::string>& channel,
                    std::shared_ptr<ChannelUser>, const std::optional<std::string>& blocked, double duration) override {
        std::lock_guard lock(mutex);
        channelActions.push_back("blocked " + blocked.value_or("") + " on " + channel.value_or("") + " for " +
                                 std::to_string(static_cast<int64_t>(duration)));
    }
    void addKickedIn(const std::optional<std::string>&, const std::optional<std::string>& channel,
                     std::shared_ptr<ChannelUser>, const std::optional<std::string>& kicked) override {
        std::lock_guard lock(mutex);
        channelActions.push_back("kicked " + kicked.value_or("") + " from " + channel.value_or(""));
    }
    struct Resend {
        std::shared_ptr<HistoryItem> item;
        bool counted, delayed;
    };
    size_t addedCount() {
        std::lock_guard lock(mutex);
        return added.size();
    }
    std::vector<int32_t> statusCodes() {
        std::lock_guard lock(mutex);
        std::vector<int32_t> codes;
        for (const auto& change : statuses) codes.push_back(change.status);
        return codes;
    }
    std::vector<Resend> resendList() {
        std::lock_guard lock(mutex);
        return resends;
    }

    std::mutex mutex;
    std::vector<std::shared_ptr<HistoryItem>> added;
    std::vector<StatusChange> statuses;
    std::vector<Resend> resends;
    std::vector<std::string> channelActions;
};

// Listens to the hub's events.
class EventLog : public EventListener {
public:
    void onEvent(const std::shared_ptr<const Event>& event) override { events.add(event); }
    // Delivers what the bus holds (listeners hear events on the main thread).
    static void deliver() { kit::RunLoop::main()->runUntilIdle(); }
    std::vector<int> errorCodes() const {
        deliver();
        std::vector<int> codes;
        for (const auto& event : events.values())
            if (const auto error = std::dynamic_pointer_cast<const ErrorEvent>(event)) codes.push_back(error->errorCode());
        return codes;
    }
    template <class E>
    std::vector<std::shared_ptr<const E>> of() const {
        deliver();
        std::vector<std::shared_ptr<const E>> found;
        for (const auto& event : events.values())
            if (auto typed = std::dynamic_pointer_cast<const E>(event)) found.push_back(std::move(typed));
        return found;
    }
    Recorder<std::shared_ptr<const Event>> events;
};

// The client signed in on the test network with a voice peer "bob" at a UDP
// location (rank 10) that takes enciphered Opus and offline messages. Time is
// the manual clock; run() moves it in steps, letting the audio callbacks, the
// recorder and the requests take their turns.
class OutgoingVoiceTest : public testing::PeerNetworkTest {
protected:
    void SetUp() override {
        PeerNetworkTest::SetUp();
        // The accessor's hub and application come first: the test's hub then
        // serves the audio layer.
        Tovik::getClient();
        Tovik::getApp();
        audioHost = std::make_shared<HubAudioHost>(*client_, client_->getPlayerRecorderRunloop());
        AudioHost::install(audioHost);
        Tovik::setMicrophoneEnabled(true);
        peer = add<testnet::VoicePeer>("bob", bobKeys);
        peer->setPipe(&supernode_);
        bob = userFor(peer);
        client_->getContactList()->add(bob);
        client_->setHistory(history);
        client_->setSignedIn(true);
        client_->makeClientQueue();
        client_->addListener(eventLog);
    }

    std::shared_ptr<User> userFor(const std::shared_ptr<testnet::VoicePeer>& voicePeer, int rank = 10) {
        auto user = User::initWithName(voicePeer->username());
        user->setStatus(ContactStatusOnline);
        user->setPublicKey(voicePeer->publicKey());
        auto locations = std::make_shared<Contact::AddressQueue>();
        locations->add(std::make_shared<NetworkAddress>(voicePeer->location(rank)));
        user->setLocations(locations);
        user->setCodecs(7);
        user->setConnectionRank(80);
        user->setFeatureFlags(ContactFeatureOfflineAudio | ContactFeatureVoiceEncryption);
        return user;
    }

    const std::shared_ptr<MessageManager>& engine() const { return client_->getMessageManager(); }

    // Lets the threads take their turns after a step of the clock: the recorder
    // is told its device is ready, then everything runs until idle.
    void settle() {
        client_->getPlayerRecorderRunloop()->performAndWait([] {});
        if (const auto context = engine()->getActiveMessageOut()) {
            if (const auto encoder = context->encoder()) encoder->recorder()->prepared();
        }
        test::untilOtherThreadsIdle();
    }
    // Steps of `step` seconds until done holds or `bound` seconds have passed.
    bool run(const std::function<bool()>& done, double bound = 10, double step = 0.02) {
        for (double moved = 0; moved < bound; moved += step) {
            if (done()) return true;
            kit::Clock::advance(step);
            settle();
        }
        return done();
    }
    void useSpeech(int32_t sampleRate) {
        speech = test::speechSample(sampleRate);
        ASSERT_FALSE(speech.empty());
        kit::audio::AudioDevice::instance().virtualBackend()->setInput({double(sampleRate), 1, speech});
    }

    void TearDown() override {
        AudioHost::install(nullptr);
        audioHost->detach();
        PeerNetworkTest::TearDown();
    }

    std::shared_ptr<HubAudioHost> audioHost;
    // Bob's pair: each location of his opens what is sent to him.
    std::shared_ptr<RsaKeyPairImpl> bobKeys = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<testnet::VoicePeer> peer;
    std::shared_ptr<User> bob;
    std::shared_ptr<MemoryHistory> history = std::make_shared<MemoryHistory>();
    std::shared_ptr<EventLog> eventLog = std::make_shared<EventLog>();
    std::vector<int16_t> speech;
};

}  // namespace tovik::test
