#pragma once

#include "hub/AudioHost.h"
#include "hub/Tovik.h"
#include "kit/audio/AudioDevice.h"
#include "kit/audio/AudioSession.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace tovik::test {

// The ports of the routes the session tests script.
namespace ports {
inline const kit::audio::AudioPort kMic{kit::audio::port::kBuiltInMicrophone, "Built-In Microphone"};
inline const kit::audio::AudioPort kReceiver{kit::audio::port::kBuiltInReceiver, "Receiver"};
inline const kit::audio::AudioPort kSpeaker{kit::audio::port::kBuiltInSpeaker, "Speaker"};
inline const kit::audio::AudioPort kHeadphones{kit::audio::port::kHeadphones, "Headphones"};
inline const kit::audio::AudioPort kHandsFree{kit::audio::port::kBluetoothHFP, "Car Kit"};
inline const kit::audio::AudioPort kUsb{kit::audio::port::kUSBAudio, "USB Audio"};
}  // namespace ports

// The hub as the audio layer sees it, with answers a test sets.
class FakeAudioHost : public AudioHost {
public:
    // Queues are made with the answer: a test can hold a preparation there.
    std::shared_ptr<kit::RunLoop> getPlayerRecorderRunloop() override {
        std::function<void()> hook;
        {
            std::lock_guard lock(alerterMutex);
            hook = whenRunloopAsked;
        }
        if (hook) hook();
        return nullptr;
    }
    bool smartAudioSession() override { return smart.load(); }
    bool isAvPlayerActive() override { return mediaPlayer.load(); }
    void onMessageStateChanged() override { ++messageStateChanges; }
    bool isSending() override { return sending.load(); }
    bool isReceiving() override { return false; }
    bool isConnecting() override { return connecting.load(); }
    std::int32_t getRecordAmplifierGain() override { return recordGain.load(); }
    std::int32_t getPlaybackAmplifierGain() override { return playbackGain.load(); }
    std::shared_ptr<Alerter> alerter() override {
        std::lock_guard lock(alerterMutex);
        return alerterObject;
    }
    void setAlerter(std::shared_ptr<Alerter> alerter) {
        std::lock_guard lock(alerterMutex);
        alerterObject = std::move(alerter);
    }

    static std::shared_ptr<FakeAudioHost> install() {
        // The accessor's hub installs its own host when it is made: make it first.
        Tovik::getClient();
        auto host = std::make_shared<FakeAudioHost>();
        AudioHost::install(host);
        return host;
    }

    std::atomic<bool> smart{false};
    std::atomic<bool> mediaPlayer{false};
    std::atomic<bool> sending{false};
    std::atomic<bool> connecting{false};
    std::atomic<int> messageStateChanges{0};
    std::atomic<std::int32_t> recordGain{0};
    std::atomic<std::int32_t> playbackGain{0};
    std::mutex alerterMutex;
    std::function<void()> whenRunloopAsked;  // under alerterMutex
    std::shared_ptr<Alerter> alerterObject;
};

// Lets every audio queue callback posted so far run.
inline void settleAudioCallbacks() { kit::audio::AudioDevice::instance().callbackLoop()->performAndWait([] {}); }

}  // namespace tovik::test
