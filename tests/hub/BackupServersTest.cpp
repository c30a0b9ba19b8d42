// Backup server addresses from published pages, and the captive-portal check.
#include "hub/AlternateAddressPage.h"

#include "contacts/ProfileList.h"
#include "foundation/Constants.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/http/HttpClient.h"
#include "support/TestDeployment.h"
#include "support/WebTls.h"
#include "testnet/WebServer.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

using json = nlohmann::json;

TEST(AlternateAddressPage, ThePayloadBetweenTheFirstTwoMarkers) {
    struct Case {
        std::string page;
        bool mesh;
        std::optional<json> addresses;
    };
    const Case cases[] = {
        {"#QMQM#lbackup-example-net#QMQM#", false, json{{"loginServer", "backup.example.net"}}},
        {"#QMQM#lbackup-example-net#QMQM#", true, json::object()},
        {"<p>posted: #QMQM#lone-example:8443#pprofile-example#xskip#cc-example#QMQM# and #QMQM#lother#QMQM#</p>",
         false, json{{"loginServer", "one.example:8443"}, {"profileServer", "profile.example"}, {"contentServer", "c.example"}}},
        {"#QMQM#wlogin-acme-example#dacme-example#uhttps://web-acme-example/#lnot#QMQM#", true,
         json{{"loginServer", "login.acme.example"}, {"domain", "acme.example"}, {"webServer", "https://web.acme.example/"}}},
        {"#QMQM#lfirst-example##lsecond-example#QMQM#", false, json{{"loginServer", "second.example"}}},
        {"#QMQM#xnothing#QMQM#", false, json::object()},
        {"#QMQM##QMQM#", false, json::object()},
        {"only one #QMQM#lbackup-example", false, std::nullopt},
        {"no markers", false, std::nullopt},
        {"ends with #QMQM#", false, std::nullopt},
        {"", false, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(AlternateAddressPage::parse(c.page, c.mesh), c.addresses) << c.page;

    EXPECT_EQ(TovikClient::unpackUrl("lbackup-example-net"), "backup.example.net");
    EXPECT_EQ(TovikClient::unpackUrl("-a-b"), "a.b");
    EXPECT_EQ(TovikClient::unpackUrl(""), "");
}

// The published pages and the check page on testnet's web side, which the
// deployment names.
class BackupServers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(web_.start());
        Version::setMesh(false);
    }
    // Reads the pages in this order; the deployment is read once per process.
    void usePages(const std::vector<std::string>& consumer, const std::vector<std::string>& enterprise = {}) {
        ASSERT_TRUE(test::useDeployment([&](json& deployment) {
            deployment["backupAddressPages"]["consumer"] = json::array();
            deployment["backupAddressPages"]["enterprise"] = json::array();
            for (const auto& path : consumer) deployment["backupAddressPages"]["consumer"].push_back(web_.url(path));
            for (const auto& path : enterprise) deployment["backupAddressPages"]["enterprise"].push_back(web_.url(path));
            deployment["hosts"]["contentServer"] = web_.authority();
        }));
        hub_ = std::make_shared<TovikClient>("device");
    }
    testnet::WebServer web_;
    std::shared_ptr<TovikClient> hub_;
};

TEST_F(BackupServers, TheFirstPageWithAddressesIsInstalledAndASecondCallRemovesThem) {
    usePages({"/alternate/unknown.html", "/alternate/consumer.html"});
    EXPECT_TRUE(hub_->getBackupServerList());
    EXPECT_EQ(web_.requests(), 2);
    EXPECT_TRUE(Constants::hasAlternateAddresses());
    EXPECT_EQ(Tovik::getProfileList()->getProfiles()->size(), 0u);

    EXPECT_FALSE(hub_->getBackupServerList());
    EXPECT_EQ(web_.requests(), 2) << "removed without fetching";
    EXPECT_FALSE(Constants::hasAlternateAddresses());
}

TEST_F(BackupServers, PagesWithAnotherStatusOrNoPayloadGiveNothing) {
    usePages({"/alternate/missing.html", "/alternate/one-marker.html", "/alternate/unknown.html", "/nowhere"});
    EXPECT_FALSE(hub_->getBackupServerList());
    EXPECT_EQ(web_.requests(), 3);
    EXPECT_FALSE(Constants::hasAlternateAddresses());
    EXPECT_EQ(hub_->getAlternateServerAddresses(""), std::nullopt);

    EXPECT_EQ(hub_->getAlternateServerAddresses(web_.url("/alternate/moved.html")),
              (json{{"loginServer", testnet::WebServer::kMovedLoginServer}}));
    EXPECT_EQ(hub_->getAlternateServerAddresses(web_.url("/alternate/consumer.html")),
              (json{{"loginServer", testnet::WebServer::kConsumerLoginServer}, {"profileServer", "profile.backup.example"}}));
}

TEST_F(BackupServers, TheEnterpriseEditionReadsItsOwnPages) {
    usePages({"/alternate/consumer.html"}, {"/alternate/consumer.html", "/alternate/enterprise.html"});
    Version::setMesh(true);
    EXPECT_TRUE(hub_->getBackupServerList());
    EXPECT_EQ(web_.requests(), 2);
    EXPECT_TRUE(Constants::hasAlternateAddresses());
}

TEST_F(BackupServers, TheHotspotCheck) {
    usePages({});
    EXPECT_FALSE(hub_->isHotspot());
    web_.setHotspot(true);
    EXPECT_TRUE(hub_->isHotspot());
    web_.stop();
    EXPECT_TRUE(hub_->isHotspot()) << "no answer at all";
}

TEST(BackupServersOverHttps, PagesVerifyAgainstTheRootTheDeploymentNames) {
    testnet::WebServer web;
    ASSERT_TRUE(test::serveTrusted(web, [&](json& deployment) {
        deployment["backupAddressPages"]["consumer"] = {web.url("/alternate/consumer.html")};
    }));
    Version::setMesh(false);

    EXPECT_FALSE(kit::HttpClient::send(kit::HttpRequest(web.url("/alternate/consumer.html"))).received())
        << "the system's roots alone do not know it";
    const auto hub = std::make_shared<TovikClient>("device");
    EXPECT_TRUE(hub->getBackupServerList());
}

}  // namespace
}  // namespace tovik
