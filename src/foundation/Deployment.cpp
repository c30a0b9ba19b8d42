#include "foundation/Deployment.h"

#include "kit/bundle/Bundle.h"
#include "kit/log/Log.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace tovik {
namespace {

std::string text(const nlohmann::json& object, const char* key) {
    auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::vector<std::string> texts(const nlohmann::json& object, const char* key) {
    std::vector<std::string> result;
    auto found = object.find(key);
    if (found == object.end() || !found->is_array()) return result;
    for (const auto& element : *found)
        if (element.is_string()) result.push_back(element.get<std::string>());
    return result;
}

nlohmann::json section(const nlohmann::json& object, const char* key) {
    auto found = object.find(key);
    return found != object.end() && found->is_object() ? *found : nlohmann::json::object();
}

Deployment load() {
    Deployment d;
    auto path = kit::Bundle::resourcePath("deployment", "json");
    if (!path) {
        TLOG_ERROR("[Deployment] missing resource deployment.json in {}", kit::Bundle::resourcesFolder().string());
        return d;
    }
    std::ifstream in(*path);
    nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
    if (!root.is_object()) {
        TLOG_ERROR("[Deployment] {} is not a JSON object", path->string());
        return d;
    }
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
    };
    auto fill = [&d](const nlohmann::json& object, const auto& fields) {
        for (const auto& [key, field] : fields) d.*field = text(object, key);
    };
    fill(section(root, "hosts"), hosts);
    fill(section(root, "loginServerKeys"), keys);
    fill(section(root, "customization"), customization);
    d.serviceTlsNames = texts(root, "serviceTlsNames");
    d.hostedCloudDomains = texts(section(root, "customization"), "hostedCloudDomains");
    return d;
}

}  // namespace

const Deployment& Deployment::get() {
    static const Deployment deployment = load();
    return deployment;
}

}  // namespace tovik
