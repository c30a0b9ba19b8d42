// The Opus encoder parameters, the offline limits and the enterprise switches:
// answers that combine the edition, the server settings and fixed limits.
#include "config/TovikConfig.h"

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
    return enterpriseServerInteger(cSofflineUserAlerts(), kConsumerOfflineLimit, kEnterpriseOfflineLimit);
}

int TovikConfig::maxOfflineUserImages() const {
    return enterpriseServerInteger(cSofflineUserImages(), kConsumerOfflineLimit, kEnterpriseOfflineLimit);
}

int TovikConfig::maxOfflineChannelImages() const {
    return enterpriseServerInteger(cSofflineChannelImages(), kConsumerOfflineLimit, kEnterpriseOfflineLimit);
}

int TovikConfig::maxOfflineUserLocations() const {
    return enterpriseServerInteger(cSofflineUserLocations(), kConsumerOfflineLimit, kEnterpriseOfflineLimit);
}

bool TovikConfig::isServerRecording() const {
    return enterpriseServerBool(cSserverHistory(), false);
}

bool TovikConfig::isGeotracking() const { return enterpriseServerBool(cSgeotracking(), false); }

int TovikConfig::geotrackingReportInterval() const {
    const int interval = enterpriseServerInteger(cSgeotrackingReportInterval(), kDefaultGeotrackingReportInterval,
                                                 kDefaultGeotrackingReportInterval);
    return interval < 1 ? kDefaultGeotrackingReportInterval : interval;
}

bool TovikConfig::autoConnectChannels() const {
    return enterpriseServerBool(cSautoConnectChannels(), true);
}

bool TovikConfig::sortChannelsByStatus() const {
    return enterpriseServerBool(cSsortChannelsByStatus(), false);
}

bool TovikConfig::forceComplexPasswords() const {
    return enterpriseServerBool(cSforceComplexPasswords(), false);
}

bool TovikConfig::passwordsNonAlphaNumeric() const {
    return enterpriseServerBool(cSpasswordsNonAlphaNumeric(), false);
}

bool TovikConfig::passwordsNumber() const {
    return enterpriseServerBool(cSpasswordsNumber(), false);
}

bool TovikConfig::passwordsUpperAndLowerCaseLetters() const {
    return enterpriseServerBool(cSpasswordsUpperAndLowerCaseLetters(), false);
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
