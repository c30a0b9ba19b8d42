#include "foundation/Deployment.h"

#include "foundation/JsonHelper.h"
#include "kit/bundle/Bundle.h"
#include "kit/log/Log.h"

namespace tovik {
namespace {

std::string text(const nlohmann::json& object, const char* key) {
    return JsonHelper::stringForKey(object, key).value_or("");
}

std::vector<std::string> texts(const nlohmann::json& object, const char* key) {
    std::vector<std::string> result;
    for (const auto& element : JsonHelper::arrayForKey(object, key).value_or(nlohmann::json::array()))
        if (element.is_string()) result.push_back(element.get<std::string>());
    return result;
}

// The port numbers of an array member; other elements are skipped.
std::vector<int64_t> ports(const nlohmann::json& object, const char* key) {
    std::vector<int64_t> result;
    for (const auto& element : JsonHelper::arrayForKey(object, key).value_or(nlohmann::json::array()))
        if (element.is_number_integer() && element.get<int64_t>() > 0 && element.get<int64_t>() <= 65535)
            result.push_back(element.get<int64_t>());
    return result;
}

nlohmann::json section(const nlohmann::json& object, const char* key) {
    return JsonHelper::dictionaryForKey(object, key).value_or(nlohmann::json::object());
}

Deployment load() {
    Deployment d;
    auto loaded = JsonHelper::loadFromResourceWithName("deployment");
    if (!loaded || !loaded->is_object()) {
        TLOG_ERROR("[Deployment] no JSON object in resource deployment.json in {}",
                   kit::Bundle::resourcesFolder().string());
        return d;
    }
    const nlohmann::json& root = *loaded;
    using Field = std::string Deployment::*;
    const std::pair<const char*, Field> hosts[] = {
        {"contentServer", &Deployment::contentServer},
        {"channelSearchServer", &Deployment::channelSearchServer},
        {"statisticsServer", &Deployment::statisticsServer},
        {"abuseReportServer", &Deployment::abuseReportServer},
        {"reportsServer", &Deployment::reportsServer},
        {"mainWebDomain", &Deployment::mainWebDomain},
        {"invitationServer", &Deployment::invitationServer},
        {"serviceAlertServer", &Deployment::serviceAlertServer},
        {"consumerLoginServer", &Deployment::consumerLoginServer},
        {"locationServer", &Deployment::locationServer},
        {"profileServer", &Deployment::profileServer},
        {"defaultEnterpriseDomain", &Deployment::defaultEnterpriseDomain},
        {"shortLinkServer", &Deployment::shortLinkServer},
    };
    const std::pair<const char*, Field> keys[] = {
        {"rsa512", &Deployment::loginServerKey512},
        {"rsa1024", &Deployment::loginServerKey1024},
    };
    const std::pair<const char*, Field> customization[] = {
        {"mainUrl", &Deployment::mainUrl},
        {"supportEmail", &Deployment::supportEmail},
        {"supportSite", &Deployment::supportSite},
        {"supportSiteVemtrix", &Deployment::supportSiteVemtrix},
        {"sharingHost", &Deployment::sharingHost},
        {"sharingScheme", &Deployment::sharingScheme},
        {"webUrl", &Deployment::webUrl},
    };
    auto fill = [&d](const nlohmann::json& object, const auto& fields) {
        for (const auto& [key, field] : fields) d.*field = text(object, key);
    };
    fill(section(root, "hosts"), hosts);
    const nlohmann::json hostSection = section(root, "hosts");
    const auto port = hostSection.find("consumerLoginServerPort");
    if (port != hostSection.end() && port->is_number_integer() && port->get<int64_t>() >= 1 &&
        port->get<int64_t>() <= 65535)
        d.consumerLoginServerPort = port->get<int>();
    fill(section(root, "loginServerKeys"), keys);
    fill(section(root, "customization"), customization);
    d.serviceTlsNames = texts(root, "serviceTlsNames");
    d.supernodeTcpPorts = ports(section(root, "supernodeTcpPorts"), "consumer");
    d.enterpriseSupernodeTcpPorts = ports(section(root, "supernodeTcpPorts"), "enterprise");
    d.hostedCloudDomains = texts(section(root, "customization"), "hostedCloudDomains");
    const auto backup = section(root, "backupAddressPages");
    d.alternateConsumerServerLocations = texts(backup, "consumer");
    d.alternateMeshServerLocations = texts(backup, "enterprise");
    d.extraHttpsRootFile = text(root, "extraHttpsRootFile");
    return d;
}

}  // namespace

std::string Deployment::extraHttpsRootPath() const {
    if (extraHttpsRootFile.empty() || extraHttpsRootFile.find('/') != std::string::npos) return extraHttpsRootFile;
    return (kit::Bundle::resourcesFolder() / extraHttpsRootFile).string();
}

const Deployment& Deployment::get() {
    // Never destroyed: worker threads still finishing at exit read it.
    static const Deployment* const deployment = new Deployment(load());
    return *deployment;
}

}  // namespace tovik
