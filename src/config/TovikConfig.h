#pragma once

#include "config/CategoryEntry.h"
#include "config/TovikConfigKeys.h"
#include "foundation/LockedField.h"
#include "kit/location/LocationCoordinate.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

class NetworkAddress;

// The process's one configuration: the user's settings and the device's
// bookkeeping, kept as one dictionary and stored as one JSON text under "config"
// in the key-value store, with defaults from the resource
// "TovikDefaultConfig.plist"; beside it, in memory only, the settings that the
// login server pushes at sign-in, which win for the keys they hold.
//
// Every operation may be called from any thread. Dictionary access takes the
// recursive lock configSync for that access alone (a save also holds it for the
// store write); the server settings are replaced whole and read without it.
// Setters change memory only: callers decide when to saveConfig().
//
// The definitions are split by concern: TovikConfig.cpp (store, load, save,
// server settings), TovikConfigRules.cpp, TovikConfigPasswords.cpp,
// TovikConfigCategories.cpp, TovikConfigStatistics.cpp, TovikConfigSignIn.cpp,
// TovikConfigAudio.cpp, TovikConfigInput.cpp, TovikConfigRestrictions.cpp,
// TovikConfigHistory.cpp.
class TovikConfig : public TovikConfigKeys {
public:
    // The live dictionary with configSync held for as long as this handle lives.
    // Keep it only for the write at hand, and never across a call into another
    // subsystem.
    class LockedConfig {
    public:
        nlohmann::json& operator*() const { return config_; }
        nlohmann::json* operator->() const { return &config_; }

    private:
        friend class TovikConfig;
        LockedConfig(std::recursive_mutex& lock, nlohmann::json& config) : lock_(lock), config_(config) {}
        std::unique_lock<std::recursive_mutex> lock_;
        nlohmann::json& config_;
    };

    // Bits of isPasswordValid(); 0 means valid.
    enum PasswordProblem : int {
        PasswordTooShort = 1,
        PasswordTooLong = 2,
        PasswordMissingNonAlphaNumeric = 4,
        PasswordMissingNumber = 16,
        PasswordMissingUpperAndLowerCase = 32,
    };

    // The single instance, loaded on the first call (exactly once under concurrent
    // first calls). It lives until the process ends.
    static TovikConfig* get();

    TovikConfig(const TovikConfig&) = delete;
    TovikConfig& operator=(const TovikConfig&) = delete;

    // --- Store (TovikConfig.cpp) ---
    // Writes the dictionary as JSON text under "config". False when it could not
    // be serialized or written; the previously stored text then stays as it was.
    bool saveConfig();
    // Saves once when a statistics counter has changed since the last such save.
    void saveConfigIfNeeded();
    LockedConfig getConfig();
    // A copy without secrets, for logs and problem reports.
    nlohmann::json getConfigForLog();
    // Holds a copy of a dictionary; anything else (null included) clears them.
    void setServerSettings(const nlohmann::json& settings);
    // The settings the login server pushed, or null before any or after a clear.
    std::shared_ptr<const nlohmann::json> getServerSettings() const;
    // Enterprise edition only; the consumer edition neither stores nor answers.
    void setOemConfig(const std::string& text);
    std::optional<std::string> getOemConfig() const;

    // --- Computed rules (TovikConfigRules.cpp) ---
    // Enterprise: the server value, else the default; consumer: the stored value,
    // else the default.
    int opusBitrate(int defaultValue);
    // Milliseconds; a value outside 5 to 60 gives the default.
    int opusFrameSize(int defaultValue);
    // Clamped to 1 to 20.
    int opusFramesPerPacket(int defaultValue);
    // Hz, clamped to 8000 to 48000.
    int opusSampleRate(int defaultValue);
    int maxOfflineUserAlerts() const;
    int maxOfflineUserImages() const;
    int maxOfflineChannelImages() const;
    int maxOfflineUserLocations() const;
    bool isServerRecording() const;
    bool isGeotracking() const;
    int geotrackingReportInterval() const;
    bool autoConnectChannels() const;
    bool sortChannelsByStatus() const;
    bool forceComplexPasswords() const;
    bool passwordsNonAlphaNumeric() const;
    bool passwordsNumber() const;
    bool passwordsUpperAndLowerCaseLetters() const;
    bool isQuickDial() const;
    bool isMeshHistoryProtected() const;
    bool enableIPQoS() const;
    // 0 when the server sent no "history", 1 for true, 2 for false.
    int meshHistoryValue() const;

