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
    nlohmann::json hosts = section(root, "hosts");
    d.contentServer = text(hosts, "contentServer");
    d.channelSearchServer = text(hosts, "channelSearchServer");
    d.statisticsServer = text(hosts, "statisticsServer");
    d.abuseReportServer = text(hosts, "abuseReportServer");
    d.reportsServer = text(hosts, "reportsServer");
    d.mainWebDomain = text(hosts, "mainWebDomain");
    d.invitationServer = text(hosts, "invitationServer");
    d.serviceAlertServer = text(hosts, "serviceAlertServer");
    d.consumerLoginServer = text(hosts, "consumerLoginServer");
    d.locationServer = text(hosts, "locationServer");
    d.profileServer = text(hosts, "profileServer");
    d.defaultEnterpriseDomain = text(hosts, "defaultEnterpriseDomain");

    nlohmann::json keys = section(root, "loginServerKeys");
    d.loginServerKey512 = text(keys, "rsa512");
    d.loginServerKey1024 = text(keys, "rsa1024");

    d.serviceTlsNames = texts(root, "serviceTlsNames");

    nlohmann::json customization = section(root, "customization");
    d.mainUrl = text(customization, "mainUrl");
    d.supportEmail = text(customization, "supportEmail");
    d.supportSite = text(customization, "supportSite");
    d.supportSiteVemtrix = text(customization, "supportSiteVemtrix");
    d.sharingHost = text(customization, "sharingHost");
    d.hostedCloudDomains = texts(customization, "hostedCloudDomains");
    return d;
}

}  // namespace

const Deployment& Deployment::get() {
    static const Deployment deployment = load();
    return deployment;
}

}  // namespace tovik
