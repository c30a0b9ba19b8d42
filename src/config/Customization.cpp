#include "config/Customization.h"

#include "foundation/Constants.h"
#include "foundation/Deployment.h"
#include "foundation/SystemHelper.h"

namespace tovik {
namespace {

const std::string& hostedCloudDomain(std::size_t index) {
    static const std::string none;
    const auto& domains = Deployment::get().hostedCloudDomains;
    return index < domains.size() ? domains[index] : none;
}

// The deployment's scheme and host of the sharing service; plain HTTP unless the
// deployment names its scheme.
std::string sharingRoot() {
    const auto& deployment = Deployment::get();
    const std::string scheme = deployment.sharingScheme.empty() ? Customization::keyHttp() : deployment.sharingScheme + "://";
    return scheme + deployment.sharingHost;
}

}  // namespace

Customization::Customization()
    : appName_("Tovik"),
      appCopyright_(SystemHelper::localize("copyrights")),
      mainUrl_(Deployment::get().mainUrl),
      supportEmail_(Deployment::get().supportEmail),
      supportSite_(Deployment::get().supportSite),
      supportSiteVemtrix_(Deployment::get().supportSiteVemtrix),
      shareMessageMetadata_(sharingRoot() + "/share/meta/"),
      shareMessageUpload_(sharingRoot() + "/share/upload/") {}

#define TOVIK_FIXED_TEXT(operation, text)      \
    const std::string& Customization::operation() { \
        static const std::string value = text; \
        return value;                          \
    }
TOVIK_FIXED_TEXT(keyWeb, "web")
TOVIK_FIXED_TEXT(keyRealm, "realm")
TOVIK_FIXED_TEXT(keyHttps, "https://")
TOVIK_FIXED_TEXT(keyHttp, "http://")
TOVIK_FIXED_TEXT(download, "download")
TOVIK_FIXED_TEXT(notFound, "NOT FOUND")
TOVIK_FIXED_TEXT(serversConfigName, "servers.config")
TOVIK_FIXED_TEXT(oemConfigName, "oem.config")
#undef TOVIK_FIXED_TEXT

const std::string& Customization::vemtrixDomain() { return hostedCloudDomain(0); }
const std::string& Customization::quillmarkDomain() { return hostedCloudDomain(1); }
const std::string& Customization::moraventDomain() { return hostedCloudDomain(2); }

std::string Customization::problemReportUrl() const { return Constants::webUrl() + "/report/"; }
std::string Customization::forgotPasswordUrl() const { return Constants::webUrl() + "/forgot_password/"; }
std::string Customization::supportUrl() const { return keyHttps() + supportSite_; }
std::string Customization::supportVemtrixUrl() const { return keyHttps() + supportSiteVemtrix_; }
std::string Customization::mainUrl() const { return mainUrl_; }

std::optional<std::string> Customization::networkUrl() const {
    std::lock_guard lock(mutex_);
    return networkUrl_;
}
std::optional<std::string> Customization::network() const {
    std::lock_guard lock(mutex_);
    return network_;
}
std::optional<std::string> Customization::tlsRealm() const {
    std::lock_guard lock(mutex_);
    return tlsRealm_;
}
void Customization::setNetworkUrl(std::optional<std::string> value) {
    std::lock_guard lock(mutex_);
    networkUrl_ = std::move(value);
}
void Customization::setNetwork(std::optional<std::string> value) {
    std::lock_guard lock(mutex_);
    network_ = std::move(value);
}
void Customization::setTlsRealm(std::optional<std::string> value) {
    std::lock_guard lock(mutex_);
    tlsRealm_ = std::move(value);
}

CustomizatonStock::CustomizatonStock() {
    const auto& names = Deployment::get().serviceTlsNames;
    setTlsRealm(names.empty() ? std::nullopt : std::optional<std::string>(names.front()));
    setCustom(false);
    setValid(true);
}

}  // namespace tovik