    // --- Password policy (TovikConfigPasswords.cpp) ---
    int passwordsMinLength(bool isMesh) const;
    int passwordsMinLength() const;
    // The PasswordProblem bits of the password under the policy of the edition.
    int isPasswordValid(const std::string& password, bool isMesh) const;
    int isPasswordValid(const std::string& password) const;
    // The localized text for the first problem among the bits.
    std::string passwordErrorString(int problems, bool isMesh) const;
    std::string passwordErrorString(int problems) const;
    // Whether the text holds a Unicode decimal digit.
    static bool containsNumber(const std::string& text);
    // Whether the text holds a character other than an ASCII letter or digit.
    static bool containsNonAlphaNumeric(const std::string& text);
    static bool containsUpperAndLowerCaseLetters(const std::string& text);

    // --- Channel categories (TovikConfigCategories.cpp) ---
    void setCategoryList(const std::vector<CategoryEntry>& categories);
    // The server's categories, else the eleven built-in ones.
    std::vector<CategoryEntry> getCategoryList() const;
    bool hasCategories() const;

    // --- Talk and listen statistics (TovikConfigStatistics.cpp) ---
    // Amounts below 1 second are ignored.
    void saveTalkTime(int seconds);
    int getTalktime() const;
    // In memory only; the stored "talktime" stays until the next saveTalkTime().
    void clearTotalTalkTime();
    // The per-kind counters, in the unit the callers add (milliseconds).
    void savePrivateTalkTime(int amount);
    void savePublicTalkTime(int amount);
    void savePrivateGroupTalkTime(int amount);
    void savePrivateListenTime(int amount);
    void savePublicListenTime(int amount);
    void savePrivateGroupListenTime(int amount);
    int getPrivateTalkTime() const;
    int getPublicTalkTime() const;
    int getPrivateGroupTalkTime() const;
    int getPrivateListenTime() const;
    int getPublicListenTime() const;
    int getPrivateGroupListenTime() const;

    // --- Sign-in, device, network and server-pushed options (TovikConfigSignIn.cpp) ---
    bool getAutoLogon() const;
    bool getFirstRun() const;
    void setFirstRun(bool value);
    bool isNewUser() const;
    void setNewUser(bool value);
    // None when absent or empty. The setter ignores the empty text.
    std::optional<std::string> getDeviceId() const;
    void setDeviceId(const std::string& deviceId);
    std::string getApnToken() const;
    void setApnToken(const std::string& token);
    void removeApnToken();
    std::string getVoIPApnToken() const;
    void setVoIPApnToken(const std::string& token);
    void removeVoIPApnToken();
    // None when absent or empty. The setter ignores the empty text.
    std::optional<std::string> getInvitationCodeBeforeLogin() const;
    void setInvitationCodeBeforeLogin(const std::string& code);
    void removeInvitationCodeBeforeLogin();
    // The stored consumer login servers as TCP addresses; the built-in one when
    // none are stored; none when the stored list gives no address.
    std::optional<std::vector<std::shared_ptr<NetworkAddress>>> getCurrentLoginServers() const;
    // Consumer edition only.
    void setCurrentLoginServers(const std::vector<std::string>& servers);
    bool tls() const;
    void setTls(bool value);
    bool getTcpOnlyMobile() const;
    void setTcpOnlyMobile(bool value);
    bool getTcpOnlyWiFi() const;
    void setTcpOnlyWiFi(bool value);
    bool alwaysOn() const;
    void setAlwaysOn(bool value);
    int serverSnKeepServerAliveInterval() const;
    void setServerSnkaInterval(int seconds);
    int serverSnKeepServerAliveIntervalWiFi() const;
    void setServerSnkaIntervalWiFi(int seconds);
    bool asynchronousMode() const;
    void setAsynchronousMode(bool value);
    bool preSetUp() const;
    void setPreSetUp(bool value);
    std::string getProfileServer() const;
    void setProfileServer(const std::string& host);
    std::string getCustomStatusText() const;
    bool getNotifyAboutUnansweredMessages() const;
    bool getDisableActiveContactAutoselect() const;
    bool getAdHocConversations() const;
    int offlineUserVoices() const;
    int onlineStatus() const;
    // Stores 0, 1 or 2; ignores any other value.
    void setOnlineStatus(int status);
    std::optional<std::string> getUserName() const;
    // The sign-in password, kept in the keychain; never log or show it.
    std::optional<std::string> getPassword() const;
    int getCallAlertRepeatInterval() const;
    void setJitterBufferSize(int size);
    void setSnKeepAliveInterval(int seconds);
    void setsnKeepAliveIntervalWiFi(int seconds);

