#include "config/CustomizationMesh.h"

#include "config/ActiveAccount.h"
#include "config/ServersConfig.h"
#include "foundation/Constants.h"
#include "foundation/LocalePreferences.h"
#include "foundation/NetworkAddress.h"
#include "foundation/ServerKeys.h"
#include "foundation/Text.h"
#include "foundation/TovikTrustManager.h"
#include "foundation/Utils.h"
#include "kit/http/HttpClient.h"
#include "kit/log/Log.h"

#include <cctype>
#include <string_view>

namespace tovik {
namespace {

// Escapes what may not stand in a URL (blanks, controls, quotes, non-ASCII
// bytes, ...) and leaves the URL's own punctuation, "%" included, as it is.
std::string percentEscaped(const std::string& text) {
    // Not a std::string: the command thread, which the process does not join, may
    // take in servers while it ends.
    constexpr std::string_view allowed = "-._~:/?#[]@!$&'()*+,;=%";
    std::string result;
    for (unsigned char c : text) {
        if (std::isalnum(c) || allowed.find(static_cast<char>(c)) != std::string::npos) {
            result += static_cast<char>(c);
        } else {
            result += fmt::format("%{:02X}", c);
        }
    }
    return result;
}

// The host of a URL ("https://user@a.b.c:8080/x" gives "a.b.c"), or the text
// itself when it is a bare domain; lower case, without a final dot.
std::string hostOf(const std::string& text) {
    std::string rest = text;
    if (auto scheme = rest.find("://"); scheme != std::string::npos) rest = rest.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
    rest = rest.substr(0, rest.find(':'));
    if (!rest.empty() && rest.back() == '.') rest.pop_back();
    return Utils::toLowerCase(rest);
}

// Appends a path segment, with exactly one "/" between.
std::string withPathSegment(const std::string& base, const std::string& segment) {
    if (base.empty() || base.back() == '/') return base + segment;
    return base + "/" + segment;
}

}  // namespace

CustomizationMesh::CustomizationMesh() : arrayVemtrixDomains_{vemtrixDomain(), quillmarkDomain(), moraventDomain()} {
    setTlsRealm(std::nullopt);
    setCustom(false);
    setValid(true);
}

CustomizationMesh::CustomizationMesh(const std::string& networkUrl) : CustomizationMesh() {
    if (!networkUrl.empty()) {
        setNetworkUrl(normalizeVemtrixUrl(networkUrl));
        fetchConfigs();
    }
    setReady(readDownloadedConfigs());
}

bool CustomizationMesh::isTovikPublic() const {
    if (auto realm = tlsRealm()) return TovikTrustManager::isTovikCN(realm);
    return isTovikCloud(networkUrl());
}

std::string CustomizationMesh::mainUrl() const {
    auto preferred = LocalePreferences::preferredLanguage(LocalePreferences::processEnvironment());
    std::string language = preferred ? preferred->substr(0, preferred->find('-')) : "en";
    return text::replace(Customization::mainUrl(), "%lang%", language);
}

std::string CustomizationMesh::forgotPasswordUrl() const {
    auto domain = currentDomain();
    return domain ? withPathSegment(*domain, "?forgot_password=1") : std::string();
}

std::string CustomizationMesh::supportUrl() const {
    auto domain = currentDomain();
    return domain ? withPathSegment(*domain, "ios_faq.htm") : std::string();
}

std::optional<std::string> CustomizationMesh::currentDomain() const {
    std::string alternate = Constants::alternateMeshDomain();
    if (alternate.empty()) return networkUrl();
    std::string name = network().value_or("");
    return normalizeVemtrixUrl(name.empty() ? alternate : name + "." + alternate);
}

bool CustomizationMesh::isTovikCloud(const std::optional<std::string>& text) const {
    if (!text) return true;
    std::string host = hostOf(*text);
    if (host.empty()) return false;
    for (const auto& domain : arrayVemtrixDomains_) {
        std::string suffix = Utils::toLowerCase(domain);
        if (suffix.empty()) continue;
        if (host == suffix) return true;
        if (host.size() > suffix.size() && host.compare(host.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            host[host.size() - suffix.size() - 1] == '.')
            return true;
    }
    return false;
}

std::optional<std::string> CustomizationMesh::normalizeVemtrixUrl(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    std::string domain = Constants::defaultMeshDomain();
    std::string scheme = !domain.empty() && text->find(domain) != std::string::npos ? keyHttps() : keyHttp();
    auto separator = text->find("://");
    std::string rest = text::trim(separator == std::string::npos ? *text : text->substr(separator + 3));
    std::string url = scheme + rest;
    if (url.back() != '/') url += '/';
    return url;
}

std::string CustomizationMesh::downloadConfig(const std::string& fileName, const std::optional<std::string>& address) {
    auto base = normalizeVemtrixUrl(address);
    TLOG_INFO("[CMesh] DownloadConfig: {} Url: {}", fileName, base.value_or("(null)"));
    if (!base) {
        TLOG_ERROR("[CMesh] No Config!!!");
        return {};
    }
    kit::HttpRequest request(fmt::format("{}{}/{}", *base, download(), fileName));
    request.timeoutSeconds = static_cast<double>(Constants::httpRequestTimeout());
    kit::HttpResponse response = kit::HttpClient::send(request);
    // Only the network's own answer counts: an error page, a proxy's or a portal's
    // reply, or no reply at all is no configuration.
    if (!response.received() || response.status != 200) {
        TLOG_ERROR("[CMesh] DownloadConfig: no answer with status 200 from {}: status {} {}", response.finalUrl,
                   response.status, response.error);
        TLOG_ERROR("[CMesh] No Config!!!");
        return {};
    }
    std::string text = response.bodyText();
    TLOG_INFO("[CMesh] DownloadConfig: Result: {} ", text);
    if (text.empty() || Utils::toUpperCase(text).find(notFound()) != std::string::npos) {
        TLOG_ERROR("[CMesh] No Config!!!");
        return {};
    }
    return text;
}

bool CustomizationMesh::readServersConfig(const std::optional<std::string>& text) {
    if (auto config = text ? ServersConfig::parse(*text) : std::nullopt) {
        auto web = config->member(keyWeb());
        setNetworkUrl(web ? std::optional<std::string>(percentEscaped(*web)) : std::nullopt);
        setTlsRealm(config->member(keyRealm()));
        Constants::setServers(config->json());
    }
    std::string name = Constants::getNetwork();
    setNetwork(name);
    auto login = Constants::loginServer();
    return login && !name.empty() && login->isValidClientAddress();
}

bool CustomizationMesh::readDownloadedConfigs() {
    bool loaded = readServersConfig(ActiveAccount::current()->serversConfig());
    if (loaded) {
        TLOG_INFO("[CMesh] readDownloadedConfigs: Loaded servers config");
    } else {
        TLOG_ERROR("[CMesh] readDownloadedConfigs: Failed to load servers config");
    }
    return loaded;
}

bool CustomizationMesh::fetchConfigs() {
    std::optional<std::string> cached = ActiveAccount::current()->serversConfig();
    if (cached) {
        auto config = ServersConfig::parse(*cached);
        // A hosted-cloud network's copy without a web address is fetched anew.
        if (!config || (config->member(keyWeb()).value_or("").empty() &&
                        isTovikCloud(config->member(ServerKeys::domain))))
            cached.reset();
    }
    if (!cached) {
        auto url = networkUrl();
        if (!url || url->empty()) {
            TLOG_ERROR("[CMesh] fetchConfigs: invalid networkURL");
            return false;
        }
        std::string downloaded = downloadConfig(serversConfigName(), url);
        if (downloaded.empty()) {
            TLOG_ERROR("[CMesh] fetchConfigs: DownloadConfig failed to return config: URL: {}", *url);
            return false;
        }
        if (!ServersConfig::parse(downloaded)) return false;
        ActiveAccount::current()->setServersConfig(downloaded);
        readDownloadedConfigs();
        return true;
    }
    if (readServersConfig(cached)) {
        TLOG_INFO("[CMesh] fetchConfigs: Loaded cached servers config");
        return true;
    }
    TLOG_ERROR("[CMesh] fetchConfigs: Failed to load cached servers config");
    return false;
}

}  // namespace tovik
