// Push-to-talk inputs (volume button, remote control, Bluetooth LE buttons) and
// interface choices (pictures, trending channels, themes, camera).
#include "config/TovikConfig.h"

#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "kit/log/Log.h"

namespace tovik {
namespace {

constexpr int kCameraBack = 1;

const char* cameraName(int position) { return position == kCameraBack ? "Back" : "Front"; }

}  // namespace

bool TovikConfig::getPttButtonMap() const { return storedBool(cSpttButton(), false); }
void TovikConfig::setPttButtonMap(bool value) { store(cSpttButton(), value); }

bool TovikConfig::pttButtonLock() const { return storedBool(cSpttButtonLock(), false); }
void TovikConfig::setPttButtonLock(bool value) { store(cSpttButtonLock(), value); }

bool TovikConfig::remoteControlEnabled() const { return storedBool(cSremoteControl(), false); }
void TovikConfig::setRemoteControlEnabled(bool value) { store(cSremoteControl(), value); }

bool TovikConfig::getClearBusyOnPttPress() const { return storedBool(cSclearBusyOnPttPress(), true); }
void TovikConfig::setClearBusyOnPttPress(bool value) { store(cSclearBusyOnPttPress(), value); }

bool TovikConfig::blueToothLe() const { return storedBool(cSblueToothLe(), false); }
void TovikConfig::setBlueToothLe(bool value) { store(cSblueToothLe(), value); }

std::string TovikConfig::getActiveBlueToothPeripheral() const {
    return storedText(cSactiveBlueToothPeripheral()).value_or("");
}
void TovikConfig::setActiveBlueToothPeripheral(const std::string& identifier) {
    store(cSactiveBlueToothPeripheral(), identifier);
}

// The defaults hold an empty dictionary, so that a stored link survives an
// upgrade of the defaults; empty reads as none.
std::optional<nlohmann::json> TovikConfig::getPttContactLink() const {
    auto link = storedValue(cSpttContactLink());
    if (!link || !link->is_object() || link->empty()) return std::nullopt;
    return link;
}

void TovikConfig::setPttContactLink(const nlohmann::json& link) {
    if (link.is_null()) return;
    if (link.is_object()) {
        store(cSpttContactLink(), link);
    } else {
        removeStored(cSpttContactLink());
    }
}

// A stored YES shows every user's picture, although the key's name reads the other way.
bool TovikConfig::showAllPictures() const { return storedBool(cScontactPictureOnly(), true); }
void TovikConfig::setShowAllPictures(bool value) { store(cScontactPictureOnly(), value); }

int TovikConfig::trendingType() const { return storedInteger(cStrendingChannels(), 0); }
void TovikConfig::setTrendingType(int type) { store(cStrendingChannels(), type); }

std::string TovikConfig::trendingTypeString() const {
    switch (trendingType()) {
    case 0: return SystemHelper::localize("label_trending_filtered");
    case 2: return SystemHelper::localize("label_trending_none");
    default: return SystemHelper::localize("label_trending_all");
    }
}

bool TovikConfig::getRecentAlertMsgsVisable() const { return storedBool(cSalertMsgsVisable(), true); }
void TovikConfig::setRecentAlertMsgsVisable(bool value) { store(cSalertMsgsVisable(), value); }

std::string TovikConfig::getThemeName() const { return storedText(cSthemeName()).value_or(""); }
void TovikConfig::setThemeName(const std::string& name) { store(cSthemeName(), name); }

std::string TovikConfig::getThemeServer() const { return storedText(cSthemeServer()).value_or(""); }
void TovikConfig::setThemeServer(const std::string& address) { store(cSthemeServer(), address); }

int TovikConfig::cameraPosition() const {
    const int position = storedInteger(cScameraPosition(), kCameraBack);
    TLOG_DEBUG("[QCG] cameraPosition: {}", cameraName(position));
    return position;
}

void TovikConfig::setCameraPosition(int position) {
    TLOG_DEBUG("[QCG] setCameraPosition: {}", cameraName(position));
    store(cScameraPosition(), position);
}

bool TovikConfig::saveImagesToLibrary() const { return storedBool(cSsaveImagesToLibrary(), false); }
void TovikConfig::setSaveImagesToLibrary(bool value) { store(cSsaveImagesToLibrary(), value); }

// The enterprise server decides; the stored value is never read.
bool TovikConfig::pttUpOnError() const {
    if (!Version::isMesh()) return true;
    const bool value = serverBool(cSPttUpOnError()).value_or(true);
    auto settings = getServerSettings();
    TLOG_INFO("[QC] pttUpOnError {} \n{}", SystemHelper::boolString(value), settings ? settings->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) : "(null)");
    return value;
}

void TovikConfig::setPttUpOnError(bool value) {
    if (Version::isMesh()) store(cSPttUpOnError(), value);
}

}  // namespace tovik
