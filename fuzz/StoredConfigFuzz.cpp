// Feeds arbitrary bytes as the configuration text a start finds in the store: it is
// merged with the shipped defaults (as a newer and as an older configuration), the
// result must have a JSON text to be saved again, and every getter reads it, once as
// the stored configuration and once as the settings a login server pushed.
#include "FuzzSupport.h"

#include "config/ConfigMerge.h"
#include "config/TovikConfig.h"
#include "config/TovikConfigKeys.h"
#include "foundation/JsonHelper.h"
#include "foundation/Version.h"
#include "kit/bundle/Bundle.h"
#include "kit/storage/AtomicFile.h"
#include "kit/storage/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

using namespace tovik;
using nlohmann::json;

// Filled once in LLVMFuzzerInitialize and only read after that. The upgrade pass changes a copy,
// so no input can alter the defaults that the next one is merged with.
json defaults;

// Taking the argument by reference makes the caller run the getter and build its result in full.
// The value itself is not inspected, so this works for any type, including optionals, containers
// and structs without an equality operator.
template <class Value>
void touch(const Value& value) {
    // sizeof is at least 1, so this stores true each time. The volatile store is a side effect
    // that the compiler has to keep.
    volatile bool seen = sizeof value > 0;
    (void)seen;
}

// Passes when no getter crashes or throws on the current state; the returned values are not
// checked. It runs three times for each accepted input: twice through runWith and once with server
// settings in place. Nothing enumerates the getters, so a new one is covered only after it gets a
// line here.
void readEveryGetter(TovikConfig& config) {
    touch(config.maxOfflineUserAlerts());
    touch(config.maxOfflineUserImages());
    touch(config.maxOfflineChannelImages());
    touch(config.maxOfflineUserLocations());
    touch(config.isServerRecording());
    touch(config.isGeotracking());
    touch(config.geotrackingReportInterval());
    touch(config.autoConnectChannels());
    touch(config.sortChannelsByStatus());
    touch(config.forceComplexPasswords());
    touch(config.passwordsNonAlphaNumeric());
    touch(config.passwordsNumber());
    touch(config.passwordsUpperAndLowerCaseLetters());
    touch(config.isQuickDial());
    touch(config.isMeshHistoryProtected());
    touch(config.enableIPQoS());
    touch(config.meshHistoryValue());
    touch(config.passwordsMinLength());
    touch(config.getCategoryList());
    touch(config.hasCategories());
    touch(config.getTalktime());
    touch(config.getPrivateTalkTime());
    touch(config.getPublicTalkTime());
    touch(config.getPrivateGroupTalkTime());
    touch(config.getPrivateListenTime());
    touch(config.getPublicListenTime());
    touch(config.getPrivateGroupListenTime());
    touch(config.getAutoLogon());
    touch(config.getFirstRun());
    touch(config.isNewUser());
    touch(config.getDeviceId());
    touch(config.getApnToken());
    touch(config.getVoIPApnToken());
    touch(config.getInvitationCodeBeforeLogin());
    touch(config.tls());
    touch(config.getTcpOnlyMobile());
    touch(config.getTcpOnlyWiFi());
    touch(config.alwaysOn());
    touch(config.serverSnKeepServerAliveInterval());
    touch(config.serverSnKeepServerAliveIntervalWiFi());
    touch(config.asynchronousMode());
    touch(config.preSetUp());
    touch(config.getProfileServer());
    touch(config.getCustomStatusText());
    touch(config.getNotifyAboutUnansweredMessages());
    touch(config.getDisableActiveContactAutoselect());
    touch(config.getAdHocConversations());
    touch(config.offlineUserVoices());
    touch(config.onlineStatus());
    touch(config.getUserName());
    touch(config.getPassword());
    touch(config.getCallAlertRepeatInterval());
    touch(config.getAudioCTS());
    touch(config.getVibrateCTS());
    touch(config.getAudioPttUp());
    touch(config.getAudioPttUpOffline());
    touch(config.getAudioIncoming());
    touch(config.getVibrateIncoming());
    touch(config.getNotificationIncoming());
    touch(config.getAudioIncomingOver());
    touch(config.getVibrateIncomingBusy());
    touch(config.getAudioNewConversation());
    touch(config.getAudioAdHocConversation());
    touch(config.getAudioError());
    touch(config.getAudioAlertMessage());
    touch(config.getAudioChannelAlertMessage());
    touch(config.getAudioConnectionLost());
    touch(config.getAudioConnectionRestored());
    touch(config.getAudioKicked());
    touch(config.getAudioImageMessage());
    touch(config.getAudioLocationMessage());
    touch(config.getAlertsVolume());
    touch(config.getMicrophoneGain());
    touch(config.getRecordAmplifierGain());
    touch(config.getPlaybackAmplifierGain());
    touch(config.getUseSpeaker());
    touch(config.getUseReceiver());
    touch(config.speakerMode());
    touch(config.speakerModeEnabled());
    touch(config.mixWithOthers());
    touch(config.blueTooth());
    touch(config.listenOnly());
    touch(config.listenOnlyEnabled());
    touch(config.getPttButtonMap());
    touch(config.pttButtonLock());
    touch(config.remoteControlEnabled());
    touch(config.getClearBusyOnPttPress());
    touch(config.blueToothLe());
    touch(config.getActiveBlueToothPeripheral());
    touch(config.getPttContactLink());
    touch(config.showAllPictures());
    touch(config.trendingType());
    touch(config.trendingTypeString());
    touch(config.getRecentAlertMsgsVisable());
    touch(config.getThemeName());
    touch(config.getThemeServer());
    touch(config.cameraPosition());
    touch(config.saveImagesToLibrary());
    touch(config.pttUpOnError());
    touch(config.lockRestrictions());
    touch(config.getPassCode());
    touch(config.allowIncomingContacts());
    touch(config.allowIncomingChannels());
    touch(config.allowAddDeleteContacts());
    touch(config.allowAddDeleteChannels());
    touch(config.allowAccountManagement());
    touch(config.allowImageMessage());
    touch(config.allowImageMessageServerDefined());
    touch(config.disableSharing());
    touch(config.disablePrivateSharing());
    touch(config.historyVoiceSize());
    touch(config.historyImageSize());
    touch(config.historyAlertSize());
    touch(config.historyAdminSize());
    touch(config.historyLocationSize());
    touch(config.historyPlaybackSpeed());
    touch(config.getRecentAlertMsgsList());
    touch(config.allowSendLocationMessages());
    touch(config.getSentLocationFromMapScreen());
    touch(config.activeHistoryEnabled());
    touch(config.usingOtherLocation());
    touch(config.getChannelsHaveBeenAdded());
    touch(config.getContactsHaveBeenAdded());
    touch(config.getInstallDate());
    touch(config.getLaunchCount());
    touch(config.getVersionToRate());
    touch(config.getUserHasRated());
    touch(config.getUserHasDeclined());
    touch(config.getLastCrashDate());
    touch(config.getLastReportDate());
    touch(config.lastContactCheck());
    touch(config.getLastServiceAlertCheck());
    touch(config.getCurrentLoginServers());
    touch(config.otherLocationCoordinates());
    // These four take an argument. It is the same for each input, so only the configuration
    // changes what they return.
    touch(config.opusBitrate(24000));
    touch(config.opusFrameSize(20));
    touch(config.opusFramesPerPacket(2));
    touch(config.opusSampleRate(16000));
    touch(config.getConfigForLog());
}

