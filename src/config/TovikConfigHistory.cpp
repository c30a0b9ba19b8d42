// History sizes and playback, recent text alerts, location sending, the review
// prompt's dates and counts, and the periodic checks' bookkeeping.
#include "config/TovikConfig.h"

#include "config/ActiveAccount.h"
#include "foundation/Constants.h"
#include "foundation/JsonHelper.h"
#include "foundation/StringHelper.h"

#include <algorithm>
#include <cmath>

namespace tovik {
namespace {

// Dates stored as whole seconds, truncated toward zero; out-of-range dates are
// kept within what the stored integer can hold.
int64_t wholeSeconds(double date) {
    if (std::isnan(date)) return 0;
    constexpr double kLimit = 9.0e18;
    return static_cast<int64_t>(std::trunc(std::clamp(date, -kLimit, kLimit)));
}

}  // namespace

int TovikConfig::historyVoiceSize() const {
    return serverFirstInteger(cShistoryVoiceSize(), static_cast<int>(Constants::defaultVoiceHistorySize()));
}
int TovikConfig::historyImageSize() const {
    return serverFirstInteger(cShistoryImageSize(), static_cast<int>(Constants::defaultImageHistorySize()));
}
int TovikConfig::historyAlertSize() const {
    return serverFirstInteger(cShistoryAlertSize(), static_cast<int>(Constants::defaultAlertHistorySize()));
}
int TovikConfig::historyAdminSize() const {
    return serverFirstInteger(cShistoryAdminSize(), static_cast<int>(Constants::defaultAdminHistorySize()));
}
int TovikConfig::historyLocationSize() const {
    return serverFirstInteger(cShistoryLocationSize(), static_cast<int>(Constants::defaultLocationHistorySize()));
}

int TovikConfig::historyPlaybackSpeed() const { return storedInteger(cShistoryPlaybackSpeed(), 1000); }
void TovikConfig::setHistoryPlaybackSpeed(int speed) { store(cShistoryPlaybackSpeed(), speed); }

// The account's file stem (the MD5 hex of its full name) followed by ".recentalerts".
std::string TovikConfig::recentAlertsKey() const {
    return StringHelper::md5hex(ActiveAccount::current()->fullName()) + ".recentalerts";
}

nlohmann::json TovikConfig::getRecentAlertMsgsList() const {
    const std::string key = recentAlertsKey();
    std::lock_guard lock(configSync);
    return JsonHelper::arrayForKey(config, key, std::nullopt).value_or(nlohmann::json::array());
}

void TovikConfig::setRecentAlertMsgsList(const nlohmann::json& alerts) {
    if (!alerts.is_array()) return;
    store(recentAlertsKey(), alerts);
}

bool TovikConfig::allowSendLocationMessages() const { return serverFirstBool(cSallowSendLocationMessages(), true); }
void TovikConfig::setAllowSendLocationMessages(bool value) { store(cSallowSendLocationMessages(), value); }

bool TovikConfig::getSentLocationFromMapScreen() const { return storedBool(cSsentLocationFromMapScreen(), false); }
void TovikConfig::setSentLocationFromMapScreen(bool value) { store(cSsentLocationFromMapScreen(), value); }

bool TovikConfig::activeHistoryEnabled() const { return true; }

bool TovikConfig::usingOtherLocation() const { return storedBool(cSusingOtherLocation(), false); }

kit::LocationCoordinate TovikConfig::otherLocationCoordinates() const {
    auto stored = storedValue(cSotherLocationCoordinates());
    if (!stored || !stored->is_object()) return {};
    auto degrees = [&](const std::string& key) {
        auto number = JsonHelper::numberForKey(*stored, key, std::nullopt);
        return number ? static_cast<double>(static_cast<float>(JsonHelper::doubleValue(*number))) : 0.0;
    };
    return {degrees(cSlatitude()), degrees(cSlongitude())};
}

void TovikConfig::setUsingOtherLocation(bool value, kit::LocationCoordinate coordinate) {
    std::lock_guard lock(configSync);
    store(cSusingOtherLocation(), value);
    if (!value) return;
    store(cSotherLocationCoordinates(), {{cSlatitude(), static_cast<float>(coordinate.latitude)},
                                          {cSlongitude(), static_cast<float>(coordinate.longitude)}});
}

void TovikConfig::setAccessContacts(bool value) { store(cSaccessContacts(), value); }

bool TovikConfig::getChannelsHaveBeenAdded() const { return storedBool(cSchannelsHaveBeenAdded(), false); }
void TovikConfig::setChannelsHaveBeenAdded(bool value) { store(cSchannelsHaveBeenAdded(), value); }

bool TovikConfig::getContactsHaveBeenAdded() const { return storedBool(cScontactsHaveBeenAdded(), false); }
void TovikConfig::setContactsHaveBeenAdded(bool value) { store(cScontactsHaveBeenAdded(), value); }

double TovikConfig::getInstallDate() const { return storedDouble(cSinstalldate(), 0); }
void TovikConfig::setInstallDate(double date) { store(cSinstalldate(), date); }

int TovikConfig::getLaunchCount() const { return storedInteger(cStovikLaunchCount(), 0); }
void TovikConfig::setLaunchCount(int count) { store(cStovikLaunchCount(), count); }

std::string TovikConfig::getVersionToRate() const { return storedText(cSversionToRate()).value_or(""); }
void TovikConfig::setVersionToRate(const std::string& version) {
    if (!version.empty()) store(cSversionToRate(), version);
}

void TovikConfig::setTalkTime(int seconds) { store(cStalktime(), seconds); }

bool TovikConfig::getUserHasRated() const { return storedBool(cSuserHasRated(), false); }
void TovikConfig::setUserHasRated(bool value) { store(cSuserHasRated(), value); }

bool TovikConfig::getUserHasDeclined() const { return storedBool(cSuserHasDeclined(), false); }
void TovikConfig::setUserHasDeclined(bool value) { store(cSuserHasDeclined(), value); }

double TovikConfig::getLastCrashDate() const { return static_cast<double>(storedLong(cSlastCrashDate(), 0)); }
void TovikConfig::setLastCrashDate(double date) { store(cSlastCrashDate(), wholeSeconds(date)); }

double TovikConfig::getLastReportDate() const { return static_cast<double>(storedLong(cSlastReportDate(), 0)); }
void TovikConfig::setLastReportDate(double date) { store(cSlastReportDate(), wholeSeconds(date)); }

double TovikConfig::lastContactCheck() const { return static_cast<double>(storedLong(cSlastContactCheck(), 0)); }
void TovikConfig::setLastContactCheck(double date) { store(cSlastContactCheck(), wholeSeconds(date)); }

double TovikConfig::getLastServiceAlertCheck() const { return storedDouble(cSlastServiceAlertCheck(), 0); }
void TovikConfig::setLastServiceAlertCheck(double date) { store(cSlastServiceAlertCheck(), date); }

void TovikConfig::clearTableOffsets() {
    lastContactTableOffset = 0;
    lastChannelTableOffset = 0;
    lastRecentTableOffset = 0;
}

}  // namespace tovik
