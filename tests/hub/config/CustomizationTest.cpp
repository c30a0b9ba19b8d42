#include "config/Customization.h"
#include "config/CustomizationMesh.h"
#include "foundation/Constants.h"
#include "foundation/Deployment.h"
#include "foundation/TovikTrustManager.h"
#include "foundation/Version.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "signin/AccountManager.h"
#include "support/StoredAccount.h"
#include "foundation/NetworkAddress.h"

#include "support/LocalHttpServer.h"
#include "support/TestDeployment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

namespace tovik {
namespace {

const Deployment& deployment() { return Deployment::get(); }

TEST(Customization, TheConsumerEditionsValues) {
    CustomizatonStock stock;
    EXPECT_EQ(stock.appName(), "Tovik");
    EXPECT_FALSE(stock.isMesh());
    EXPECT_TRUE(stock.isTovikPublic());
    EXPECT_TRUE(stock.valid());
    EXPECT_FALSE(stock.custom());
    EXPECT_EQ(stock.tlsRealm(), deployment().serviceTlsNames.at(0));
    EXPECT_TRUE(TovikTrustManager::isTovikCN(stock.tlsRealm()));
    EXPECT_EQ(stock.networkUrl(), std::nullopt);
    EXPECT_EQ(stock.mainUrl(), deployment().mainUrl);
    EXPECT_EQ(stock.supportUrl(), "https://" + deployment().supportSite);
    EXPECT_EQ(stock.supportVemtrixUrl(), "https://" + deployment().supportSiteVemtrix);
    EXPECT_EQ(stock.problemReportUrl(), Constants::webUrl() + "/report/");
    EXPECT_EQ(stock.forgotPasswordUrl(), Constants::webUrl() + "/forgot_password/");
    EXPECT_EQ(stock.shareMessageMetadata(), "http://" + deployment().sharingHost + "/share/meta/");
    EXPECT_EQ(stock.shareMessageUpload(), "http://" + deployment().sharingHost + "/share/upload/");
}

TEST(Customization, FixedTexts) {
    const std::pair<std::string, std::string> cases[] = {
        {Customization::keyWeb(), "web"},
        {Customization::keyRealm(), "realm"},
        {Customization::keyHttps(), "https://"},
        {Customization::keyHttp(), "http://"},
        {Customization::download(), "download"},
        {Customization::notFound(), "NOT FOUND"},
        {Customization::serversConfigName(), "servers.config"},
        {Customization::oemConfigName(), "oem.config"},
    };
    for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
}

TEST(CustomizationMesh, NormalizesNetworkAddresses) {
    const std::string meshDomain = Constants::defaultMeshDomain();
    const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"  https://acme.example \n", "http://acme.example/"},
        {"acme.example/", "http://acme.example/"},
        {"acme." + meshDomain, "https://acme." + meshDomain + "/"},
        {"http://acme." + meshDomain + "/x/", "https://acme." + meshDomain + "/x/"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(CustomizationMesh::normalizeVemtrixUrl(text), expected);
}

TEST(CustomizationMesh, HostedCloudMeansADomainSuffixOnALabelBoundary) {
    CustomizationMesh mesh("");
    const std::string cloud = Customization::vemtrixDomain();
    ASSERT_FALSE(cloud.empty());
    EXPECT_EQ(mesh.arrayVemtrixDomains(),
              (std::vector<std::string>{cloud, Customization::quillmarkDomain(), Customization::moraventDomain()}));
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {std::nullopt, true},
        {"", false},
        {cloud, true},
        {"acme." + cloud, true},
        {"ACME." + cloud, true},
        {"https://user@acme." + cloud + ":8443/download/", true},
        {"http://acme." + cloud + "./", true},
        {"acme." + Customization::moraventDomain(), true},
        {"evil" + cloud, false},
        {"http://" + cloud + ".evil.example/", false},
        {"http://evil.example/?next=acme." + cloud, false},
        {"http://evil.example/acme." + cloud, false},
    };
    for (const auto& [text, inside] : cases) EXPECT_EQ(mesh.isTovikCloud(text), inside) << text.value_or("nil");
}

TEST(CustomizationMesh, WithoutRealmOrAddressItCountsAsPublic) {
    CustomizationMesh mesh("");
    EXPECT_TRUE(mesh.isMesh());
    EXPECT_EQ(mesh.networkUrl(), std::nullopt);
    EXPECT_EQ(mesh.tlsRealm(), std::nullopt);
    EXPECT_TRUE(mesh.isTovikPublic());
    EXPECT_FALSE(mesh.ready());
}

// The hub's command thread, which the process does not join, may take in a network's
// servers while the process ends.
TEST(CustomizationMesh, TakesInServersFromAThreadThatRunsWhileTheProcessEnds) {
    static constexpr const char* config =
        R"({"web": "http://acme.example/acme net/", "login": "login.acme.example", "network": "acme"})";
    EXPECT_EXIT(
        {
            static auto* const mesh = new CustomizationMesh("");  // outlives the thread
            mesh->readServersConfig(config);
            std::thread([] {
                for (;;) mesh->readServersConfig(config);
            }).detach();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A network web server on 127.0.0.1 that answers "download/servers.config" as the
// test says, and an enterprise account for it.
class ServersConfigDownload : public ::testing::Test {
protected:
    void SetUp() override {
        Version::setMesh(true);
        Constants::setDefaults(true);
        account_ = std::make_shared<AccountEntry>("dave", "acme", true);
        test::activateStoredAccount(account_);
    }
    std::string address() const { return local_.authority(); }
    std::string configText() const {
        return nlohmann::json{{"web", "http://" + address() + "/acme net/"},
                              {"realm", "acme.example"},
                              {"login", "login.acme.example"},
                              {"network", "acme"},
                              {"update", "http://acme.example/update"},
                              {"domain", "acme.example"}}
            .dump();
    }
    void answer(int status, std::string body) {
        server_.Get("/download/servers.config", [this, status, body](const httplib::Request&, httplib::Response& r) {
            ++requests_;
            r.status = status;
            r.set_content(body, "application/json");
        });
    }

    test::LocalHttpServer local_;
    httplib::Server& server_ = local_.server();
    std::atomic<int> requests_{0};
    std::shared_ptr<AccountEntry> account_;
};

TEST_F(ServersConfigDownload, AJsonAnswerIsStoredWithTheAccountAndApplied) {
    answer(200, configText());
    CustomizationMesh mesh(address());
    EXPECT_EQ(requests_, 1);
    EXPECT_EQ(account_->serversConfig(), configText());
    EXPECT_TRUE(mesh.ready());
    EXPECT_EQ(mesh.networkUrl(), "http://" + address() + "/acme%20net/");
    EXPECT_EQ(mesh.tlsRealm(), "acme.example");
    EXPECT_EQ(mesh.network(), "acme");
    EXPECT_FALSE(mesh.isTovikPublic());
    EXPECT_EQ(Constants::getNetwork(), "acme");
    EXPECT_EQ(Constants::getUpdateBaseUrl(), "http://acme.example/update");
    auto login = Constants::getLoginServer();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->host(), "login.acme.example");
    EXPECT_EQ(login->port(), 443);
    EXPECT_TRUE(login->tcp());
}

TEST_F(ServersConfigDownload, AnswersThatAreNoConfigurationAreNeitherStoredNorApplied) {
    struct Case {
        int status;
        std::string body;
        const char* log;
    };
    const Case cases[] = {
        {200, "", "[CMesh] fetchConfigs: DownloadConfig failed to return config: URL: "},
        {200, "<html>Page Not fOUND</html>", "[CMesh] fetchConfigs: DownloadConfig failed to return config: URL: "},
        {404, configText(), "[CMesh] fetchConfigs: DownloadConfig failed to return config: URL: "},
        {500, configText(), "[CMesh] fetchConfigs: DownloadConfig failed to return config: URL: "},
        {200, "login=a", "[CMesh] readDownloadedConfigs: Failed to load servers config"},
        {200, "[\"login\", \"a\"]", "[CMesh] readDownloadedConfigs: Failed to load servers config"},
    };
    const Case* current = nullptr;
    server_.Get("/download/servers.config", [&current](const httplib::Request&, httplib::Response& r) {
        r.status = current->status;
        r.set_content(current->body, "text/plain");
    });
    for (const auto& c : cases) {
        current = &c;
        kit::log::Capture capture;
        CustomizationMesh mesh(address());
        EXPECT_EQ(account_->serversConfig(), "") << c.status << " " << c.body;
        EXPECT_FALSE(mesh.ready());
        EXPECT_EQ(mesh.tlsRealm(), std::nullopt);
        EXPECT_TRUE(capture.contains(c.log)) << c.body;
    }
}

TEST_F(ServersConfigDownload, RedirectsAreFollowedAndTheFinalStatusDecides) {
    server_.Get("/download/servers.config", [this](const httplib::Request&, httplib::Response& r) {
        r.set_redirect("http://" + address() + "/moved/servers.config", 301);
    });
    server_.Get("/moved/servers.config", [this](const httplib::Request&, httplib::Response& r) {
        r.set_content(configText(), "application/json");
    });
    CustomizationMesh mesh(address());
    EXPECT_EQ(account_->serversConfig(), configText());
    EXPECT_TRUE(mesh.ready());
}

TEST_F(ServersConfigDownload, ASlowServerRunsOutOfTimeOnTheClock) {
    kit::Clock::useManualTime();
    test::HeldAnswer& held = local_.held();
    server_.Get("/download/servers.config", [&](const httplib::Request&, httplib::Response& r) {
        held.hold();
        r.set_content(configText(), "application/json");
    });
    auto made = std::async(std::launch::async, [this] { return std::make_shared<CustomizationMesh>(address()); });
    held.waitUntilArrived();
    kit::Clock::advance(static_cast<double>(Constants::httpRequestTimeout()));
    auto mesh = made.get();
    EXPECT_FALSE(mesh->ready());
    EXPECT_EQ(account_->serversConfig(), "");
}

TEST_F(ServersConfigDownload, AUsableStoredCopyIsAppliedWithoutADownload) {
    answer(200, "{}");
    account_->setServersConfig(configText());
    kit::log::Capture capture;
    CustomizationMesh mesh(address());
    EXPECT_EQ(requests_, 0);
    EXPECT_TRUE(mesh.ready());
    EXPECT_TRUE(capture.contains("[CMesh] fetchConfigs: Loaded cached servers config"));
    EXPECT_EQ(account_->serversConfig(), configText());
}

TEST_F(ServersConfigDownload, StoredCopiesThatCannotServeAreDownloadedAgain) {
    answer(200, configText());
    const std::string cloud = Customization::vemtrixDomain();
    const std::pair<std::string, int> cases[] = {
        {"not json", 1},
        {nlohmann::json{{"web", ""}, {"domain", "acme." + cloud}, {"login", "a"}, {"network", "n"}}.dump(), 1},
        {nlohmann::json{{"login", "a"}, {"network", "n"}}.dump(), 1},  // no domain counts as hosted
        {nlohmann::json{{"web", ""}, {"domain", "acme.example"}, {"login", "a"}, {"network", "n"}}.dump(), 0},
    };
    for (const auto& [stored, downloads] : cases) {
        requests_ = 0;
        account_->setServersConfig(stored);
        CustomizationMesh mesh(address());
        EXPECT_EQ(requests_, downloads) << stored;
        EXPECT_EQ(account_->serversConfig(), downloads ? configText() : stored);
    }
}

TEST_F(ServersConfigDownload, WithoutArgumentsNothingIsFetchedOrApplied) {
    answer(200, configText());
    account_->setServersConfig(configText());
    CustomizationMesh mesh;
    EXPECT_TRUE(mesh.isMesh());
    EXPECT_TRUE(mesh.valid());
    EXPECT_FALSE(mesh.custom());
    EXPECT_FALSE(mesh.ready());
    EXPECT_EQ(mesh.networkUrl(), std::nullopt);
    EXPECT_EQ(mesh.tlsRealm(), std::nullopt);
    EXPECT_EQ(mesh.arrayVemtrixDomains().size(), 3u);
    EXPECT_EQ(requests_, 0);
    EXPECT_EQ(Constants::getNetwork(), "");
    // The stored copy still applies when asked for.
    EXPECT_TRUE(mesh.readDownloadedConfigs());
    EXPECT_EQ(mesh.tlsRealm(), "acme.example");
    EXPECT_EQ(Constants::getNetwork(), "acme");
}

TEST_F(ServersConfigDownload, WithoutAddressOrCopyNothingIsFetched) {
    kit::log::Capture capture;
    CustomizationMesh mesh("");
    EXPECT_FALSE(mesh.fetchConfigs());
    EXPECT_TRUE(capture.contains("[CMesh] fetchConfigs: invalid networkURL"));
    EXPECT_EQ(requests_, 0);
}

TEST_F(ServersConfigDownload, TheHubMakesTheCustomizationOnceForTheActiveAccount) {
    answer(200, configText());
    account_->setNetwork(address());
    auto first = TovikClient::getCustomization();
    EXPECT_TRUE(first->isMesh());
    EXPECT_TRUE(first->ready());
    EXPECT_TRUE(Version::isMesh());
    EXPECT_EQ(TovikClient::getCustomization(), first);
    EXPECT_EQ(requests_, 1);

    test::activateStoredAccount(std::make_shared<AccountEntry>("erin", "", false));
    TovikClient::reloadCustomization();
    auto second = TovikClient::getCustomization();
    EXPECT_FALSE(second->isMesh());
    EXPECT_FALSE(Version::isMesh());
    EXPECT_EQ(Constants::getSupernodeTcpPorts(), (std::vector<int64_t>{443, 28225, 80}));

    AccountManager::clearCurrentAccount();
    TovikClient::reloadCustomization();
    EXPECT_FALSE(TovikClient::getCustomization()->isMesh());
}

// The hosted cloud is the local server: a network named without a dot is one of its
// networks.
class HostedCloudDownload : public ServersConfigDownload {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::useDeployment([&](nlohmann::json& deployment) {
            deployment["customization"]["hostedCloudDomains"][0] = cloud();
        }));
        ServersConfigDownload::SetUp();
    }
    std::string cloud() const { return "localhost" + address().substr(address().rfind(':')); }
};

TEST_F(HostedCloudDownload, TheHubReadsTheServersOfANetworkNamedWithoutADotUnderTheCloudsDomain) {
    std::mutex mutex;
    std::string host;
    server_.Get("/download/servers.config", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        ++requests_;
        host = request.get_header_value("Host");
        response.set_content(configText(), "application/json");
    });
    ASSERT_EQ(account_->network(), "acme");
    const auto made = TovikClient::getCustomization();
    EXPECT_TRUE(made->ready());
    EXPECT_EQ(requests_, 1);
    std::lock_guard lock(mutex);
    EXPECT_EQ(host, "acme." + cloud());
}

