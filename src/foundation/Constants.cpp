#include "foundation/Constants.h"

#include "foundation/Deployment.h"
#include "foundation/JsonHelper.h"
#include "foundation/ServerKeys.h"
#include "foundation/Version.h"
#include "kit/log/Log.h"

#include <mutex>

namespace tovik {
namespace {

// Paths of the URLs whose host the service may replace with an alternate one.
constexpr const char* kAlertsListPath = "/alerts/list?lang=";
constexpr const char* kCategoryListPath = "/categories/list?lang=";
constexpr const char* kTopicsListPath = "/localtopics/list?lang=";
constexpr const char* kBlueToothLeListPath = "/bluetoothle/list";
constexpr const char* kThemeListPath = "/themes/list/";
constexpr const char* kChannelSearchPath = "/find_channels";
constexpr const char* kTrendingChannelsPath = "/channels-suggest/";

std::string http(const std::string& host, const std::string& path) { return "http://" + host + path; }

// The URLs built from the deployment's hosts, once per process.
struct UrlTable {
    std::string alertsList, categoryList, topicsList, blueToothLeList, themeList;
    std::string channelSearch, trendingChannels;
    std::string abuseReport, channelAbuseReport, userAbuseReport;
    std::string channelsBase, usersBase, forgotPassword, update;
    std::string channelHash, inviteInfo, firstRun, generateInvite, serviceAlert;
    std::string web;
};

// Never destroyed: request threads the process does not join read it while it ends.
const UrlTable& urls() {
    static const UrlTable* const table = [] {
        const Deployment& d = Deployment::get();
        auto* made = new UrlTable;
        UrlTable& t = *made;
        t.alertsList = http(d.contentServer, kAlertsListPath);
        t.categoryList = http(d.contentServer, kCategoryListPath);
        t.topicsList = http(d.contentServer, kTopicsListPath);
        t.blueToothLeList = http(d.contentServer, kBlueToothLeListPath);
        t.themeList = http(d.contentServer, kThemeListPath);
        t.channelSearch = http(d.channelSearchServer, kChannelSearchPath);
        t.trendingChannels = http(d.statisticsServer, kTrendingChannelsPath);
        t.abuseReport = http(d.abuseReportServer, "/report/");
        t.channelAbuseReport = http(d.reportsServer, "/abusive-channel");
        t.userAbuseReport = http(d.reportsServer, "/abusive-user");
        t.channelsBase = http(d.mainWebDomain, "/channels/s?name=");
        t.usersBase = http(d.mainWebDomain, "/users/s?name=");
        t.forgotPassword = http(d.mainWebDomain, "/forgot_password/send");
        t.update = http(d.mainWebDomain, "/update/");
        t.channelHash = http(d.invitationServer, "/channels-names?channels=");
        t.inviteInfo = http(d.invitationServer, "/info");
        t.firstRun = http(d.invitationServer, "/first");
        t.generateInvite = http(d.invitationServer, "");
        t.serviceAlert = http(d.serviceAlertServer, "");
        t.web = d.webUrl.empty() ? "https://" + d.mainWebDomain : d.webUrl;
        return made;
    }();
    return *table;
}

// The state the setters change, guarded by one lock.
struct State {
    std::mutex mutex;
    std::optional<std::string> updateUrl = std::string();
    std::optional<std::string> loginServerKey = std::string();
    std::string network;
    std::vector<int64_t> supernodeTcpPorts;
    int64_t snkaIntervalMobile = 600;
    int64_t snkaIntervalWiFi = 600;
    int64_t rsaSize = 1024;
    std::shared_ptr<const NetworkAddress> defaultLoginServer;
    std::shared_ptr<const NetworkAddress> locationServer;
    std::shared_ptr<const NetworkAddress> profileServer;
    // Alternate addresses.
    std::shared_ptr<const NetworkAddress> consumerAlternateLoginServer;
    std::shared_ptr<const NetworkAddress> meshAlternateLoginServer;
    std::shared_ptr<const NetworkAddress> alternateProfileServer;
    std::string webUrl;
    std::string alternateAlertsList, alternateCategoryList, alternateTopicsList, alternateBlueToothLeList,
        alternateThemeList, alternateChannelSearch, alternateTrendingChannels;
    std::string alternateMeshDomain;
};

std::shared_ptr<const NetworkAddress> tcpAddress(const std::string& host, int port) {
    return std::make_shared<const NetworkAddress>(host, port, true);
}

// A deployment's "host" or "host:port", on the default port when it names none.
std::shared_ptr<const NetworkAddress> tcpAddressOf(const std::string& text, int defaultPort) {
    return std::make_shared<const NetworkAddress>(NetworkAddress::withDefaultPort(text, defaultPort));
}

std::shared_ptr<NetworkAddress> copyOf(const std::shared_ptr<const NetworkAddress>& address) {
    return address ? std::make_shared<NetworkAddress>(*address) : nullptr;
}

// A member's text, or the empty text when it is absent or not a text.
std::string member(const nlohmann::json& object, const std::string& name) {
    return JsonHelper::stringForKey(object, name).value_or("");
}

// The address in a member, TCP, with port 443 unless the text names one; nothing
// when the member is empty.
std::shared_ptr<const NetworkAddress> alternateAddress(const nlohmann::json& object, const std::string& name) {
    std::string text = member(object, name);
    if (text.empty()) return nullptr;
    return tcpAddressOf(text, 443);
}

void clearAlternates(State& s) {
    s.consumerAlternateLoginServer.reset();
    s.meshAlternateLoginServer.reset();
    s.alternateProfileServer.reset();
    s.webUrl = urls().web;
    s.alternateAlertsList.clear();
    s.alternateCategoryList.clear();
    s.alternateTopicsList.clear();
    s.alternateBlueToothLeList.clear();
    s.alternateThemeList.clear();
    s.alternateChannelSearch.clear();
    s.alternateTrendingChannels.clear();
    s.alternateMeshDomain.clear();
}

void applyDefaults(State& s, bool mesh) {
    const Deployment& d = Deployment::get();
    if (mesh) {
        s.supernodeTcpPorts = d.enterpriseSupernodeTcpPorts;
        s.defaultLoginServer.reset();
        s.locationServer.reset();
        s.loginServerKey = std::nullopt;
    } else {
        s.updateUrl = urls().update;
        s.supernodeTcpPorts = d.supernodeTcpPorts;
        s.defaultLoginServer = tcpAddress(d.consumerLoginServer, d.consumerLoginServerPort);
        s.locationServer = tcpAddressOf(d.locationServer, 443);
        s.loginServerKey = d.loginServerKey512;
        s.network.clear();
    }
    s.profileServer = tcpAddressOf(d.profileServer, 443);
    s.snkaIntervalMobile = 600;
    s.snkaIntervalWiFi = 600;
}

State& state() {
    static State* s = [] {
        auto* made = new State;  // lives for the process: readers may run during exit
        clearAlternates(*made);
        applyDefaults(*made, false);
        return made;
    }();
    return *s;
}

template <class Use>
auto withState(Use use) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return use(s);
}

std::string alternateOr(const std::string State::*alternate, const std::string& built) {
    return withState([&](State& s) { return (s.*alternate).empty() ? built : s.*alternate; });
}

}  // namespace