    // --- Audio, alert sounds, vibration and notifications (TovikConfigAudio.cpp) ---
    bool getAudioCTS() const;
    void setAudioCTS(bool value);
    bool getVibrateCTS() const;
    void setVibrateCTS(bool value);
    bool getAudioPttUp() const;
    void setAudioPttUp(bool value);
    bool getAudioPttUpOffline() const;
    void setAudioPttUpOffline(bool value);
    bool getAudioIncoming() const;
    void setAudioIncoming(bool value);
    bool getVibrateIncoming() const;
    void setVibrateIncoming(bool value);
    bool getNotificationIncoming() const;
    void setNotificationIncoming(bool value);
    bool getAudioIncomingOver() const;
    void setAudioIncomingOver(bool value);
    bool getVibrateIncomingBusy() const;
    void setVibrateIncomingBusy(bool value);
    bool getAudioNewConversation() const;
    bool getAudioAdHocConversation() const;
    void setAudioAdHocConversation(bool value);
    bool getAudioError() const;
    void setAudioError(bool value);
    bool getAudioAlertMessage() const;
    void setAudioAlert(bool value);
    bool getAudioChannelAlertMessage() const;
    void setAudioChannelAlert(bool value);
    bool getAudioConnectionLost() const;
    void setAudioConnectionLost(bool value);
    bool getAudioConnectionRestored() const;
    void setAudioConnectionRestored(bool value);
    bool getAudioKicked() const;
    void setAudioKicked(bool value);
    bool getAudioImageMessage() const;
    void setAudioImageMessage(bool value);
    bool getAudioLocationMessage() const;
    void setAudioLocationMessage(bool value);
    int getAlertsVolume() const;
    void setAlertsVolume(int percent);
    float getMicrophoneGain() const;
    void setMicrophoneGain(float gain);
    float getRecordAmplifierGain() const;
    void setRecordAmplifierGain(int level);
    float getPlaybackAmplifierGain() const;
    void setPlaybackAmplifierGain(int level);
    // These two save at once when the value changes.
    bool getUseSpeaker() const;
    void setUseSpeaker(bool value);
    bool getUseReceiver() const;
    void setUseReceiver(bool value);
    bool speakerMode() const;
    void setSpeakerMode(bool value);
    bool speakerModeEnabled() const;
    bool mixWithOthers() const;
    void setMixWithOthers(bool value);
    bool blueTooth() const;
    void setBlueTooth(bool value);
    bool listenOnly() const;
    void setListenOnly(bool value);
    bool listenOnlyEnabled() const;

