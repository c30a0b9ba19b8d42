// The backup server addresses from the service's published pages, and the check
// for a captive portal.
#include "hub/TovikClient.h"

#include "contacts/ProfileList.h"
#include "foundation/Constants.h"
#include "foundation/Deployment.h"
#include "foundation/Version.h"
#include "hub/AlternateAddressPage.h"
#include "hub/Tovik.h"
#include "kit/http/HttpClient.h"
#include "kit/log/Log.h"

#include <exception>

namespace tovik {

namespace {

constexpr const char* kHotspotCheckPath = "/hotspot/notahotspot.html";

bool acceptedStatus(long status) { return status == 200 || status == 302; }

kit::HttpResponse fetch(const std::string& url) {
    kit::HttpRequest request(url);
    request.timeoutSeconds = static_cast<double>(Constants::httpRequestTimeout());
    request.extraRootFile = Deployment::get().extraHttpsRootPath();
    return kit::HttpClient::send(request);
}

void resetProfiles() {
    const auto profiles = Tovik::getProfileList();
    profiles->resetProfileList();
    profiles->saveProfiles();
}

}  // namespace

std::string TovikClient::unpackUrl(const std::string& entry) { return AlternateAddressPage::unpackUrl(entry); }

std::optional<nlohmann::json> TovikClient::getAlternateServerAddresses(const std::string& address) {
    if (address.empty()) return std::nullopt;
    try {
        const auto response = fetch(address);
        if (!response.received()) TLOG_ERROR("[QC] getAlternateServerAddresses {}: {}", address, response.error);
        if (response.received() && !acceptedStatus(response.status)) return std::nullopt;
        return AlternateAddressPage::parse(response.bodyText(), Version::isMesh());
    } catch (const std::exception& exception) {
        TLOG_ERROR("[QC] getAlternateServerAddresses {}: {}", address, exception.what());
        Tovik::getApp().sendException(exception, "getAlternateServerAddresses");
        return std::nullopt;
    }
}

bool TovikClient::getBackupServerList() {
    if (Constants::hasAlternateAddresses()) {
        TLOG_INFO("[QC] Not getting alternate addresses");
    } else {
        const auto& deployment = Deployment::get();
        const auto& pages =
            Version::isMesh() ? deployment.alternateMeshServerLocations : deployment.alternateConsumerServerLocations;
        for (const auto& page : pages) {
            const auto addresses = getAlternateServerAddresses(page);
            if (!addresses || addresses->empty()) continue;
            Constants::setAlternateAddresses(*addresses);
            resetProfiles();
            return true;
        }
    }
    Constants::clearAlternateAddresses();
    resetProfiles();
    return false;
}

bool TovikClient::isHotspot() {
    try {
        const auto response = fetch("http://" + Deployment::get().contentServer + kHotspotCheckPath);
        if (response.received() && !acceptedStatus(response.status)) return false;
        const std::string body = response.bodyText();
        const bool expected = body.find("Tovik hotSpot check") != std::string::npos &&
                              body.find("All good, not a hotspot") != std::string::npos;
        return !expected;
    } catch (const std::exception& exception) {
        TLOG_ERROR("[QC] isHotspot: {}", exception.what());
        Tovik::getApp().sendException(exception, "isHotspot");
        return false;
    }
}

}  // namespace tovik
