#pragma once

#include "audio/AudioAlert.h"
#include "hub/Alerter.h"

#include <nlohmann/json.hpp>

#include <array>
#include <memory>

namespace tovik {

// The alerter of the application: one AudioAlert for each alert sound type (its
// default sound, or the custom sound the user picked, stored under "custom_" and
// the default sound's name), played at the configured alerts volume; the vibration;
// and the local notifications of arrivals. Voice, waiting-message and conversation
// notifications are posted only in the background, text alerts, pictures and
// locations in every state. Holds no lock of its own. Any thread.
class Alerts : public Alerter {
public:
    // A text alert's notification comes back every this many seconds until cancelled.
    static constexpr double kReminderSeconds = 60;

    Alerts();

    void onMessageOutBegin(std::weak_ptr<AlerterCallback> callback) override;
    void onMessageOutEnd() override;
    void onMessageOutEndOffline() override;
    void onMessageInBegin(const std::shared_ptr<Contact>& contact, const std::string& author,
                          std::weak_ptr<AlerterCallback> callback) override;
    void onMessageInEnd() override;
    void onConversationInBegin() override;
    void onError() override;
    void onAlert() override;
    void onChannelAlert() override;
    void onConnectionRestored() override;
    void onConnectionLost() override;
    void onKicked() override;
    void onImageMessageAlert() override;
    void onLocationMessageAlert() override;
    void onPendingMessage(const std::shared_ptr<Contact>& contact, const std::string& author) override;
    void onAdHocConversation(const std::shared_ptr<Conversation>& conversation) override;

    void testOnMessageOutBegin() override;
    void testOnMessageOutEnd() override;
    void testOnMessageOutEndOffline() override { playSound(AlertSoundPttUpOffline); }
    void testOnMessageInBegin() override { playSound(AlertSoundIncoming); }
    void testOnMessageInEnd() override { playSound(AlertSoundOver); }
    void testOnConversationInBegin() override { playSound(AlertSoundNewConversation); }
    void testOnError() override { playSound(AlertSoundError); }
    void testOnAlert() override { playSound(AlertSoundAlert); }
    void testOnChannelAlert() override { playSound(AlertSoundChannelAlert); }
    void testOnConnectionLost() override { playSound(AlertSoundConnectionLost); }
    void testOnConnectionRestored() override { playSound(AlertSoundConnectionFound); }
    void testOnKicked() override { playSound(AlertSoundKicked); }
    void testOnImageMessageAlert() override { playSound(AlertSoundImageMessage); }
    void testOnAdHocConversation() override { playSound(AlertSoundLocalNotification); }
    void testOnLocationMessageAlert() override { playSound(AlertSoundLocation); }

    void onCallAlert(const std::shared_ptr<User>& user, const std::string& message) override;
    void onChannelAlert(const std::shared_ptr<Channel>& channel, const std::shared_ptr<ChannelUser>& author,
                        const std::string& message) override;
    void onImageMessageAlert(const std::shared_ptr<Contact>& contact, const std::shared_ptr<ChannelUser>& author,
                             const std::string& messageGuid) override;
    void onLocationMessageAlert(const std::shared_ptr<Contact>& contact, const std::string& message, double latitude,
                                double longitude, double accuracy, const std::string& serverId,
                                const std::string& historyId) override;
    // Vibrates.
    void onContactChangedByServerPush() override;

    // The file must load as a sound; the type's earlier custom file is deleted when
    // no type uses it any more. NO, changing nothing stored, otherwise.
    bool setCustomSound(const std::filesystem::path& file, AlertSoundType type) override;
    bool resetCustomSound(AlertSoundType type) override;
    bool isCustom(AlertSoundType type) override;
    void playSound(AlertSoundType type) override { playSound(type, {}); }
    // The stored custom sound's file name without its extension; none without one.
    std::optional<std::string> getSoundName(AlertSoundType type) override;

    // At the alerts volume ("alertsVolume", percent).
    void playSound(AlertSoundType type, std::weak_ptr<AlerterCallback> callback);
    const std::shared_ptr<AudioAlert>& alert(AlertSoundType type) const { return alerts_[std::size_t(type)]; }
    // Whether some type plays a custom file of that path (ignoring case).
    bool soundInUse(const std::filesystem::path& file);
    // Rewrites each stored custom sound to the file of its name in the sounds folder.
    void validateCustomSoundPaths();

    static void vibrate();
    static float getAlertVolume();
    static std::string customSoundKey(AlertSoundType type);

private:
    void createSounds();
    // The sound with the waiter when its setting is on, else the waiter at once.
    void playOrComplete(bool enabled, AlertSoundType type, const std::weak_ptr<AlerterCallback>& callback);
    // Deletes the file unless some type still plays it or it lies outside the sounds folder.
    void deleteUnusedSound(const std::optional<std::filesystem::path>& file);
    static void storeCustomSound(AlertSoundType type, const std::string& value);

    std::array<std::shared_ptr<AudioAlert>, kAlertSoundTypeCount> alerts_;
};

}  // namespace tovik
