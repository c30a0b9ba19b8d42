#pragma once

#include "audio/AlertSoundType.h"
#include "audio/AlerterCallback.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tovik {

class Channel;
class ChannelUser;
class Contact;
class Conversation;
class User;

// The sink of user alerts: the sounds, vibrations and local notifications that tell
// the user what happens. Every signal obeys the user's settings. A waiter passed in
// hears onAlertCompleted once, when its sound has ended or at once when no sound
// plays. Every operation of this base does nothing, so a sink overrides only what
// it serves. Any thread.
class Alerter {
public:
    virtual ~Alerter() = default;
    // Clear to send: vibrates when set, then the outgoing sound with the waiter.
    virtual void onMessageOutBegin(std::weak_ptr<AlerterCallback>) {}
    // The end of an outgoing message delivered live, or stored for later delivery.
    virtual void onMessageOutEnd() {}
    virtual void onMessageOutEndOffline() {}
    // An incoming message begins (author: a channel's speaker, else empty).
    virtual void onMessageInBegin(const std::shared_ptr<Contact>&, const std::string& /*author*/,
                                  std::weak_ptr<AlerterCallback>) {}
    virtual void onMessageInEnd() {}
    virtual void onConversationInBegin() {}
    virtual void onError() {}
    // The text-alert dialogs of a user and of a channel.
    virtual void onAlert() {}
    virtual void onChannelAlert() {}
    // The network was lost while signed in, and came back after that forced a sign-out.
    virtual void onConnectionRestored() {}
    virtual void onConnectionLost() {}
    // Another sign-in of this user replaced this one.
    virtual void onKicked() {}
    virtual void onImageMessageAlert() {}
    virtual void onLocationMessageAlert() {}
    // An incoming message waits instead of playing.
    virtual void onPendingMessage(const std::shared_ptr<Contact>&, const std::string& /*author*/) {}
    // The user was added to a group conversation.
    virtual void onAdHocConversation(const std::shared_ptr<Conversation>&) {}

    // The previews of the sound settings: each plays its sound whatever the settings.
    virtual void testOnMessageOutBegin() {}
    virtual void testOnMessageOutEnd() {}
    virtual void testOnMessageOutEndOffline() {}
    virtual void testOnMessageInBegin() {}
    virtual void testOnMessageInEnd() {}
    virtual void testOnConversationInBegin() {}
    virtual void testOnError() {}
    virtual void testOnAlert() {}
    virtual void testOnChannelAlert() {}
    virtual void testOnConnectionLost() {}
    virtual void testOnConnectionRestored() {}
    virtual void testOnKicked() {}
    virtual void testOnPendingMessage() {}
    virtual void testOnImageMessageAlert() {}
    virtual void testOnAdHocConversation() {}
    virtual void testOnLocationMessageAlert() {}

    // Arrivals the user is told of in every application state.
    virtual void onCallAlert(const std::shared_ptr<User>&, const std::string& /*message*/) {}
    virtual void onChannelAlert(const std::shared_ptr<Channel>&, const std::shared_ptr<ChannelUser>& /*author*/,
                                const std::string& /*message*/) {}
    virtual void onImageMessageAlert(const std::shared_ptr<Contact>&, const std::shared_ptr<ChannelUser>& /*author*/,
                                     const std::string& /*messageGuid*/) {}
    virtual void onLocationMessageAlert(const std::shared_ptr<Contact>&, const std::string& /*message*/,
                                        double /*latitude*/, double /*longitude*/, double /*accuracy*/,
                                        const std::string& /*serverId*/, const std::string& /*historyId*/) {}
    // A supernode push made another contact the active one.
    virtual void onContactChangedByServerPush() {}

    // The custom sounds of the alert types.
    virtual bool setCustomSound(const std::filesystem::path&, AlertSoundType) { return false; }
    virtual bool resetCustomSound(AlertSoundType) { return true; }
    virtual bool isCustom(AlertSoundType) { return false; }
    virtual void playSound(AlertSoundType) {}
    virtual std::optional<std::string> getSoundName(AlertSoundType) { return std::nullopt; }
};

}  // namespace tovik