// Checks the merged value before it is installed: first that it can be written as text, then that
// the getters can read it.
void runWith(const json& merged) {
    // An empty optional means there is no JSON text for the merge result, that is, a configuration
    // that a start could use but never save again.
    fuzz::require(JsonHelper::JSONRepresentation(merged).has_value());
    // The instance is shared by the whole process. The assignment replaces its configuration
    // completely instead of adding to it, so no key of an earlier pass or input is left for the
    // getters to find.
    TovikConfig& config = *TovikConfig::get();
    *config.getConfig() = merged;
    readEveryGetter(config);
}

}  // namespace

// libFuzzer calls this once, before the first input. Process setup comes first, as the bundle
// lookup and the configuration instance come after it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    auto path = kit::Bundle::resourcePath("TovikDefaultConfig", "plist");
    // Each step runs only if the one before gave a value. A resource that is not found, a file
    // that cannot be read and a list that does not decode therefore all reach the single check
    // below as an empty "decoded".
    auto bytes = path ? kit::storage::readWholeFile(*path) : std::nullopt;
    auto decoded = bytes ? kit::storage::PropertyList::decode(*bytes) : std::nullopt;
    // Stops at once, since without a dictionary of defaults the inputs would run without
    // exercising the merge that this target is for.
    if (!decoded || !decoded->is_object()) std::abort();
    defaults = std::move(*decoded);
    // Whatever the first access to the instance does happens here and not while an input is being
    // run.
    TovikConfig::get();
    return 0;
}

// Reads one parsed input in three ways: merged with the shipped defaults, merged with defaults of
// the highest version, and unmerged as server settings. The mesh flag and the server settings
// outlive the call, so both are put back at the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<json> stored = ConfigMerge::parseStored(fuzz::textOf(data, size));
    // Text that is not taken as a configuration ends here, before any process-wide state has been
    // changed.
    if (!stored) return 0;
    // The flag is static. Setting it here gives both merge passes the same mode, whatever the
    // setup left behind.
    Version::setMesh(false);
    // The defaults keep their shipped version here, so the version in the input decides which side
    // counts as newer.
    runWith(ConfigMerge::merge(defaults, stored));
    // Defaults of a later version than anything stored: the upgrade path.
    json upgraded = defaults;
    // This is 9223372036854775807. A stored version held in a signed 64-bit number can equal it
    // but not exceed it.
    upgraded[TovikConfigKeys::cSconfigVersion()] = std::numeric_limits<int64_t>::max();
    runWith(ConfigMerge::merge(upgraded, stored));

    TovikConfig& config = *TovikConfig::get();
    // The input goes in as it was parsed, without defaults to fill gaps or replace values of a
    // wrong type. The stored configuration is still the upgraded merge from the pass before, so
    // the getters have both sources at hand.
    config.setServerSettings(*stored);
    Version::setMesh(true);
    readEveryGetter(config);
    Version::setMesh(false);
    // Null takes the place of the pushed settings. Without this and the mesh reset, the next input
    // would be read under this one's settings, and a failure could not be repeated from its own
    // bytes alone. The stored configuration needs no reset, as runWith overwrites it.
    config.setServerSettings(json());
    return 0;
}