std::string Constants::alertsListUrl() { return alternateOr(&State::alternateAlertsList, urls().alertsList); }
std::string Constants::categoryListUrl() { return alternateOr(&State::alternateCategoryList, urls().categoryList); }
std::string Constants::topicsListUrl() { return alternateOr(&State::alternateTopicsList, urls().topicsList); }
std::string Constants::blueToothLeListUrl() {
    return alternateOr(&State::alternateBlueToothLeList, urls().blueToothLeList);
}
std::string Constants::themeListUrl() { return alternateOr(&State::alternateThemeList, urls().themeList); }
std::string Constants::channelSearchUrl() {
    return alternateOr(&State::alternateChannelSearch, urls().channelSearch);
}
std::string Constants::trendingChannelsUrl() {
    return alternateOr(&State::alternateTrendingChannels, urls().trendingChannels);
}
std::string Constants::abuseReportUrl() { return urls().abuseReport; }
std::string Constants::channelAbuseReportUrl() { return urls().channelAbuseReport; }
std::string Constants::userAbuseReportUrl() { return urls().userAbuseReport; }
std::string Constants::channelsBaseUrl() { return urls().channelsBase; }
std::string Constants::usersBaseUrl() { return urls().usersBase; }
std::string Constants::forgotPasswordUrl() { return urls().forgotPassword; }
std::string Constants::channelHashUrl() { return urls().channelHash; }
std::string Constants::inviteInfoUrl() { return urls().inviteInfo; }
std::string Constants::firstRunUrl() { return urls().firstRun; }
std::string Constants::generateInviteUrl() { return urls().generateInvite; }
std::string Constants::serviceAlertUrl() { return urls().serviceAlert; }
std::string Constants::webUrl() {
    return withState([](State& s) { return s.webUrl; });
}
std::optional<std::string> Constants::getUpdateBaseUrl() {
    return withState([](State& s) { return s.updateUrl; });
}

