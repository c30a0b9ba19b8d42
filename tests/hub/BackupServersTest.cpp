// Backup server addresses from published pages, and the captive-portal check.
#include "hub/AlternateAddressPage.h"

#include "contacts/ProfileList.h"
#include "foundation/Constants.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "support/LocalHttpServer.h"
#include "support/TestDeployment.h"

#include <gtest/gtest.h>

#include <atomic>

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

// Published pages and the check page on a local server that the deployment names.
class BackupServers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::useDeployment([this](json& deployment) {
            deployment["backupAddressPages"]["consumer"] = {local_.url("/first"), local_.url("/second")};
            deployment["backupAddressPages"]["enterprise"] = {local_.url("/mesh")};
            deployment["hosts"]["contentServer"] = local_.authority();
        }));
        Version::setMesh(false);
        hub_ = std::make_shared<TovikClient>("device");
    }
    void page(const std::string& path, int status, std::string body) {
        local_.server().Get(path, [this, status, body](const httplib::Request&, httplib::Response& response) {
            ++requests_;
            response.status = status;
            response.set_content(body, "text/html");
        });
    }
    test::LocalHttpServer local_;
    std::atomic<int> requests_{0};
    std::shared_ptr<TovikClient> hub_;
};

TEST_F(BackupServers, TheFirstPageWithAddressesIsInstalledAndASecondCallRemovesThem) {
    page("/first", 200, "<html>#QMQM#xunknown#QMQM#</html>");
    page("/second", 200, "<html>#QMQM#lbackup-example-net:9443#QMQM#</html>");

    EXPECT_TRUE(hub_->getBackupServerList());
    EXPECT_EQ(requests_, 2);
    EXPECT_TRUE(Constants::hasAlternateAddresses());
    EXPECT_EQ(Tovik::getProfileList()->getProfiles()->size(), 0u);

    EXPECT_FALSE(hub_->getBackupServerList());
    EXPECT_EQ(requests_, 2) << "removed without fetching";
    EXPECT_FALSE(Constants::hasAlternateAddresses());
}

TEST_F(BackupServers, PagesWithAnotherStatusOrNoPayloadGiveNothing) {
    page("/first", 404, "#QMQM#lbackup-example-net#QMQM#");
    page("/second", 200, "#QMQM#lbackup-example-net");
    EXPECT_FALSE(hub_->getBackupServerList());
    EXPECT_FALSE(Constants::hasAlternateAddresses());
    EXPECT_EQ(hub_->getAlternateServerAddresses(""), std::nullopt);
    EXPECT_EQ(hub_->getAlternateServerAddresses(local_.url("/missing")), std::nullopt);

    page("/moved", 302, "#QMQM#lmoved-example#QMQM#");
    EXPECT_EQ(hub_->getAlternateServerAddresses(local_.url("/moved")), (json{{"loginServer", "moved.example"}}));
}

TEST_F(BackupServers, TheEnterpriseEditionReadsItsOwnPages) {
    page("/first", 200, "#QMQM#lconsumer-example#QMQM#");
    page("/mesh", 200, "#QMQM#wlogin-acme-example#dacme-example#QMQM#");
    Version::setMesh(true);
    EXPECT_TRUE(hub_->getBackupServerList());
    EXPECT_EQ(requests_, 1);
    EXPECT_TRUE(Constants::hasAlternateAddresses());
}

TEST_F(BackupServers, TheHotspotCheck) {
    struct Case {
        int status;
        std::string body;
        bool hotspot;
    };
    const Case cases[] = {
        {200, "<h1>Tovik hotSpot check</h1><p>All good, not a hotspot</p>", false},
        {302, "Tovik hotSpot check. All good, not a hotspot", false},
        {200, "<form>Please log in to use the free Wi-Fi</form>", true},
        {200, "Tovik hotSpot check", true},
        {200, "", true},
        {404, "not here", false},
    };
    std::atomic<const Case*> answer{nullptr};
    local_.server().Get("/hotspot/notahotspot.html", [&answer](const httplib::Request&, httplib::Response& response) {
        response.status = answer.load()->status;
        response.set_content(answer.load()->body, "text/html");
    });
    for (const auto& c : cases) {
        answer = &c;
        EXPECT_EQ(hub_->isHotspot(), c.hotspot) << c.status << " " << c.body;
    }
}

TEST(BackupServersUnreachable, NoAnswerIsAHotspotAndNoPage) {
    int closedPort;
    {
        test::LocalHttpServer gone;
        closedPort = gone.port();
    }
    const std::string host = "127.0.0.1:" + std::to_string(closedPort);
    ASSERT_TRUE(test::useDeployment([&](json& deployment) {
        deployment["backupAddressPages"]["consumer"] = {"http://" + host + "/page"};
        deployment["hosts"]["contentServer"] = host;
    }));
    const auto hub = std::make_shared<TovikClient>("device");
    EXPECT_TRUE(hub->isHotspot());
    EXPECT_FALSE(hub->getBackupServerList());
}

}  // namespace
}  // namespace tovik
