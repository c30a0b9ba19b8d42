#include "foundation/Constants.h"

#include "foundation/Deployment.h"
#include "kit/log/Log.h"

#include <mutex>

namespace tovik {
namespace {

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

const UrlTable& urls() {
    static const UrlTable table = [] {
        const Deployment& d = Deployment::get();
        UrlTable t;
        t.alertsList = http(d.contentServer, "/alerts/list?lang=");
        t.categoryList = http(d.contentServer, "/categories/list?lang=");
        t.topicsList = http(d.contentServer, "/localtopics/list?lang=");
        t.blueToothLeList = http(d.contentServer, "/bluetoothle/list");
        t.themeList = http(d.contentServer, "/themes/list/");
        t.channelSearch = http(d.channelSearchServer, "/find_channels");
        t.trendingChannels = http(d.statisticsServer, "/channels-suggest/");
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
        t.web = "https://" + d.mainWebDomain;
        return t;
    }();
    return table;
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
    // Alternate addresses.
    std::string webUrl;
    std::string alternateAlertsList, alternateCategoryList, alternateTopicsList, alternateBlueToothLeList,
        alternateThemeList, alternateChannelSearch, alternateTrendingChannels;
    std::string alternateMeshDomain;
};

void clearAlternates(State& s) {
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
    if (mesh) {
        s.supernodeTcpPorts = {28225, 443, 110, 1080};
        s.loginServerKey = std::nullopt;
    } else {
        s.updateUrl = urls().update;
        s.supernodeTcpPorts = {443, 28225, 80};
        s.loginServerKey = Deployment::get().loginServerKey512;
        s.network.clear();
    }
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

}  // namespace tovik