    // --- Push-to-talk inputs and interface choices (TovikConfigInput.cpp) ---
    bool getPttButtonMap() const;
    void setPttButtonMap(bool value);
    bool pttButtonLock() const;
    void setPttButtonLock(bool value);
    bool remoteControlEnabled() const;
    void setRemoteControlEnabled(bool value);
    bool getClearBusyOnPttPress() const;
    void setClearBusyOnPttPress(bool value);
    bool blueToothLe() const;
    void setBlueToothLe(bool value);
    std::string getActiveBlueToothPeripheral() const;
    void setActiveBlueToothPeripheral(const std::string& identifier);
    // The stored link dictionary; none when absent or empty.
    std::optional<nlohmann::json> getPttContactLink() const;
    // Null changes nothing, a dictionary is stored, anything else removes the link.
    void setPttContactLink(const nlohmann::json& link);
    bool showAllPictures() const;
    void setShowAllPictures(bool value);
    int trendingType() const;
    void setTrendingType(int type);
    std::string trendingTypeString() const;
    bool getRecentAlertMsgsVisable() const;
    void setRecentAlertMsgsVisable(bool value);
    std::string getThemeName() const;
    void setThemeName(const std::string& name);
    std::string getThemeServer() const;
    void setThemeServer(const std::string& address);
    // 1 back, 2 front.
    int cameraPosition() const;
    void setCameraPosition(int position);
    bool saveImagesToLibrary() const;
    void setSaveImagesToLibrary(bool value);
    bool pttUpOnError() const;
    void setPttUpOnError(bool value);

    // --- Restrictions and their passcode (TovikConfigRestrictions.cpp) ---
    bool lockRestrictions() const;
    void setLockRestrictions(bool value);
    // The stored passcode hash ("" once cleared), or none.
    std::optional<std::string> getPassCode() const;
    void saveRestrictionPasscode(const std::string& passcode);
    void clearRestrictionPasscode();
    bool isRestrictionPasscodeEqual(const std::string& passcode);
    bool allowIncomingContacts() const;
    void setAllowIncomingContacts(bool value);
    bool allowIncomingChannels() const;
    void setAllowIncomingChannels(bool value);
    bool allowAddDeleteContacts() const;
    void setAllowAddDeleteContacts(bool value);
    bool allowAddDeleteChannels() const;
    void setAllowAddDeleteChannels(bool value);
    bool allowAccountManagement() const;
    void setAllowAccounts(bool value);
    bool allowImageMessage() const;
    bool allowImageMessageServerDefined() const;
    void setAllowImageMessage(bool value);
    bool disableSharing() const;
    bool disablePrivateSharing() const;

    // --- History, location, review prompt and bookkeeping (TovikConfigHistory.cpp) ---
    int historyVoiceSize() const;
    int historyImageSize() const;
    int historyAlertSize() const;
    int historyAdminSize() const;
    int historyLocationSize() const;
    // Thousandths of normal speed.
    int historyPlaybackSpeed() const;
    void setHistoryPlaybackSpeed(int speed);
    // The active account's recent text alerts.
    nlohmann::json getRecentAlertMsgsList() const;
    // Stores an array; anything else changes nothing.
    void setRecentAlertMsgsList(const nlohmann::json& alerts);
    bool allowSendLocationMessages() const;
    void setAllowSendLocationMessages(bool value);
    bool getSentLocationFromMapScreen() const;
    void setSentLocationFromMapScreen(bool value);
    bool activeHistoryEnabled() const;
    bool usingOtherLocation() const;
    kit::LocationCoordinate otherLocationCoordinates() const;
    void setUsingOtherLocation(bool value, kit::LocationCoordinate coordinate);
    void setAccessContacts(bool value);
    bool getChannelsHaveBeenAdded() const;
    void setChannelsHaveBeenAdded(bool value);
    bool getContactsHaveBeenAdded() const;
    void setContactsHaveBeenAdded(bool value);
    // Dates are seconds since 2001-01-01 UTC.
    double getInstallDate() const;
    void setInstallDate(double date);
    int getLaunchCount() const;
    void setLaunchCount(int count);
    std::string getVersionToRate() const;
    // Ignores the empty text.
    void setVersionToRate(const std::string& version);
    void setTalkTime(int seconds);
    bool getUserHasRated() const;
    void setUserHasRated(bool value);
    bool getUserHasDeclined() const;
    void setUserHasDeclined(bool value);
    // Stored as whole seconds.
    double getLastCrashDate() const;
    void setLastCrashDate(double date);
    double getLastReportDate() const;
    void setLastReportDate(double date);
    double lastContactCheck() const;
    void setLastContactCheck(double date);
    double getLastServiceAlertCheck() const;
    void setLastServiceAlertCheck(double date);

