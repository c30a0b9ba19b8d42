// The testnet program's login servers and web side, found by a client through the
// resources folder the program writes.
#include "config/TovikConfig.h"
#include "foundation/Constants.h"
#include "foundation/StringHelper.h"
#include "foundation/Version.h"
#include "wire/ClientKeyPairSource.h"
#include "hub/TovikClient.h"
#include "signin/AccountManager.h"
#include "signin/LoginServerConnector.h"
#include "signin/LoginServers.h"
#include "foundation/NetworkAddress.h"

#include "drivers/ControlledProgram.h"
#include "wire/FixedKeyPair.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace tovik::test {
namespace {

// Starts the testnet program with two login servers, points this process at the folder it wrote,
// and signs an in-process client in through a LoginServerConnector. Each test calls start() first,
// because the testnet, hub and connector pointers are null until then. The tests then change TLS
// settings or switch a server over the program's control, and read the outcome from the connector,
// the account and Constants. The environment variable, TovikConfig and the key pair source belong
// to the process rather than to the fixture, so start() sets them anew for each test.
std::string resourcesFolder() { return (dataFolder() / "testnet-resources").string(); }

// A client of this process signing "ann" in through the folder the program wrote,
// which it reads before anything else reads the deployment.
class TestnetLoginServers : public ::testing::Test {
protected:
    void start(std::vector<std::string> options) {
        // Two servers, so 0 and 1 are the indexes server() and switchServer() can use.
        options.insert(options.end(), {"--login-servers", "2"});
        testnet_ = std::make_unique<test::TestnetProgram>(options);
        ASSERT_EQ(testnet_->ready().value("event", ""), "ready");
        ASSERT_EQ(testnet_->ready().value("resources", ""), resourcesFolder());
        // The last argument replaces a value inherited from the shell or left by an earlier test.
        ASSERT_EQ(setenv("TOVIK_RESOURCES", resourcesFolder().c_str(), 1), 0);
        // The password must be the one account_ hashes below, or the logon would not match.
        ASSERT_EQ(testnet_->send({{"op", "account"}, {"username", "ann"}, {"password", "secret"}}).value("ok", false),
                  true);
        TovikConfig::get()->setTls(true);
        hub_ = std::make_shared<TovikClient>("device");
        // Answers come under the key the logon sends: the hub's.
        ClientKeyPairSource::install(std::make_shared<testing::FixedKeyPair>(hub_->getRSAKeyPair()));
        connector_ = std::make_shared<LoginServerConnector>(hub_);
    }
    // Takes out the source that holds this hub's key pair, so it does not stay installed for the
    // next test.
    void TearDown() override { ClientKeyPairSource::install(nullptr); }

    std::string server(size_t index) const { return testnet_->loginServer(index); }
    // The account keeps the servers a logon named, as a stored one does.
    bool signIn(LoginServerError* error) {
        // A successful sign-in leaves a preferred server behind; clearing it makes repeated calls,
        // as in the switches test, choose anew.
        connector_->setPreferedLoginServer(nullptr);
        return connector_->signIn(account_, nullptr, error);
    }
    void switchServer(size_t index, const nlohmann::json& switches) {
        ASSERT_TRUE(testnet_->switchLoginServer(index, switches)) << switches.dump();
    }

    // Declared first and so destroyed last: the hub and connector go while the program still runs.
    std::unique_ptr<test::TestnetProgram> testnet_;
    std::shared_ptr<TovikClient> hub_;
    std::shared_ptr<LoginServerConnector> connector_;
    const std::shared_ptr<AccountEntry> account_ =
        std::make_shared<AccountEntry>("ann", StringHelper::md5hex("secret"), "", false);
};

TEST_F(TestnetLoginServers, AClientFindsTheNetworkThroughTheWrittenFolderAndLogsOnOverPinnedTls) {
    start({});
    // Read before any sign-in, so the address can only come from the folder and not from a logon's
    // answer.
    const auto defaultServer = Constants::getLoginServer();
    ASSERT_NE(defaultServer, nullptr);
    EXPECT_EQ(defaultServer->toString(true), server(0));
    LoginServerError error;
    ASSERT_TRUE(signIn(&error)) << error.domain;
    ASSERT_NE(connector_->preferedLoginServer(), nullptr);
    EXPECT_TRUE(connector_->preferedLoginServer()->tls());
    EXPECT_EQ(account_->getLoginServersList()->getJsonList(), (std::vector<std::string>{server(0), server(1)}));
    EXPECT_EQ(testnet_->finish(), 0);
}

TEST_F(TestnetLoginServers, InPlainTheCommandsGoUnderTheKeyTheFolderNames) {
    start({});
    TovikConfig::get()->setTls(false);
    // start() built the connector with TLS on in the config, so the existing connector is switched
    // as well.
    connector_->setUseTLS(false);
    LoginServerError error;
    ASSERT_TRUE(signIn(&error)) << error.domain;
    EXPECT_FALSE(connector_->preferedLoginServer()->tls());
}

TEST_F(TestnetLoginServers, ControlSwitchesChangeWhatTheClientMeets) {
    start({});
    struct Case {
        const char* what;
        nlohmann::json first, second;
        bool signsIn;
        std::string domain;
    };
    // The rows run in order on the same servers, and a switch keeps its value until a later row
    // changes it. The TLS row gives the second server only tls_refused, because the row before
    // already set its dead to false; the error row has to clear tls_refused before "busy" can be
    // met.
    const std::vector<Case> cases = {
        {"both alive: the logon names both", {{"dead", false}}, {{"dead", false}}, true, ""},
        {"both dead", {{"dead", true}}, {{"dead", true}}, false, "can't connect"},
        {"the first dead", {{"dead", true}}, {{"dead", false}}, true, ""},
        {"both refuse TLS: no plain", {{"dead", false}, {"tls_refused", true}}, {{"tls_refused", true}}, false,
         "can't connect"},
        {"an error text", {{"tls_refused", false}, {"error", "busy"}}, {{"tls_refused", false}, {"error", "busy"}},
         false, "busy"},
        {"back to normal", {{"error", ""}}, {{"error", ""}}, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        switchServer(0, c.first);
        switchServer(1, c.second);
        LoginServerError error;
        EXPECT_EQ(signIn(&error), c.signsIn) << error.domain;
        // The domain counts only for a failed sign-in; the empty ones in the succeeding rows are
        // not compared.
        if (!c.signsIn) {
            EXPECT_EQ(error.domain, c.domain);
        }
    }
}

TEST_F(TestnetLoginServers, TheWebSideGivesTheNetworksOwnLoginServerAsBackupAndPassesTheHotspotCheck) {
    start({});
    Version::setMesh(false);
    EXPECT_FALSE(hub_->isHotspot());
    ASSERT_TRUE(hub_->getBackupServerList()) << "the page verifies against the root the folder holds";
    EXPECT_TRUE(Constants::hasAlternateAddresses());
    // With the backup list taken in, the address is still the testnet's first server, not one from
    // outside.
    EXPECT_EQ(Constants::getLoginServer()->toString(true), server(0));
}

}  // namespace
}  // namespace tovik::test
