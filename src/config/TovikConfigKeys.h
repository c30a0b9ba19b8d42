#pragma once

#include <string>

namespace tovik {

// The texts that name the members of the stored configuration, of the stored
// account and contact records and of the hub's command data. Every place that
// reads or writes such a member asks these operations for its name, never a
// literal. Each answers the same fixed text on every call, takes no lock and
// may be called from any thread, also before TovikConfig::get().
//
// The texts are the member names of stored data: they never change.
#define TOVIK_CONFIG_KEY_NAMES(X) \
    /* keys of the typed accessors */ \
    X(cSaccessContacts, "accessContacts") \
    X(cSaccounts, "accounts") \
    X(cSactiveBlueToothPeripheral, "activeBlueToothPeripheral") \
    X(cSalertsVolume, "alertsVolume") \
    X(cSallowAccounts, "allowAccounts") \
    X(cSallowAddDeleteChannels, "allowAddDeleteChannels") \
    X(cSallowAddDeleteContacts, "allowAddDeleteContacts") \
    X(cSallowImageMessage, "allowImageMessage") \
    X(cSallowIncomingChannels, "allowIncomingChannels") \
    X(cSallowIncomingContacts, "allowIncomingContacts") \
    X(cSapn_token, "apn_token") \
    X(cSapn_voip_token, "apn_voip_token") \
    X(cSaudioAlertMessage, "audioAlertMessage") \
    X(cSaudioChannelAlertMessage, "audioChannelAlertMessage") \
    X(cSaudioConnectionLost, "audioConnectionLost") \
    X(cSaudioConnectionRestored, "audioConnectionRestored") \
    X(cSaudioCTS, "audioCTS") \
    X(cSaudioError, "audioError") \
    X(cSaudioImageMessage, "audioImageMessage") \
    X(cSaudioIncoming, "audioIncoming") \
    X(cSaudioIncomingOver, "audioIncomingOver") \
    X(cSaudioKicked, "audioKicked") \
    X(cSaudioNewConversation, "audioNewConversation") \
    X(cSaudioPttUp, "audioPttUp") \
    X(cSaudioPttUpOffline, "audioPttUpOffline") \
    X(cSaudioAdHocConversation, "audioAdHocConversation") \
    X(cSaudioLocationMessage, "audioLocation") \
    X(cSautologon, "autologon") \
    X(cSblueTooth, "blueTooth") \
    X(cSblueToothLe, "blueToothLe") \
    X(cScallAlertRepeatInterval, "callAlertRepeatInterval") \
    X(cScameraPosition, "cameraPosition") \
    X(cSchannelsHaveBeenAdded, "channelsHaveBeenAdded") \
    X(cSclearBusyOnPttPress, "clearBusyOnPttPress") \
    X(cScontactPictureOnly, "contactPictureOnly") \
    X(cScontactsHaveBeenAdded, "contactsHaveBeenAdded") \
    X(cScustomstatustext, "customstatustext") \
    X(cSdisableActiveContactAutoselect, "disableActiveContactAutoselect") \
    X(cSfirstRun, "firstRun") \
    X(cSinstalldate, "installdate") \
    X(cSinvitationCodeBeforeLogin, "invitationCodeBeforeLogin") \
    X(cSjitterBufferSize, "jitterBufferSize") \
    X(cSlastContactCheck, "lastContactCheck") \
    X(cSlastCrashDate, "lastCrashDate") \
    X(cSlastServiceAlertCheck, "lastServiceAlertCheck") \
    X(cSlastReportDate, "lastReportDate") \
    X(cSlatitude, "latitude") \
    X(cSlistenOnly, "listenOnly") \
    X(cSlockRestrictions, "lockRestrictions") \
    X(cSlongitude, "longitude") \
    X(cSMicrophoneGain, "MicrophoneGain") \
    X(cSnewUser, "newUser") \
    X(cSnotificationIncoming, "notificationIncoming") \
    X(cSnotifyAboutUnansweredMessages, "notifyAboutUnansweredMessages") \
    X(cSonlinestatus, "onlinestatus") \
    X(cSotherLocationCoordinates, "otherLocationCoordinates") \
    X(cSpasscode, "passcode") \
    X(cSpassword, "password") \
    X(cSPlaybackAmplifierGain, "PlaybackAmplifierGain") \
    X(cSpttButton, "pttButton") \
    X(cSpttButtonLock, "pttButtonLock") \
    X(cSRecordAmplifierGain, "RecordAmplifierGain") \
    X(cSremoteControl, "remoteControl") \
    X(cSsnKeepAliveInterval, "snKeepAliveInterval") \
    X(cSsnKeepAliveIntervalWiFi, "snKeepAliveIntervalWiFi") \
    X(cSsnkaInterval, "snkaInterval") \
    X(cSsnkaIntervalWiFi, "snkaIntervalWiFi") \
    X(cSspeakerMode, "speakerMode") \
    X(cStalktime, "talktime") \
    X(cSthemeName, "themeName") \
    X(cSthemeServer, "themeServer") \
    X(cSprofileServer, "profileServer") \
    X(cStrendingChannels, "trendingChannels") \
    X(cSuseOnlyTcp, "tcpOnly") \
    X(cSuseOnlyTcpWiFi, "tcpWiFiOnly") \
    X(cSuserHasDeclined, "userHasDeclined") \
    X(cSuserHasRated, "userHasRated") \
    X(cSusername, "username") \
    X(cSuseSpeaker, "useSpeaker") \
    X(cSuseReceiver, "useReceiver") \
    X(cSusingOtherLocation, "usingOtherLocation") \
    X(cSversionToRate, "versionToRate") \
    X(cSvibrateCTS, "vibrateCTS") \
    X(cSvibrateIncoming, "vibrateIncoming") \
    X(cSvibrateIncomingBusy, "vibrateIncomingBusy") \
    X(cStovikLaunchCount, "tovikLaunchCount") \
    X(cSalertMsgsVisable, "alertMsgsVisable") \
    X(cSPttUpOnError, "pttUpOnError") \
    X(cSmixWithOtherAudio, "mixWithOtherAudio") \
    X(cSpttContactLink, "pttContactLink") \
    X(cSasynchronousMode, "asynchronousMode") \
    X(cStls, "tls") \
    X(cSpresetUp, "presetUp") \
    X(cSofflineUserVoices, "offlineUserVoices") \
    X(cShistoryVoiceSize, "historyVoiceSize") \
    X(cShistoryImageSize, "historyImageSize") \
    X(cShistoryAlertSize, "historyAlertSize") \
    X(cShistoryAdminSize, "historyAdminSize") \
    X(cShistoryLocationSize, "historyLocationSize") \
    X(cSsaveImagesToLibrary, "saveImagesToLibrary") \
    X(cSloginServers, "servers") \
    X(cSdisableSharing, "disableSharing") \
    X(cSdisablePrivateSharing, "disablePrivateSharing") \
    X(cSdid, "did") \
    X(cSAlwaysOn, "alwaysOn") \
    X(cShistoryPlaybackSpeed, "historyPlaybackSpeed") \
    X(cSadHocConversations, "adHocConversations") \
    X(cSallowSendLocationMessages, "enableSendLocation") \
    X(cSsentLocationFromMapScreen, "sentLocationMessageFromMapScreen") \
    /* keys of the store itself and of the computed rules */ \
    X(cSconfigVersion, "configVersion") \
    X(cSoverrides, "overrides") \
    X(cShistory, "history") \
    X(cSgeotracking, "geotracking") \
    X(cSgeotrackingReportInterval, "geotrackingReportInterval") \
    X(cSopusBitrate, "opusBitrate") \
    X(cSopusFrameSize, "opusFrameSize") \
    X(cSopusFramesPerPacket, "opusFramesPerPacket") \
    X(cSopusSampleRate, "opusSampleRate") \
    X(cSprivateGroupListenTime, "privateGroupListenTime") \
    X(cSprivateGroupTalkTime, "privateGroupTalkTime") \
    X(cSprivateListenTime, "privateListenTime") \
    X(cSprivateTalkTime, "privateTalkTime") \
    X(cSpublicListenTime, "publicListenTime") \
    X(cSpublicTalkTime, "publicTalkTime") \
    X(cSProtectHistory, "ProtectHistory") \
    X(cSenableIPQoS, "enableIPQoS") \
    X(cSquickDial, "quickDial") \
    X(cSserverHistory, "serverHistory") \
    X(cSofflineUserAlerts, "offlineUserAlerts") \
    X(cSofflineUserImages, "offlineUserImages") \
    X(cSofflineChannelImages, "offlineChannelImages") \
    X(cSofflineUserLocations, "offlineUserLocations") \
    X(cSautoConnectChannels, "autoConnectChannels") \
    X(cSsortChannelsByStatus, "sortChannelsByStatus") \
    X(cSforceComplexPasswords, "forceComplexPasswords") \
    X(cSpasswordsMinLength, "passwordsMinLength") \
    X(cSpasswordsNonAlphaNumeric, "passwordsNonAlphaNumeric") \
    X(cSpasswordsNumber, "passwordsNumber") \
    X(cSpasswordsUpperAndLowerCaseLetters, "passwordsUpperAndLowerCaseLetters") \
    /* member names of other stored records and of command data only */ \
    X(cSmesh, "mesh") \
    X(cSnetwork, "network") \
    X(cSserversconfig, "serversconfig") \
    X(cSlastactivecontact, "lastactivecontact") \
    X(cSlastactivecontacttype, "lastactivecontacttype") \
    X(cSsolo, "solo") \
    X(cSprofileset, "profileset") \
    X(cSlastprofileprompt, "lastprofileprompt") \
    X(cSgains, "gains") \
    X(cSgain, "gain") \
    X(cSts, "ts") \
    X(cSloggedIn, "loggedIn") \
    X(cSchannelname, "channelname") \
    X(cSpasswordhash, "passwordhash") \
    X(cSinvitedby, "invitedby") \
    X(cSuserinvited, "userinvited") \
    X(cSremaining, "remaining") \
    X(cSjob_title, "job_title") \
    X(cSaccountEntry, "accountEntry") \
    X(cSreconnecting, "reconnecting") \
    X(cSsoft, "soft") \
    /* not used: recent text alerts are kept under a per-account key */ \
    X(cSalertMsgsList, "alertMsgsList")

class TovikConfigKeys {
public:
#define TOVIK_DECLARE_CONFIG_KEY(name, text) static const std::string& name();
    TOVIK_CONFIG_KEY_NAMES(TOVIK_DECLARE_CONFIG_KEY)
#undef TOVIK_DECLARE_CONFIG_KEY
};

}  // namespace tovik
