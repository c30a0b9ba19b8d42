// The application's alerter over the alert sounds, on the manual clock.
#include "app/Alerts.h"

#include "config/TovikConfig.h"
#include "kit/audio/AudioDevice.h"
#include "kit/audio/SoundPlayer.h"
#include "kit/audio/SystemSound.h"
#include "support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <atomic>

namespace tovik {
namespace {

class Waiter : public AlerterCallback {
public:
    void onAlertCompleted() override { ++completions; }
    std::atomic<int> completions{0};
};

class AlertsTest : public test::ManualClockTest {
protected:
    void settle(AlertSoundType type) {
        for (int round = 0; round < 3; ++round) {
            kit::audio::AudioDevice::instance().callbackLoop()->performAndWait([] {});
            alerts.alert(type)->isCustom();
        }
    }
    void advance(AlertSoundType type, double seconds) {
        for (double done = 0; done < seconds - 1e-9; done += 0.05) {
            kit::Clock::advance(0.05);
            settle(type);
        }
    }
    static std::size_t plays() { return kit::audio::SoundPlayer::played().size(); }

    Alerts alerts;
    std::shared_ptr<Waiter> waiter = std::make_shared<Waiter>();
};

TEST_F(AlertsTest, EveryTypeHasItsAlertWithItsDefaultSound) {
    for (std::int32_t type = 0; type < kAlertSoundTypeCount; ++type) {
        const auto& alert = alerts.alert(AlertSoundType(type));
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->type(), type);
        EXPECT_EQ(alert->defaultSound(), defaultSoundName(type));
        EXPECT_NE(alert->player(), nullptr) << defaultSoundName(type);
    }
}

TEST_F(AlertsTest, ClearToSendWithoutItsSoundCompletesTheWaiterAtOnce) {
    TovikConfig::get()->setAudioCTS(false);
    TovikConfig::get()->setVibrateCTS(false);
    const std::size_t before = plays();
    const std::size_t vibrations = kit::audio::SystemSound::vibrations().size();
    alerts.onMessageOutBegin(waiter);
    EXPECT_EQ(waiter->completions, 1);
    settle(AlertSoundOutgoing);
    EXPECT_EQ(plays(), before);
    EXPECT_EQ(kit::audio::SystemSound::vibrations().size(), vibrations);
}

TEST_F(AlertsTest, ClearToSendVibratesAndPlaysItsSoundAtTheAlertsVolume) {
    TovikConfig::get()->setAudioCTS(true);
    TovikConfig::get()->setVibrateCTS(true);
    TovikConfig::get()->setAlertsVolume(40);
    const std::size_t vibrations = kit::audio::SystemSound::vibrations().size();
    alerts.onMessageOutBegin(waiter);
    settle(AlertSoundOutgoing);
    EXPECT_EQ(kit::audio::SystemSound::vibrations().size(), vibrations + 1);
    EXPECT_EQ(waiter->completions, 0);
    const auto played = kit::audio::SoundPlayer::played().back();
    EXPECT_NE(played.source.find("outgoing.wav"), std::string::npos);
    EXPECT_FLOAT_EQ(played.volume, 0.4f);
    advance(AlertSoundOutgoing, 0.2);
    EXPECT_EQ(waiter->completions, 1) << "at the sound's end";
}

TEST_F(AlertsTest, EverySignalsSoundFollowsItsSetting) {
    TovikConfig* config = TovikConfig::get();
    const struct {
        void (Alerts::*signal)();
        void (TovikConfig::*setting)(bool);
        AlertSoundType type;
        const char* sound;
    } rows[] = {
        {&Alerts::onMessageOutEnd, &TovikConfig::setAudioPttUp, AlertSoundPttUp, "pttup.wav"},
        {&Alerts::onMessageOutEndOffline, &TovikConfig::setAudioPttUpOffline, AlertSoundPttUpOffline,
         "pttup_offline.wav"},
        {&Alerts::onError, &TovikConfig::setAudioError, AlertSoundError, "error.wav"},
        {&Alerts::onMessageInEnd, &TovikConfig::setAudioIncomingOver, AlertSoundOver, "over.wav"},
        {&Alerts::onConnectionLost, &TovikConfig::setAudioConnectionLost, AlertSoundConnectionLost,
         "connection_lost.wav"},
        {&Alerts::onConnectionRestored, &TovikConfig::setAudioConnectionRestored, AlertSoundConnectionFound,
         "connection_found.wav"},
        {&Alerts::onKicked, &TovikConfig::setAudioKicked, AlertSoundKicked, "kicked.wav"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sound);
        (config->*row.setting)(false);
        std::size_t before = plays();
        (alerts.*row.signal)();
        settle(row.type);
        EXPECT_EQ(plays(), before);
        (config->*row.setting)(true);
        (alerts.*row.signal)();
        settle(row.type);
        ASSERT_EQ(plays(), before + 1);
        EXPECT_NE(kit::audio::SoundPlayer::played().back().source.find(row.sound), std::string::npos);
    }
    config->setAudioIncoming(true);
    alerts.onMessageInBegin(nullptr, "bob", waiter);
    settle(AlertSoundIncoming);
    EXPECT_NE(kit::audio::SoundPlayer::played().back().source.find("incoming.wav"), std::string::npos);
    config->setAudioIncoming(false);
    const auto quiet = std::make_shared<Waiter>();
    alerts.onMessageInBegin(nullptr, "bob", quiet);
    EXPECT_EQ(quiet->completions, 1) << "nothing plays: the waiter goes on at once";
}

TEST_F(AlertsTest, AContactChangedByTheServerVibratesWithoutASound) {
    const std::size_t before = plays();
    const std::size_t vibrations = kit::audio::SystemSound::vibrations().size();
    alerts.onContactChangedByServerPush();
    EXPECT_EQ(kit::audio::SystemSound::vibrations().size(), vibrations + 1);
    EXPECT_EQ(plays(), before);
}

}  // namespace
}  // namespace tovik