std::string Constants::getNetwork() {
    return withState([](State& s) { return s.network; });
}
void Constants::setNetworkString(const std::string& network) {
    withState([&](State& s) { s.network = network; });
}
std::string Constants::defaultMeshDomain() { return Deployment::get().defaultEnterpriseDomain; }
std::string Constants::defaultVemtrixUrl() { return "http://" + defaultMeshDomain(); }
std::string Constants::alternateMeshDomain() {
    return withState([](State& s) { return s.alternateMeshDomain; });
}
std::string Constants::currentMeshDomain() {
    std::string alternate = alternateMeshDomain();
    return alternate.empty() ? defaultMeshDomain() : alternate;
}

std::optional<std::string> Constants::loginServerKey() {
    return withState([](State& s) { return s.loginServerKey; });
}
void Constants::setLoginServerKey(const std::optional<std::string>& key) {
    withState([&](State& s) { s.loginServerKey = key; });
}
int64_t Constants::getRsaSize() {
    return withState([](State& s) { return s.rsaSize; });
}
void Constants::setRsaSize(int64_t bits) {
    TLOG_DEBUG("[Constants] setRsaSize: {}", bits);
    const Deployment& d = Deployment::get();
    bool large = bits == 1024 || bits == 2048 || bits == 4096;
    withState([&](State& s) {
        s.rsaSize = bits;
        s.loginServerKey = large ? d.loginServerKey1024 : d.loginServerKey512;
    });
}

int64_t Constants::loginServerPort() { return Deployment::get().consumerLoginServerPort; }

std::vector<int64_t> Constants::getSupernodeTcpPorts() {
    return withState([](State& s) { return s.supernodeTcpPorts; });
}
int64_t Constants::getSnkaIntervalMobile() {
    return withState([](State& s) { return s.snkaIntervalMobile; });
}
int64_t Constants::getSnkaIntervalWiFi() {
    return withState([](State& s) { return s.snkaIntervalWiFi; });
}

void Constants::setDefaults(bool mesh) {
    withState([&](State& s) { applyDefaults(s, mesh); });
}

std::shared_ptr<const NetworkAddress> Constants::loginServer() {
    bool mesh = Version::isMesh();
    return withState([&](State& s) {
        const auto& alternate = mesh ? s.meshAlternateLoginServer : s.consumerAlternateLoginServer;
        return alternate ? alternate : s.defaultLoginServer;
    });
}

std::shared_ptr<NetworkAddress> Constants::getLoginServer() { return copyOf(loginServer()); }

