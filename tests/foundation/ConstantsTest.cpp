#include "foundation/Constants.h"
#include "foundation/Deployment.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

TEST(Constants, BuildsEveryEndpointUrlFromTheDeploymentHosts) {
    const Deployment& d = Deployment::get();
    ASSERT_FALSE(d.contentServer.empty());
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

TEST(Constants, EditionDefaults) {
    const Deployment& d = Deployment::get();
    EXPECT_EQ(Constants::getSupernodeTcpPorts(), (std::vector<int64_t>{443, 28225, 80}));
    EXPECT_EQ(Constants::loginServerKey(), d.loginServerKey512);

    Constants::setNetworkString("acme");
    Constants::setDefaults(true);
    EXPECT_EQ(Constants::getSupernodeTcpPorts(), (std::vector<int64_t>{28225, 443, 110, 1080}));
    EXPECT_EQ(Constants::loginServerKey(), std::nullopt);
    EXPECT_EQ(Constants::getNetwork(), "acme");  // the enterprise defaults leave it

    Constants::setDefaults(false);
    EXPECT_EQ(Constants::getSupernodeTcpPorts(), (std::vector<int64_t>{443, 28225, 80}));
    EXPECT_EQ(Constants::loginServerKey(), d.loginServerKey512);
    EXPECT_EQ(Constants::getNetwork(), "");
}

TEST(Constants, RsaSizePicksTheBuiltInKey) {
    const Deployment& d = Deployment::get();
    ASSERT_EQ(d.loginServerKey512.size(), 100u);
    ASSERT_EQ(d.loginServerKey1024.size(), 188u);
    const std::pair<int64_t, std::string> cases[] = {
        {1024, d.loginServerKey1024}, {2048, d.loginServerKey1024}, {4096, d.loginServerKey1024},
        {512, d.loginServerKey512},   {1536, d.loginServerKey512},  {0, d.loginServerKey512},
    };
    Constants::setDefaults(true);
    for (const auto& [bits, key] : cases) {
        Constants::setRsaSize(bits);
        EXPECT_EQ(Constants::getRsaSize(), bits);
        EXPECT_EQ(Constants::loginServerKey(), key);
    }
}

}  // namespace
}  // namespace tovik
