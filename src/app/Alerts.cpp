/*
 * Turns events of the voice path, messages and connection into sounds, vibrations and local
 * notifications. The short signals check their setting in TovikConfig and go through playSound;
 * the arrivals build a title and text for post and, in the background, also add an entry to
 * Recents. A custom sound lives in two places, as a URL in the configuration and as the loaded
 * file in its AudioAlert, and setCustomSound and resetCustomSound change both. The constructor
 * fills the table of sounds first, since the rest indexes it by type without checking for an empty
 * slot.
 */
#include "app/Alerts.h"

#include <chrono>
#include <system_error>

#include "app/CustomSoundUrl.h"
#include "hub/Recents.h"
#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/accessibility/ScreenReader.h"
#include "kit/audio/SystemSound.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "kit/notify/LocalNotifications.h"

namespace tovik {

using nlohmann::json;

namespace {

constexpr const char* kAuthorMark = " \u27a4 ";

bool inBackground() { return Tovik::getClient()->background(); }

// Every type other than ContactTypeUser gets the channel form of title.
bool isChannelKind(const Contact& contact) { return contact.cType() != ContactTypeUser; }

// A contact without a name gives an empty string, so the callers can put it into text and JSON
// without a check.
std::string nameOf(const Contact& contact) { return contact.name().value_or(""); }

// A user by the name the user sees; a channel by its display name, with the speaker's.
std::string titleOf(const Contact& contact, const std::string& authorDisplayName) {
    // The speaker is ignored for a user, who is the speaker already. For a channel shown as News
    // with Ann speaking, the title is "News ➤ Ann"; without a speaker it is just "News".
    if (!isChannelKind(contact)) return SystemHelper::getDisplayUserName(nameOf(contact), false);
    if (authorDisplayName.empty()) return contact.displayName();
    return contact.displayName() + kAuthorMark + authorDisplayName;
}

// Shows the notification at once. With remind it also schedules a copy with the same text, info
// and sound: shown at 0 seconds, then at 60, 120 and so on.
void post(std::string text, json info, std::string sound, bool remind = false) {
    kit::notify::LocalNotification notification;
    notification.alertBody = std::move(text);
    notification.userInfo = std::move(info);
    notification.soundName = std::move(sound);
    kit::notify::LocalNotifications::presentLocalNotificationNow(notification);
    if (!remind) return;
    // The same notification comes back every minute until the user deals with it.
    notification.fireDate = kit::Clock::now() + Alerts::kReminderSeconds;
    notification.repeatInterval = Alerts::kReminderSeconds;
    kit::notify::LocalNotifications::scheduleLocalNotification(notification);
}

}  // namespace

Alerts::Alerts() {
    const auto started = std::chrono::steady_clock::now();
    // The loop value is both the type and the array index, so the sound types must run from 0 to
    // kAlertSoundTypeCount - 1 without gaps.
    for (std::int32_t type = 0; type < kAlertSoundTypeCount; ++type)
        alerts_[std::size_t(type)] = AudioAlert::initWithType(type, defaultSoundName(type));
    // Must follow the loop: it calls setCustomSound on the entries just created.
    createSounds();
    TLOG_INFO("It took {} seconds to pre-create sounds",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}

// The key hangs on the default sound's name, so renaming a default sound loses the user's stored
// choice for that type, and two types sharing a name would share one choice.
std::string Alerts::customSoundKey(AlertSoundType type) { return std::string("custom_") + defaultSoundName(type); }

// Turns the percentage into a fraction: 75 gives 0.75.
float Alerts::getAlertVolume() { return float(TovikConfig::get()->getAlertsVolume()) / 100.0f; }

void Alerts::vibrate() { kit::audio::SystemSound::vibrate(); }

void Alerts::playSound(AlertSoundType type, std::weak_ptr<AlerterCallback> callback) {
    TLOG_INFO("[Alerts] playSystemSound : Start of alert soundId: {}",
              SystemHelper::titleForSoundType(type).value_or(""));
    // The type must be a valid index here; the custom sound methods check the range themselves,
    // this one leaves it to the caller.
    const auto& alert = alerts_[std::size_t(type)];
    // Read from the configuration for each sound, so a changed volume holds from the next one on.
    alert->setVolume(getAlertVolume());
    alert->playWithCallback(std::move(callback));
}

void Alerts::playOrComplete(bool enabled, AlertSoundType type, const std::weak_ptr<AlerterCallback>& callback) {
    if (enabled) {
        playSound(type, callback);
        return;
    }
    // The waiter is called inside this call, on the same thread, so it can hear of completion
    // before onMessageOutBegin or onMessageInBegin has returned. A waiter that no longer exists is
    // skipped.
    if (auto waiter = callback.lock()) waiter->onAlertCompleted();
}

// ---- Sounds of the voice path -------------------------------------------------------

void Alerts::onMessageOutBegin(std::weak_ptr<AlerterCallback> callback) {
    const TovikConfig* config = TovikConfig::get();
    if (config->getVibrateCTS()) vibrate();
    playOrComplete(config->getAudioCTS(), AlertSoundOutgoing, callback);
}

void Alerts::onMessageOutEnd() {
    // Shares the test method so that the screen reader's variant is chosen in one place.
    if (TovikConfig::get()->getAudioPttUp()) testOnMessageOutEnd();
}

void Alerts::onMessageOutEndOffline() {
    if (TovikConfig::get()->getAudioPttUpOffline()) playSound(AlertSoundPttUpOffline);
}

void Alerts::onMessageInBegin(const std::shared_ptr<Contact>& contact, const std::string& author,
                              std::weak_ptr<AlerterCallback> callback) {
    const TovikConfig* config = TovikConfig::get();
    if (config->getVibrateIncoming()) vibrate();
    // Comes before the check of the contact, so a message without a contact still sounds and its
    // waiter is still completed.
    playOrComplete(config->getAudioIncoming(), AlertSoundIncoming, callback);
    if (!contact || !config->getNotificationIncoming() || !inBackground()) return;
    const std::string speaker = author.empty() ? std::string() : SystemHelper::getDisplayUserName(author);
    post(titleOf(*contact, speaker) + " " + SystemHelper::localize("label_is_talking"),
         {{"id", contact->getId()}, {"type", "live"}}, "");
    // Reached only when the notification was posted. Recents gets the author's raw name, while the
    // title above uses the display name.
    Recents::backgroundAdd(contact, "", "", author);
}

void Alerts::onMessageInEnd() {
    if (TovikConfig::get()->getAudioIncomingOver()) playSound(AlertSoundOver);
}

void Alerts::onConversationInBegin() {
    if (TovikConfig::get()->getAudioNewConversation()) playSound(AlertSoundNewConversation);
}

void Alerts::onError() {
    if (TovikConfig::get()->getAudioError()) playSound(AlertSoundError);
}

void Alerts::onAlert() {
    if (TovikConfig::get()->getAudioAlertMessage()) playSound(AlertSoundAlert);
}

void Alerts::onChannelAlert() {
    if (TovikConfig::get()->getAudioChannelAlertMessage()) playSound(AlertSoundChannelAlert);
}

void Alerts::onConnectionRestored() {
    if (TovikConfig::get()->getAudioConnectionRestored()) playSound(AlertSoundConnectionFound);
}

void Alerts::onConnectionLost() {
    if (TovikConfig::get()->getAudioConnectionLost()) playSound(AlertSoundConnectionLost);
}

void Alerts::onKicked() {
    if (TovikConfig::get()->getAudioKicked()) playSound(AlertSoundKicked);
}

void Alerts::onImageMessageAlert() {
    if (TovikConfig::get()->getAudioImageMessage()) playSound(AlertSoundImageMessage);
}

void Alerts::onLocationMessageAlert() {
    if (TovikConfig::get()->getAudioLocationMessage()) playSound(AlertSoundLocation);
}

void Alerts::onPendingMessage(const std::shared_ptr<Contact>& contact, const std::string& author) {
    const TovikConfig* config = TovikConfig::get();
    if (!contact || !inBackground()) return;
    if (config->getNotificationIncoming()) {
        std::string speaker;
        // The author is named only for a channel; with a user the contact is the sender.
        if (isChannelKind(*contact) && !author.empty()) {
            speaker = SystemHelper::getDisplayUserName(author);
            TLOG_INFO("[Alerts] Channel author {}", speaker);
        }
        std::string title = speaker.empty() ? contact->displayName() : contact->displayName() + kAuthorMark + speaker;
        post(title + " " + SystemHelper::localize("label_sent_message"),
             {{"id", contact->getId()}, {"type", "pending"}}, "");
    }
    // Independent of the notification setting, but still only in the background, because of the
    // return above.
    if (config->getVibrateIncomingBusy()) vibrate();
}

void Alerts::onAdHocConversation(const std::shared_ptr<Conversation>& conversation) {
    const TovikConfig* config = TovikConfig::get();
    // Plays even without a conversation and in the foreground; only the notification below depends
    // on those.
    if (config->getAudioAdHocConversation()) playSound(AlertSoundLocalNotification);
    if (!conversation || !config->getNotificationIncoming() || !inBackground()) return;
    const auto inviter = Tovik::getClient()->getContactList()->getContact(conversation->invitedBy(), ContactTypeUser);
    const std::string name = inviter ? inviter->displayName() : std::string();
    // The id is the conversation's name here, while the other notifications carry getId(). Code
    // that reads the id has to look at the type first.
    post(name + " " + SystemHelper::localize("label_added_you_to_conversation"),
         {{"id", nameOf(*conversation)}, {"type", "conversation"}}, "");
}

void Alerts::testOnMessageOutBegin() {
    TLOG_INFO("[Alerts] Out begin");
    playSound(AlertSoundOutgoing);
}

void Alerts::testOnMessageOutEnd() {
    // With a screen reader running, the end of a message is marked by a vibration and the over
    // sound in place of the push-to-talk release sound. This vibration has no setting of its own.
    if (kit::ScreenReader::isRunning()) {
        vibrate();
        playSound(AlertSoundOver);
        return;
    }
    playSound(AlertSoundPttUp);
}

void Alerts::onContactChangedByServerPush() { vibrate(); }

// ---- Arrivals told in every state ---------------------------------------------------

void Alerts::onCallAlert(const std::shared_ptr<User>& user, const std::string& message) {
    if (!user) {
        TLOG_ERROR("Skiping onCallAlert with message = {} for (null)", message);
        return;
    }
    // Read once, so the flag in the notification and the decision about Recents agree even if the
    // application changes state in between.
    const bool background = inBackground();
    const std::string text = message.empty() ? SystemHelper::localize("tovik_me") : message;
    // The one notification posted with remind: it repeats every kReminderSeconds until it is
    // cancelled.
    post(user->displayName() + ": " + text,
         {{"id", user->getId()}, {"alertmessage", message}, {"type", "alert"}, {"background", background}},
         TovikConfig::get()->getAudioAlertMessage() ? "alert.wav" : "", true);
    if (background) Recents::backgroundAdd(user, message, "", "");
}

void Alerts::onChannelAlert(const std::shared_ptr<Channel>& channel, const std::shared_ptr<ChannelUser>& author,
                            const std::string& message) {
    // An alert without text is dropped silently, before the channel is looked at. A missing
    // channel is logged.
    if (message.empty()) return;
    if (!channel) {
        TLOG_ERROR("Skiping onChannelAlert with message = {} for (null)", message);
        return;
    }
    const bool background = inBackground();
    // The author in the info is the display name here, whereas an image alert sends the raw name.
    const std::string authorName = author ? author->getDisplayName() : std::string();
    const std::string title =
        authorName.empty() ? channel->displayName() : channel->displayName() + kAuthorMark + authorName;
    post(title + ": " + message,
         {{"id", channel->getId()},
          {"alertmessage", message},
          {"type", "channel_alert"},
          {"author", authorName},
          {"background", background}},
         "channel_alert.wav");
    if (background) Recents::backgroundAdd(channel, message, "", authorName);
}

void Alerts::onImageMessageAlert(const std::shared_ptr<Contact>& contact, const std::shared_ptr<ChannelUser>& author,
                                 const std::string& messageGuid) {
    if (!contact) {
        TLOG_ERROR("Skiping onImageMessageAlert with id = {} for (null)", messageGuid);
        return;
    }
    const bool background = inBackground();
    const std::string authorName = author ? author->name() : std::string();
    // Left empty when the author has no name, so the title then shows the channel alone. The raw
    // name goes into the notification's info, the display name into the title and Recents.
    const std::string authorDisplay = author && !authorName.empty() ? author->getDisplayName() : std::string();
    post(titleOf(*contact, authorDisplay) + " " + SystemHelper::localize("user_image_channel"),
         {{"id", contact->getId()},
          {"messageGuid", messageGuid},
          {"type", "image_alert"},
          {"author", authorName},
          {"background", background}},
         "image_message.wav");
    if (background) Recents::backgroundAdd(contact, "", messageGuid, authorDisplay);
}

void Alerts::onLocationMessageAlert(const std::shared_ptr<Contact>& contact, const std::string& message,
                                    double latitude, double longitude, double accuracy, const std::string& serverId,
                                    const std::string& historyId) {
    if (!contact) {
        TLOG_ERROR("Skiping onLocationMessageAlert with serverId = {} for (null)", serverId);
        return;
    }
    const bool background = inBackground();
    const std::string text = message.empty() ? SystemHelper::localize("send_location_default") : message;
    // The coordinates, the accuracy and the history id are not part of the notification; they go
    // only to Recents, and only in the background.
    post(contact->displayName() + ": " + text,
         {{"id", contact->getId()},
          {"locationmessage", message},
          {"type", "location"},
          {"serverId", serverId},
          {"background", background}},
         TovikConfig::get()->getAudioLocationMessage() ? "location.wav" : "");
    if (background)
        Recents::backgroundAdd(contact, message, "", "", historyId, latitude, longitude, accuracy, true);
}

// ---- Custom sounds ------------------------------------------------------------------

void Alerts::storeCustomSound(AlertSoundType type, const std::string& value) {
    (*TovikConfig::get()->getConfig())[customSoundKey(type)] = value;
}

namespace {

// A missing key and a value that is not a string both read as empty, which the callers take as no
// custom sound. The type check matters because get<std::string> throws on any other JSON type. The
// empty string stored by resetCustomSound therefore counts the same as a key never set.
std::string storedCustomSound(AlertSoundType type) {
    auto config = TovikConfig::get()->getConfig();
    auto found = config->find(Alerts::customSoundKey(type));
    return found != config->end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

void Alerts::validateCustomSoundPaths() {
    bool changed = false;
    for (std::int32_t type = 0; type < kAlertSoundTypeCount; ++type) {
        const std::string stored = storedCustomSound(AlertSoundType(type));
        if (stored.empty()) continue;
        const auto file = CustomSoundUrl::fileInSoundsFolder(stored);
        if (!file) {
            TLOG_WARN("[Alerts] validateCustomSoundPaths: no sound file in {}", stored);
            // The stored value is kept although its file is missing, so the choice works again if
            // the file comes back.
            continue;
        }
        const std::string url = CustomSoundUrl::urlForPath(*file);
        // A difference in letter case alone is not worth a rewrite.
        if (text::equalsIgnoreCase(url, stored)) continue;
        storeCustomSound(AlertSoundType(type), url);
        changed = true;
    }
    // Saves once after the loop, and not at all when each entry was already right.
    if (changed) TovikConfig::get()->saveConfig();
}

void Alerts::createSounds() {
    // Runs first so that the loop below reads the corrected entries.
    validateCustomSoundPaths();
    for (std::int32_t type = 0; type < kAlertSoundTypeCount; ++type) {
        const std::string stored = storedCustomSound(AlertSoundType(type));
        if (stored.empty()) continue;
        const auto file = CustomSoundUrl::fileInSoundsFolder(stored);
        // Without its file the type simply keeps its default sound.
        if (!file) continue;
        TLOG_INFO("[Alerts] createSounds: {}", stored);
        alerts_[std::size_t(type)]->setCustomSound(*file);
    }
}

bool Alerts::soundInUse(const std::filesystem::path& file) {
    for (const auto& alert : alerts_) {
        const auto custom = alert->customSoundUrl();
        // Types playing their default sound have no custom file and cannot hold on to one.
        if (!custom) continue;
        TLOG_INFO("[Alerts] soundInuse: \n{}\n{}", custom->string(), file.string());
        if (text::equalsIgnoreCase(custom->string(), file.string())) return true;
    }
    return false;
}

// Call it only after the type has let go of the file, otherwise soundInUse still finds it there
// and it stays. If two types share horn.wav, resetting the first keeps the file and resetting the
// second deletes it.
void Alerts::deleteUnusedSound(const std::optional<std::filesystem::path>& file) {
    if (!file || soundInUse(*file)) return;
    // Only a plain file of the sounds folder is ever deleted.
    if (file->parent_path() != CustomSoundUrl::soundsFolder() ||
        !CustomSoundUrl::isPlainFileName(file->filename().string()))
        return;
    // With an error code remove does not throw; a file that cannot be deleted just stays behind.
    std::error_code error;
    std::filesystem::remove(*file, error);
}

bool Alerts::setCustomSound(const std::filesystem::path& file, AlertSoundType type) {
    if (file.empty() || type < 0 || type >= kAlertSoundTypeCount) return false;
    const auto& alert = alerts_[std::size_t(type)];
    // Taken before the new file is loaded, since afterwards the AudioAlert no longer tells the
    // earlier one.
    const auto old = alert->customSoundUrl();
    alert->setCustomSound(file);
    // Still not custom means the file did not load as a sound; the configuration and the earlier
    // file are left untouched.
    if (!alert->isCustom()) return false;
    // Picking the same file again, even spelled in another letter case, must not delete it.
    if (old && !text::equalsIgnoreCase(old->string(), file.string())) deleteUnusedSound(old);
    storeCustomSound(type, CustomSoundUrl::urlForPath(file));
    TovikConfig::get()->saveConfig();
    return true;
}

// Returns true on every path: an unknown type or one already at its default has nothing to reset.
bool Alerts::resetCustomSound(AlertSoundType type) {
    if (type < 0 || type >= kAlertSoundTypeCount) return true;
    const auto& alert = alerts_[std::size_t(type)];
    if (!alert->isCustom()) return true;
    const auto old = alert->customSoundUrl();
    alert->resetToDefault();
    // Follows resetToDefault, so this type no longer counts as a user of the file.
    deleteUnusedSound(old);
    storeCustomSound(type, "");
    TovikConfig::get()->saveConfig();
    return true;
}

bool Alerts::isCustom(AlertSoundType type) {
    // The range is tested first, which keeps the array access within bounds.
    return type >= 0 && type < kAlertSoundTypeCount && alerts_[std::size_t(type)]->isCustom();
}

std::optional<std::string> Alerts::getSoundName(AlertSoundType type) {
    if (type < 0 || type >= kAlertSoundTypeCount) return std::nullopt;
    // Reads the configuration and not the AudioAlert, so the name is given even when the file
    // could not be loaded.
    const std::string stored = storedCustomSound(type);
    if (stored.empty()) return std::nullopt;
    const auto name = CustomSoundUrl::decodedLastComponent(stored);
    if (!name || name->empty()) return std::nullopt;
    // Only the last extension is cut: horn.v2.wav becomes horn.v2.
    return std::filesystem::path(*name).stem().string();
}

}  // namespace tovik