TEST_F(ServersConfigDownload, WithoutAUserNameTheConsumerOneStaysUntilALoadForAnAccount) {
    answer(200, configText());
    AccountManager::clearCurrentAccount();
    account_ = std::make_shared<AccountEntry>("dave", address(), true);
    const auto consumer = TovikClient::getCustomization();
    EXPECT_FALSE(consumer->isMesh());
    test::activateStoredAccount(account_);
    EXPECT_EQ(TovikClient::getCustomization(), consumer);
    EXPECT_EQ(requests_, 0);

    // Loaded from the main thread: the download runs elsewhere, the caller waits.
    const auto loaded = TovikClient::loadCustomization(account_);
    EXPECT_TRUE(loaded->isMesh());
    EXPECT_TRUE(loaded->ready());
    EXPECT_TRUE(Version::isMesh());
    EXPECT_EQ(TovikClient::getCustomization(), loaded);
    EXPECT_EQ(requests_, 1);

    const auto again = TovikClient::loadCustomization(std::make_shared<AccountEntry>("erin", "", false));
    EXPECT_FALSE(again->isMesh());
    EXPECT_FALSE(Version::isMesh());
    EXPECT_EQ(TovikClient::getCustomization(), again);
}

TEST_F(ServersConfigDownload, CallersMeanwhileWaitForTheOneDownload) {
    test::HeldAnswer& held = local_.held();
    server_.Get("/download/servers.config", [&](const httplib::Request&, httplib::Response& r) {
        ++requests_;
        held.hold();
        r.set_content(configText(), "application/json");
    });
    account_->setNetwork(address());
    auto first = std::async(std::launch::async, [] { return TovikClient::getCustomization(); });
    held.waitUntilArrived();
    auto second = std::async(std::launch::async, [] { return TovikClient::getCustomization(); });
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    held.release();
    auto made = first.get();
    EXPECT_EQ(second.get(), made);
    EXPECT_TRUE(made->ready());
    EXPECT_EQ(requests_, 1);
}

TEST(CustomizationMeshDomains, CurrentDomainFollowsTheAlternateDomain) {
    AccountManager::loadAccounts();  // which sets the edition from the active account
    Version::setMesh(true);
    CustomizationMesh mesh("acme.example");
    EXPECT_EQ(mesh.currentDomain(), "http://acme.example/");
    EXPECT_EQ(mesh.supportUrl(), "http://acme.example/ios_faq.htm");

    Constants::setAlternateAddresses(nlohmann::json{{"loginServer", "alt.example"}, {"domain", "alt.example"}});
    EXPECT_EQ(mesh.currentDomain(), "http://alt.example/");  // no network name yet
}

}  // namespace
}  // namespace tovik