    // List positions of the screens, in memory only; main thread.
    float getContactTableOffset() const { return lastContactTableOffset; }
    void setContactTableOffset(float offset) { lastContactTableOffset = offset; }
    float getChannelTableOffset() const { return lastChannelTableOffset; }
    void setChannelTableOffset(float offset) { lastChannelTableOffset = offset; }
    float getRecentTableOffset() const { return lastRecentTableOffset; }
    void setRecentTableOffset(float offset) { lastRecentTableOffset = offset; }
    int getRecentsTabSelection() const { return lastRecentsTableSelection; }
    void setRecentsTabSelection(int selection) { lastRecentsTableSelection = selection; }
    void clearTableOffsets();

private:
    TovikConfig();
    void loadConfig();
    void movePasswordToKeychain();

    // Typed access to the dictionary, each under configSync. A value of another
    // kind than asked for reads as the fallback.
    bool storedBool(const std::string& key, bool fallback) const;
    int storedInteger(const std::string& key, int fallback) const;
    int64_t storedLong(const std::string& key, int64_t fallback) const;
    double storedDouble(const std::string& key, double fallback) const;
    std::optional<std::string> storedText(const std::string& key) const;
    std::optional<std::string> storedNonEmptyText(const std::string& key) const;
    std::optional<nlohmann::json> storedValue(const std::string& key) const;
    void store(const std::string& key, nlohmann::json value);
    void removeStored(const std::string& key);

    // The server settings when they hold a number for the key; read without the lock.
    std::shared_ptr<const nlohmann::json> serverSettingsHolding(const std::string& key) const;
    std::optional<bool> serverBool(const std::string& key) const;
    std::optional<int> serverInteger(const std::string& key) const;
    // The server's value when it sent the key, else the stored one, else the fallback.
    bool serverFirstBool(const std::string& key, bool fallback) const;
    int serverFirstInteger(const std::string& key, int fallback) const;
    // Enterprise: the server's value, else the fallback; consumer: NO or the consumer value.
    bool enterpriseServerBool(const std::string& key, bool fallback) const;
    int enterpriseServerInteger(const std::string& key, int consumerValue, int fallback) const;
    // Enterprise: the server's value alone; consumer: the stored value alone.
    std::optional<int> editionInteger(const std::string& key) const;

    void storeAndSaveIfChanged(const std::string& key, bool value, bool fallback);
    void addToCounter(std::atomic<int32_t>& counter, const std::string& key, int amount);
    std::string recentAlertsKey() const;

    mutable std::recursive_mutex configSync;
    nlohmann::json config = nlohmann::json::object();
    LockedField<std::shared_ptr<const nlohmann::json>> serversSettings;
    const std::string configName = "config";
    const std::string oemName = "oem";
    LockedField<std::shared_ptr<const std::vector<CategoryEntry>>> arrayCategories;
    std::atomic<bool> saveConfigRequired{false};
    std::atomic<int32_t> totalTalkTime{0};
    std::atomic<int32_t> privateTalkTime{0};
    std::atomic<int32_t> publicTalkTime{0};
    std::atomic<int32_t> privateGroupTalkTime{0};
    std::atomic<int32_t> privateListenTime{0};
    std::atomic<int32_t> publicListenTime{0};
    std::atomic<int32_t> privateGroupListenTime{0};
    float lastContactTableOffset = 0;
    float lastChannelTableOffset = 0;
    float lastRecentTableOffset = 0;
    int lastRecentsTableSelection = 0;
};

}  // namespace tovik
