// The Opus encoder parameters, the offline limits and the enterprise switches:
// answers that combine the edition, the server settings and fixed limits.
#include "config/TovikConfig.h"

#include "foundation/Version.h"
#include "kit/log/Log.h"

#include <algorithm>

namespace tovik {
namespace {

constexpr int kConsumerOfflineLimit = 3;
constexpr int kEnterpriseOfflineLimit = 100;
constexpr int kDefaultGeotrackingReportInterval = 10;

}  // namespace

int TovikConfig::opusBitrate(int defaultValue) { return editionInteger(cSopusBitrate()).value_or(defaultValue); }

int TovikConfig::opusFrameSize(int defaultValue) {
    int frameSize = editionInteger(cSopusFrameSize()).value_or(defaultValue);
    if (frameSize < 5 || frameSize > 60) frameSize = defaultValue;
    TLOG_VERBOSE("[QCG] opusFrameSize {}", frameSize);
    return frameSize;
}

int TovikConfig::opusFramesPerPacket(int defaultValue) {
    return std::clamp(editionInteger(cSopusFramesPerPacket()).value_or(defaultValue), 1, 20);
}

int TovikConfig::opusSampleRate(int defaultValue) {
    return std::clamp(editionInteger(cSopusSampleRate()).value_or(defaultValue), 8000, 48000);
}

int TovikConfig::maxOfflineUserAlerts() const {
    if (!Version::isMesh()) return kConsumerOfflineLimit;
    return serverInteger(cSofflineUserAlerts()).value_or(kEnterpriseOfflineLimit);
}

int TovikConfig::maxOfflineUserImages() const {
    if (!Version::isMesh()) return kConsumerOfflineLimit;
    return serverInteger(cSofflineUserImages()).value_or(kEnterpriseOfflineLimit);
}

int TovikConfig::maxOfflineChannelImages() const {
    if (!Version::isMesh()) return kConsumerOfflineLimit;
    return serverInteger(cSofflineChannelImages()).value_or(kEnterpriseOfflineLimit);
}

int TovikConfig::maxOfflineUserLocations() const {
    if (!Version::isMesh()) return kConsumerOfflineLimit;
    return serverInteger(cSofflineUserLocations()).value_or(kEnterpriseOfflineLimit);
}

bool TovikConfig::isServerRecording() const {
    return Version::isMesh() && serverBool(cSserverHistory()).value_or(false);
}

bool TovikConfig::isGeotracking() const { return Version::isMesh() && serverBool(cSgeotracking()).value_or(false); }

int TovikConfig::geotrackingReportInterval() const {
    if (!Version::isMesh()) return kDefaultGeotrackingReportInterval;
    const int interval = serverInteger(cSgeotrackingReportInterval()).value_or(kDefaultGeotrackingReportInterval);
    return interval < 1 ? kDefaultGeotrackingReportInterval : interval;
}

bool TovikConfig::autoConnectChannels() const {
    return Version::isMesh() && serverBool(cSautoConnectChannels()).value_or(true);
}

bool TovikConfig::sortChannelsByStatus() const {
    return Version::isMesh() && serverBool(cSsortChannelsByStatus()).value_or(false);
}

bool TovikConfig::forceComplexPasswords() const {
    return Version::isMesh() && serverBool(cSforceComplexPasswords()).value_or(false);
}

bool TovikConfig::passwordsNonAlphaNumeric() const {
    return Version::isMesh() && serverBool(cSpasswordsNonAlphaNumeric()).value_or(false);
}

bool TovikConfig::passwordsNumber() const {
    return Version::isMesh() && serverBool(cSpasswordsNumber()).value_or(false);
}

bool TovikConfig::passwordsUpperAndLowerCaseLetters() const {
    return Version::isMesh() && serverBool(cSpasswordsUpperAndLowerCaseLetters()).value_or(false);
}

bool TovikConfig::isQuickDial() const { return serverBool(cSquickDial()).value_or(false); }

bool TovikConfig::isMeshHistoryProtected() const { return serverBool(cSProtectHistory()).value_or(false); }

bool TovikConfig::enableIPQoS() const { return serverBool(cSenableIPQoS()).value_or(false); }

int TovikConfig::meshHistoryValue() const {
    auto history = serverBool(cShistory());
    if (!history) return 0;
    return *history ? 1 : 2;
}

}  // namespace tovik
