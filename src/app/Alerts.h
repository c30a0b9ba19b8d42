#pragma once

#include "app/Alerter.h"
#include "audio/AudioAlert.h"

#include <array>
#include <memory>

namespace tovik {

// The alerter of the application: one AudioAlert for each alert sound type, each
// with its default sound, played at the configured alerts volume. Any thread.
class Alerts : public Alerter {
public:
    Alerts();

    void onMessageOutBegin(std::weak_ptr<AlerterCallback> callback) override;
    void onMessageOutEnd() override;
    void onMessageOutEndOffline() override;
    void onError() override;
    void onMessageInBegin(const std::shared_ptr<Contact>& contact, const std::string& author,
                          std::weak_ptr<AlerterCallback> callback) override;
    void onConversationInBegin() override;
    void onMessageInEnd() override;
    void onConnectionLost() override;
    void onConnectionRestored() override;
    void onKicked() override;
    // Vibrates.
    void onContactChangedByServerPush() override;

    // At the alerts volume ("alertsVolume", percent).
    void playSound(AlertSoundType type, std::weak_ptr<AlerterCallback> callback = {});
    const std::shared_ptr<AudioAlert>& alert(AlertSoundType type) const { return alerts_[std::size_t(type)]; }

private:
    // The sound with the waiter when its setting is on, else the waiter at once.
    void playOrComplete(bool enabled, AlertSoundType type, const std::weak_ptr<AlerterCallback>& callback);

    std::array<std::shared_ptr<AudioAlert>, kAlertSoundTypeCount> alerts_;
};

}  // namespace tovik
