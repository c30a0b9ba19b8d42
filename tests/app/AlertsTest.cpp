// The application's alerter over the alert sounds, on the manual clock.
#include "app/Alerts.h"

#include "config/TovikConfig.h"
#include "kit/audio/AudioDevice.h"
#include "kit/audio/SoundPlayer.h"
#include "kit/audio/SystemSound.h"
#include "support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace tovik {
namespace {

// Counts instead of setting a flag, so a test can tell one completion from two. The counter is
// atomic because a completion may be reported on a thread other than the one that reads it.
class Waiter : public AlerterCallback {
public:
    void onAlertCompleted() override { ++completions; }
    std::atomic<int> completions{0};
};

class AlertsTest : public test::ManualClockTest {
protected:
    // Lets sound work in flight finish without moving the clock. The task given to the callback
    // loop is empty, because what matters is waiting until the loop has run it. The answer of
    // isCustom is dropped for the same reason. Three rounds give each side a turn at what the
    // other has handed over.
    void settle(AlertSoundType type) {
        for (int round = 0; round < 3; ++round) {
            kit::audio::AudioDevice::instance().callbackLoop()->performAndWait([] {});
            alerts.alert(type)->isCustom();
        }
    }
    // Moves the manual clock in steps of 0.05 s and settles after each, so that work due in one
    // step is handled before the next. For 0.2 s this makes four steps. The 1e-9 keeps a rounded
    // sum that ends just below the target from adding a fifth.
    void advance(AlertSoundType type, double seconds) {
        for (double done = 0; done < seconds - 1e-9; done += 0.05) {
            kit::Clock::advance(0.05);
            settle(type);
        }
    }
    // The list of played sounds is static and outlives a single test, so tests compare this count
    // with one taken earlier and don't expect a fixed number.
    static std::size_t plays() { return kit::audio::SoundPlayer::played().size(); }

    Alerts alerts;
    std::shared_ptr<Waiter> waiter = std::make_shared<Waiter>();
};

TEST_F(AlertsTest, EveryTypeHasItsAlertWithItsDefaultSound) {
    for (std::int32_t type = 0; type < kAlertSoundTypeCount; ++type) {
        const auto& alert = alerts.alert(AlertSoundType(type));
        // Stops the test here, since the lines below dereference the alert.
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->type(), type);
        EXPECT_EQ(alert->defaultSound(), defaultSoundName(type));
        EXPECT_NE(alert->player(), nullptr) << defaultSoundName(type);
    }
}

TEST_F(AlertsTest, ClearToSendWithoutItsSoundCompletesTheWaiterAtOnce) {
    TovikConfig::get()->setAudioCTS(false);
    // Vibration is switched off as well, so that neither effect can hide behind the other when
    // both counts are compared below.
    TovikConfig::get()->setVibrateCTS(false);
    const std::size_t before = plays();
    const std::size_t vibrations = kit::audio::SystemSound::vibrations().size();
    alerts.onMessageOutBegin(waiter);
    // Checked before settle, so the completion must have happened inside onMessageOutBegin itself.
    EXPECT_EQ(waiter->completions, 1);
    // A sound started by mistake gets time to reach the list before the count is compared.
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
    // The sound has begun but the clock hasn't moved, so the waiter must still be held back.
    EXPECT_EQ(waiter->completions, 0);
    const auto played = kit::audio::SoundPlayer::played().back();
    EXPECT_NE(played.source.find("outgoing.wav"), std::string::npos);
    // The setting is a percentage and the player takes a fraction: 40 becomes 0.4.
    EXPECT_FLOAT_EQ(played.volume, 0.4f);
    advance(AlertSoundOutgoing, 0.2);
    EXPECT_EQ(waiter->completions, 1) << "at the sound's end";
}