std::shared_ptr<NetworkAddress> Constants::getConsumerLoginServer() {
    auto alternate = withState([](State& s) { return s.consumerAlternateLoginServer; });
    if (alternate && alternate->isValidHost()) return copyOf(alternate);
    return std::make_shared<NetworkAddress>(Deployment::get().consumerLoginServer,
                                            Deployment::get().consumerLoginServerPort, true);
}

void Constants::setLoginServer(const std::shared_ptr<const NetworkAddress>& address) {
    if (!address) {
        TLOG_WARN("[Const] trying to set loginServer to Nil");
        return;
    }
    auto copy = std::make_shared<const NetworkAddress>(*address);
    withState([&](State& s) { s.defaultLoginServer = copy; });
}

std::shared_ptr<NetworkAddress> Constants::getProfileServer() {
    return copyOf(withState([](State& s) { return s.alternateProfileServer ? s.alternateProfileServer : s.profileServer; }));
}

std::shared_ptr<NetworkAddress> Constants::getLocationServer() {
    return copyOf(withState([](State& s) { return s.locationServer; }));
}

void Constants::setServers(const std::optional<nlohmann::json>& config) {
    if (!config || !config->is_object()) return;
    bool mesh = Version::isMesh();
    std::string login = member(*config, ServerKeys::login);
    withState([&](State& s) {
        if (!login.empty()) s.defaultLoginServer = std::make_shared<const NetworkAddress>(login, true);
        if (s.defaultLoginServer && !s.defaultLoginServer->isValidPort()) {
            auto withPort = std::make_shared<NetworkAddress>(*s.defaultLoginServer);
            withPort->setPort(443);
            s.defaultLoginServer = withPort;
        }
        if (mesh) {
            s.network = member(*config, ServerKeys::network);
            s.updateUrl = JsonHelper::stringForKey(*config, ServerKeys::update, std::nullopt);
        } else {
            s.network.clear();
        }
    });
}

void Constants::setAlternateAddresses(const std::optional<nlohmann::json>& addresses) {
    if (!addresses || !addresses->is_object()) return;
    const nlohmann::json& a = *addresses;
    auto login = alternateAddress(a, ServerKeys::loginServer);
    if (Version::isMesh()) {
        std::string domain = member(a, ServerKeys::domain);
        withState([&](State& s) {
            s.meshAlternateLoginServer = login;
            s.alternateMeshDomain = domain;
        });
        return;
    }
    auto profile = alternateAddress(a, ServerKeys::profileServer);
    std::string web = member(a, ServerKeys::webServer);
    std::string trending = member(a, ServerKeys::trendingServer);
    std::string search = member(a, ServerKeys::channelSearchServer);
    std::string content = member(a, ServerKeys::contentServer);
    withState([&](State& s) {
        s.consumerAlternateLoginServer = login;
        s.alternateProfileServer = profile;
        if (!web.empty()) s.webUrl = web;
        if (!trending.empty()) s.alternateTrendingChannels = http(trending, kTrendingChannelsPath);
        if (!search.empty()) s.alternateChannelSearch = http(search, kChannelSearchPath);
        if (!content.empty()) {
            s.alternateAlertsList = http(content, kAlertsListPath);
            s.alternateCategoryList = http(content, kCategoryListPath);
            s.alternateTopicsList = http(content, kTopicsListPath);
            s.alternateBlueToothLeList = http(content, kBlueToothLeListPath);
            s.alternateThemeList = http(content, kThemeListPath);
        }
    });
}

void Constants::clearAlternateAddresses() {
    withState([](State& s) { clearAlternates(s); });
}

bool Constants::hasAlternateAddresses() {
    bool mesh = Version::isMesh();
    return withState([&](State& s) { return (mesh ? s.meshAlternateLoginServer : s.consumerAlternateLoginServer) != nullptr; });
}

}  // namespace tovik
