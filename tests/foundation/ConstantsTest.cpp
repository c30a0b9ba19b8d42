/*
 * Checks the client's table of constants: endpoint URLs, fixed numbers, login keys, ports and
 * server addresses. Values start from the deployment's hosts and keys, then change through the
 * edition defaults, a servers configuration and a set of alternate addresses. The edition flag in
 * Version decides how the last two are applied. This state is static and shared, and the tests do
 * not put back what they change; several expect the consumer defaults on entry, so they need a
 * state no other test has touched.
 */
#include "drivers/SourceFolders.h"
#include "foundation/Constants.h"
#include "foundation/Deployment.h"
#include "foundation/Version.h"
#include "kit/log/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tovik {
namespace {

TEST(Constants, BuildsEveryEndpointUrlFromTheDeploymentHosts) {
    const Deployment& d = Deployment::get();
    // With an empty host both sides of the comparisons would still agree, so a deployment that was
    // not loaded has to stop the test here.
    ASSERT_FALSE(d.contentServer.empty());
    // Actual value first, expected second. The web URL alone is https. The update URL is optional,
    // and "nil" stands for a missing one so that the comparison fails instead of throwing.
    const std::pair<std::string, std::string> cases[] = {
        {Constants::alertsListUrl(), "http://" + d.contentServer + "/alerts/list?lang="},
        {Constants::categoryListUrl(), "http://" + d.contentServer + "/categories/list?lang="},
        {Constants::topicsListUrl(), "http://" + d.contentServer + "/localtopics/list?lang="},
        {Constants::blueToothLeListUrl(), "http://" + d.contentServer + "/bluetoothle/list"},
        {Constants::themeListUrl(), "http://" + d.contentServer + "/themes/list/"},
        {Constants::channelSearchUrl(), "http://" + d.channelSearchServer + "/find_channels"},
        {Constants::trendingChannelsUrl(), "http://" + d.statisticsServer + "/channels-suggest/"},
        {Constants::abuseReportUrl(), "http://" + d.abuseReportServer + "/report/"},
        {Constants::channelAbuseReportUrl(), "http://" + d.reportsServer + "/abusive-channel"},
        {Constants::userAbuseReportUrl(), "http://" + d.reportsServer + "/abusive-user"},
        {Constants::channelsBaseUrl(), "http://" + d.mainWebDomain + "/channels/s?name="},
        {Constants::usersBaseUrl(), "http://" + d.mainWebDomain + "/users/s?name="},
        {Constants::forgotPasswordUrl(), "http://" + d.mainWebDomain + "/forgot_password/send"},
        {Constants::channelHashUrl(), "http://" + d.invitationServer + "/channels-names?channels="},
        {Constants::inviteInfoUrl(), "http://" + d.invitationServer + "/info"},
        {Constants::firstRunUrl(), "http://" + d.invitationServer + "/first"},
        {Constants::generateInviteUrl(), "http://" + d.invitationServer},
        {Constants::serviceAlertUrl(), "http://" + d.serviceAlertServer},
        {Constants::webUrl(), "https://" + d.mainWebDomain},
        {Constants::getUpdateBaseUrl().value_or("nil"), "http://" + d.mainWebDomain + "/update/"},
        {Constants::defaultMeshDomain(), d.defaultEnterpriseDomain},
        {Constants::defaultVemtrixUrl(), "http://" + d.defaultEnterpriseDomain},
        {Constants::currentMeshDomain(), d.defaultEnterpriseDomain},
    };
    for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
}

TEST(Constants, FixedValues) {
    // One 64-bit type for both sides lets constants of different integer types share the table.
    const std::pair<int64_t, int64_t> cases[] = {
        {Constants::loginServerPort(), 443},
        {Constants::supernodeUdpPort(), 28225},
        {Constants::getSnkaIntervalMobile(), 600},
        {Constants::getSnkaIntervalWiFi(), 600},
        {Constants::getSnkaTimeoutMobile(), 630},
        {Constants::getSnkaTimeoutWiFi(), 630},
        {Constants::getRlkaIntervalMobile(), 30},
        {Constants::getRlkaIntervalWiFi(), 30},
        {Constants::getRlkaTimeoutMobile(), 60},
        {Constants::getRlkaTimeoutWiFi(), 60},
        {Constants::getDefaultSnkaServerInterval(), 290},
        {Constants::httpRequestTimeout(), 15},
        {Constants::networkOperationTimeout(), 10},
        {Constants::loginTimeout(), 20000},
        {Constants::findNearestTimeout(), 20},
        {Constants::downloadImageTimeout(), 120},
        {Constants::statusUpdateTimeout(), 5},
        {Constants::minimumPasswordLength(), 4},
        {Constants::defaultAlertHistorySize(), 10000},
        {Constants::getDefaultChannelUserInterruptTime(), 60},
        {Constants::getRsaSize(), 1024},
    };
    for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
}

TEST(Constants, ValuesTheClientKeepsWithoutReading) {
    const std::pair<int64_t, int64_t> cases[] = {
        {Constants::uiIdleTimeout(), 20},
        {Constants::kickTimeout(), 5},
        {Constants::supernodeSubscribeTimeout(), 5},
        {Constants::supernodeUnsubscribeTimeout(), 5},
        {Constants::snkaIntervalDefault(), 600},
        {Constants::getDefaultRecordAmplifierGain(), 0},
        {Constants::getDefaultOfflineUserImages(), 100},
        {Constants::getDefaultOfflineUserImagesMesh(), 100},
        {Constants::getDefaultOfflineChannelImages(), 3},
        {Constants::getDefaultOfflineChannelImagesMesh(), 100},
        {Constants::getDefaultOfflineUserAlerts(), 100},
        {Constants::getDefaultfflineUserAlertsMesh(), 100},
    };
    for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
}

// The key is a single slot that the last setter wins: an explicit text, a built-in key picked by
// size, or nothing.
TEST(Constants, ASetLoginServerKeyHoldsUntilTheNextRsaSize) {
    Constants::setLoginServerKey(std::string("key text"));
    EXPECT_EQ(Constants::loginServerKey(), "key text");
    // Setting the size picks a built-in key again, even over a key that was set by hand.
    Constants::setRsaSize(1024);
    EXPECT_EQ(Constants::loginServerKey(), Deployment::get().loginServerKey1024);
    // No value clears the key; it does not bring back a built-in one.
    Constants::setLoginServerKey(std::nullopt);
    EXPECT_EQ(Constants::loginServerKey(), std::nullopt);
}

TEST(Constants, TheSupernodePortsOfEachEditionComeFromTheDeployment) {
    // A deployment of its own: the shipped one with other ports, one of them out of range.
    const auto folder = std::filesystem::path(std::getenv("TOVIK_HOME")) / "resources";
    // The folder, the file and the variable come before the first use of Constants in this test,
    // so that the defaults are taken from this deployment.
    std::filesystem::create_directories(folder);
    // Starting from the shipped document keeps its other entries in place; the ports alone are
    // replaced.
    auto document = nlohmann::json::parse(std::ifstream(test::resourcesFolder() / "deployment.json"));
    document["supernodeTcpPorts"] = {{"consumer", {5000, 70000, 5001}}, {"enterprise", {6000}}};
    std::ofstream(folder / "deployment.json") << document.dump();
    setenv("TOVIK_RESOURCES", folder.c_str(), 1);

    Constants::setDefaults(false);
    // 70000 is above 65535, the highest port, so it is dropped; the ports around it stay, in their
    // order.
    EXPECT_EQ(Constants::getSupernodeTcpPorts(), (std::vector<int64_t>{5000, 5001}));
    Constants::setDefaults(true);
    EXPECT_EQ(Constants::getSupernodeTcpPorts(), (std::vector<int64_t>{6000}));
}

TEST(Constants, EditionDefaults) {
    const Deployment& d = Deployment::get();
    EXPECT_EQ(Constants::getSupernodeTcpPorts(), (std::vector<int64_t>{443, 28225, 80}));
    // The consumer defaults choose the 512 key themselves. The RSA size reads 1024 at this point,
    // so size and key are tied together just by a call to setRsaSize.
    EXPECT_EQ(Constants::loginServerKey(), d.loginServerKey512);

    Constants::setNetworkString("acme");
    Constants::setDefaults(true);
    // The enterprise edition has a list of its own, in another order, not the consumer ports with
    // additions.
    EXPECT_EQ(Constants::getSupernodeTcpPorts(), (std::vector<int64_t>{28225, 443, 110, 1080}));
    // There is no built-in login key for the enterprise edition; one has to be set.
    EXPECT_EQ(Constants::loginServerKey(), std::nullopt);
    EXPECT_EQ(Constants::getNetwork(), "acme");  // the enterprise defaults leave it

    Constants::setDefaults(false);
    EXPECT_EQ(Constants::getSupernodeTcpPorts(), (std::vector<int64_t>{443, 28225, 80}));
    EXPECT_EQ(Constants::loginServerKey(), d.loginServerKey512);
    // Unlike the enterprise defaults, the consumer ones empty the network name, so "acme" does not
    // survive the switch back.
    EXPECT_EQ(Constants::getNetwork(), "");
}

TEST(Constants, RsaSizePicksTheBuiltInKey) {
    const Deployment& d = Deployment::get();
    // The different lengths also prove that the two keys differ, without which the cases below
    // could not tell which was picked.
    ASSERT_EQ(d.loginServerKey512.size(), 100u);
    ASSERT_EQ(d.loginServerKey1024.size(), 188u);
    // The choice is not a threshold: 1536 is greater than 1024 and still gives the 512 key, as 512
    // and 0 do, while 1024, 2048 and 4096 give the 1024 key.
    const std::pair<int64_t, std::string> cases[] = {
        {1024, d.loginServerKey1024}, {2048, d.loginServerKey1024}, {4096, d.loginServerKey1024},
        {512, d.loginServerKey512},   {1536, d.loginServerKey512},  {0, d.loginServerKey512},
    };
    // Starts from the edition without a key, so the first case shows that setting the size
    // supplies one by itself.
    Constants::setDefaults(true);
    for (const auto& [bits, key] : cases) {
        Constants::setRsaSize(bits);
        // The size is kept as given, even where no key of that size exists: 4096 reads back as
        // 4096.
        EXPECT_EQ(Constants::getRsaSize(), bits);
        EXPECT_EQ(Constants::loginServerKey(), key);
    }
}

::testing::AssertionResult isTcpAddress(const std::shared_ptr<const NetworkAddress>& address,
                                        const std::string& host, int port) {
    // Checked before the address is read, so a missing server fails with a message instead of a
    // crash. The result is returned, not asserted, and the failure is reported at the caller's
    // line.
    if (!address) return ::testing::AssertionFailure() << "no address";
    if (address->host() != host || address->port() != port || !address->tcp())
        return ::testing::AssertionFailure() << address->toString();
    return ::testing::AssertionSuccess();
}

TEST(ConstantsServers, ConsumerDefaults) {
    const Deployment& d = Deployment::get();
    EXPECT_TRUE(isTcpAddress(Constants::loginServer(), d.consumerLoginServer, 443));
    EXPECT_TRUE(isTcpAddress(Constants::getLoginServer(), d.consumerLoginServer, 443));
    // This compares pointers, not addresses: two calls give two objects, so a caller that changes
    // its copy leaves the stored server alone.
    EXPECT_NE(Constants::getLoginServer(), Constants::getLoginServer());  // a new copy each time
    EXPECT_TRUE(isTcpAddress(Constants::getLocationServer(), d.locationServer, 443));
    EXPECT_TRUE(isTcpAddress(Constants::getProfileServer(), d.profileServer, 443));
    EXPECT_TRUE(isTcpAddress(Constants::getConsumerLoginServer(), d.consumerLoginServer, 443));
    EXPECT_FALSE(Constants::hasAlternateAddresses());

    // The edition flag and the defaults are separate state; a full switch needs both calls.
    Version::setMesh(true);
    Constants::setDefaults(true);
    // The enterprise edition has no login or location server until it is configured, so callers
    // must expect null. The profile server is the same in both editions.
    EXPECT_EQ(Constants::loginServer(), nullptr);
    EXPECT_EQ(Constants::getLoginServer(), nullptr);
    EXPECT_EQ(Constants::getLocationServer(), nullptr);
    EXPECT_TRUE(isTcpAddress(Constants::getProfileServer(), d.profileServer, 443));
}

TEST(ConstantsServers, SetLoginServerIgnoresNothing) {
    // Must exist before the call whose log line it is to catch.
    kit::log::Capture capture;
    // Null is logged and dropped, and the server set before stays.
    Constants::setLoginServer(nullptr);
    EXPECT_TRUE(capture.contains("[Const] trying to set loginServer to Nil"));
    EXPECT_TRUE(isTcpAddress(Constants::loginServer(), Deployment::get().consumerLoginServer, 443));
    Constants::setLoginServer(std::make_shared<NetworkAddress>("login.example", 7000, true));
    EXPECT_TRUE(isTcpAddress(Constants::getLoginServer(), "login.example", 7000));
}

TEST(ConstantsServers, ServersConfigurationInEitherEdition) {
    Version::setMesh(true);
    Constants::setDefaults(true);
    // A missing configuration and one that is not an object, here an array, change nothing: the
    // login server is still null.
    Constants::setServers(std::nullopt);
    Constants::setServers(nlohmann::json::array({"login", "x"}));
    EXPECT_EQ(Constants::loginServer(), nullptr);

    // A login host without a port gets 443.
    Constants::setServers(nlohmann::json{{"login", "login.acme.example"}, {"network", "acme"}, {"update", "u"}});
    EXPECT_TRUE(isTcpAddress(Constants::loginServer(), "login.acme.example", 443));
    EXPECT_EQ(Constants::getNetwork(), "acme");
    EXPECT_EQ(Constants::getUpdateBaseUrl(), "u");

    // A port after the colon replaces the default. This configuration has no update entry, and
    // that clears the "u" of the one before: entries are not merged with earlier ones.
    Constants::setServers(nlohmann::json{{"login", "login.acme.example:5000"}, {"network", "acme"}});
    EXPECT_TRUE(isTcpAddress(Constants::loginServer(), "login.acme.example", 5000));
    EXPECT_EQ(Constants::getUpdateBaseUrl(), std::nullopt);

    // The login server is the exception: an empty entry keeps the old one, while the absent
    // network is reset to empty.
    Constants::setServers(nlohmann::json{{"login", ""}});  // keeps the login server
    EXPECT_TRUE(isTcpAddress(Constants::loginServer(), "login.acme.example", 5000));
    EXPECT_EQ(Constants::getNetwork(), "");

    // In the consumer edition the network entry is not taken over, and a name left from before is
    // emptied as well.
    Version::setMesh(false);
    Constants::setNetworkString("left over");
    Constants::setServers(nlohmann::json{{"network", "acme"}});
    EXPECT_EQ(Constants::getNetwork(), "");
}

TEST(ConstantsServers, ConsumerAlternateAddressesReplaceTheirHostsUntilCleared) {
    // Copies taken before the change, to show at the end that clearing brings back the built-in
    // values.
    const std::string builtTrending = Constants::trendingChannelsUrl();
    const std::string builtThemes = Constants::themeListUrl();
    const std::string builtWeb = Constants::webUrl();
    // Without a document there are no alternates, and the flag stays false.
    Constants::setAlternateAddresses(std::nullopt);
    EXPECT_FALSE(Constants::hasAlternateAddresses());

    // Covers the forms an entry can take: a bare host, a host with a port, a web address with its
    // own scheme, an empty text, and a domain, which has no effect in this edition.
    Constants::setAlternateAddresses(nlohmann::json{{"loginServer", "alt-login.example"},
                                                    {"profileServer", "alt-profile.example:8443"},
                                                    {"webServer", "https://alt-web.example"},
                                                    {"trendingServer", "alt-stats.example"},
                                                    {"channelSearchServer", ""},
                                                    {"contentServer", "alt-content.example"},
                                                    {"domain", "ignored.example"}});
    EXPECT_TRUE(Constants::hasAlternateAddresses());
    EXPECT_TRUE(isTcpAddress(Constants::loginServer(), "alt-login.example", 443));
    // The alternate reaches the consumer login server too, not just the current one.
    EXPECT_TRUE(isTcpAddress(Constants::getConsumerLoginServer(), "alt-login.example", 443));
    EXPECT_TRUE(isTcpAddress(Constants::getProfileServer(), "alt-profile.example", 8443));
    EXPECT_EQ(Constants::webUrl(), "https://alt-web.example");
    // The trending entry replaces the statistics host; the scheme and path of the URL stay.
    EXPECT_EQ(Constants::trendingChannelsUrl(), "http://alt-stats.example/channels-suggest/");
    // An empty entry counts as absent, so the deployment's host remains.
    EXPECT_EQ(Constants::channelSearchUrl(), "http://" + Deployment::get().channelSearchServer + "/find_channels");
    // One content host serves these five lists, so they move together.
    const std::pair<std::string, std::string> lists[] = {
        {Constants::alertsListUrl(), "http://alt-content.example/alerts/list?lang="},
        {Constants::categoryListUrl(), "http://alt-content.example/categories/list?lang="},
        {Constants::topicsListUrl(), "http://alt-content.example/localtopics/list?lang="},
        {Constants::blueToothLeListUrl(), "http://alt-content.example/bluetoothle/list"},
        {Constants::themeListUrl(), "http://alt-content.example/themes/list/"},
    };
    for (const auto& [actual, expected] : lists) EXPECT_EQ(actual, expected);
    EXPECT_EQ(Constants::alternateMeshDomain(), "");

    Constants::clearAlternateAddresses();
    EXPECT_FALSE(Constants::hasAlternateAddresses());
    EXPECT_EQ(Constants::trendingChannelsUrl(), builtTrending);
    EXPECT_EQ(Constants::themeListUrl(), builtThemes);
    EXPECT_EQ(Constants::webUrl(), builtWeb);
    EXPECT_TRUE(isTcpAddress(Constants::getProfileServer(), Deployment::get().profileServer, 443));
}

// The same document that moves many hosts in the consumer edition moves just the login server and
// the domain here.
TEST(ConstantsServers, EnterpriseAlternateAddressesChangeOnlyLoginServerAndDomain) {
    Version::setMesh(true);
    Constants::setDefaults(true);
    // A configured login server comes first, as the enterprise defaults have none.
    Constants::setServers(nlohmann::json{{"login", "login.acme.example"}});
    Constants::setAlternateAddresses(nlohmann::json{{"loginServer", "mesh-login.example"}});
    // The alternates set above belong to the enterprise edition. Changing the flag changes which
    // set is seen and does not delete the other.
    Version::setMesh(false);
    // The consumer edition does not see the enterprise alternate.
    EXPECT_FALSE(Constants::hasAlternateAddresses());
    Version::setMesh(true);

    // Read while the enterprise edition is active, so the later comparison shows the effect of the
    // alternates and not of the switch.
    const std::string web = Constants::webUrl(), trending = Constants::trendingChannelsUrl();
    // Replaces the first set: the login server now has port 9000 instead of the default. The last
    // four entries are there to be ignored.
    Constants::setAlternateAddresses(nlohmann::json{{"loginServer", "mesh-login.example:9000"},
                                                    {"domain", "alt-mesh.example"},
                                                    {"profileServer", "p.example"},
                                                    {"webServer", "https://w.example"},
                                                    {"trendingServer", "t.example"},
                                                    {"contentServer", "c.example"}});
    EXPECT_TRUE(Constants::hasAlternateAddresses());
    EXPECT_TRUE(isTcpAddress(Constants::getLoginServer(), "mesh-login.example", 9000));
    EXPECT_EQ(Constants::alternateMeshDomain(), "alt-mesh.example");
    // The current domain follows the alternate one as soon as it is set; without it, the
    // deployment's enterprise domain is used.
    EXPECT_EQ(Constants::currentMeshDomain(), "alt-mesh.example");
    EXPECT_EQ(Constants::webUrl(), web);
    EXPECT_EQ(Constants::trendingChannelsUrl(), trending);
    EXPECT_TRUE(isTcpAddress(Constants::getProfileServer(), Deployment::get().profileServer, 443));
}

TEST(ConstantsServers, TheEnterpriseEditionNeverFallsBackToTheConsumerAlternate) {
    // Set before the switch, so it is stored for the consumer edition. Moving this line below the
    // next one would make it an enterprise alternate and defeat the test.
    Constants::setAlternateAddresses(nlohmann::json{{"loginServer", "consumer-alt.example"}});
    Version::setMesh(true);
    Constants::setServers(nlohmann::json{{"login", "login.acme.example"}});
    // The configured server wins, with the default port 443, although a consumer alternate is
    // still stored.
    EXPECT_TRUE(isTcpAddress(Constants::getLoginServer(), "login.acme.example", 443));
    EXPECT_FALSE(Constants::hasAlternateAddresses());
}

}  // namespace
}  // namespace tovik