TEST_F(AlertsTest, EverySignalsSoundFollowsItsSetting) {
    TovikConfig* config = TovikConfig::get();
    // Builds a setter that writes the raw configuration key. The lambda keeps just the pointer to
    // the key, so the key must outlive it, as a string literal does.
    auto setKey = [config](const char* key) {
        return [config, key](bool on) { (*config->getConfig())[key] = on; };
    };
    // A signal is called with the Alerts object alone, so a member function without parameters can
    // stand as it is, while onAdHocConversation needs a lambda to supply its argument.
    const struct {
        std::function<void(Alerts&)> signal;
        std::function<void(bool)> setting;
        AlertSoundType type;
        const char* sound;
    } rows[] = {
        {&Alerts::onMessageOutEnd, [config](bool on) { config->setAudioPttUp(on); }, AlertSoundPttUp, "pttup.wav"},
        {&Alerts::onMessageOutEndOffline, [config](bool on) { config->setAudioPttUpOffline(on); },
         AlertSoundPttUpOffline, "pttup_offline.wav"},
        {&Alerts::onError, [config](bool on) { config->setAudioError(on); }, AlertSoundError, "error.wav"},
        {&Alerts::onMessageInEnd, [config](bool on) { config->setAudioIncomingOver(on); }, AlertSoundOver,
         "over.wav"},
        {&Alerts::onConnectionLost, [config](bool on) { config->setAudioConnectionLost(on); },
         AlertSoundConnectionLost, "connection_lost.wav"},
        {&Alerts::onConnectionRestored, [config](bool on) { config->setAudioConnectionRestored(on); },
         AlertSoundConnectionFound, "connection_found.wav"},
        {&Alerts::onKicked, [config](bool on) { config->setAudioKicked(on); }, AlertSoundKicked, "kicked.wav"},
        {&Alerts::onConversationInBegin, setKey("audioNewConversation"), AlertSoundNewConversation,
         "new_conversation.wav"},
        {[](Alerts& a) { a.onAlert(); }, [config](bool on) { config->setAudioAlert(on); }, AlertSoundAlert,
         "alert.wav"},
        {[](Alerts& a) { a.onChannelAlert(); }, [config](bool on) { config->setAudioChannelAlert(on); },
         AlertSoundChannelAlert, "channel_alert.wav"},
        {[](Alerts& a) { a.onImageMessageAlert(); }, [config](bool on) { config->setAudioImageMessage(on); },
         AlertSoundImageMessage, "image_message.wav"},
        {[](Alerts& a) { a.onLocationMessageAlert(); }, [config](bool on) { config->setAudioLocationMessage(on); },
         AlertSoundLocation, "location.wav"},
        {[](Alerts& a) { a.onAdHocConversation(nullptr); },
         [config](bool on) { config->setAudioAdHocConversation(on); }, AlertSoundLocalNotification,
         "local_notification.wav"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sound);
        row.setting(false);
        // Taken once for both halves of a row: the silent signal must leave the count as it is,
        // and the audible one must raise it by exactly one.
        std::size_t before = plays();
        row.signal(alerts);
        settle(row.type);
        EXPECT_EQ(plays(), before);
        row.setting(true);
        row.signal(alerts);
        settle(row.type);
        ASSERT_EQ(plays(), before + 1);
        EXPECT_NE(kit::audio::SoundPlayer::played().back().source.find(row.sound), std::string::npos);
    }
    config->setAudioIncoming(true);
    // Stands outside the table because this signal also takes a contact, a name and a waiter.
    alerts.onMessageInBegin(nullptr, "bob", waiter);
    settle(AlertSoundIncoming);
    EXPECT_NE(kit::audio::SoundPlayer::played().back().source.find("incoming.wav"), std::string::npos);
    config->setAudioIncoming(false);
    // A fresh waiter, because the first one may already have been completed by the sound above.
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

// The base class doesn't complete the waiter, unlike Alerts, which completes it at once when there
// is no sound. Setting a custom sound is refused, while resetting one counts as a success because
// there is none to remove.
TEST(AlerterTest, TheBaseDoesNothing) {
    Alerter base;
    auto waiter = std::make_shared<Waiter>();
    base.onMessageOutBegin(waiter);
    base.onKicked();
    base.onCallAlert(nullptr, "x");
    base.testOnAlert();
    EXPECT_EQ(waiter->completions, 0);
    EXPECT_FALSE(base.setCustomSound("x.wav", AlertSoundAlert));
    EXPECT_TRUE(base.resetCustomSound(AlertSoundAlert));
    EXPECT_FALSE(base.isCustom(AlertSoundAlert));
    EXPECT_EQ(base.getSoundName(AlertSoundAlert), std::nullopt);
}

}  // namespace
}  // namespace tovik
