#pragma once

// The loopback network the sign-in benchmarks run against: a login server, a
// supernode answering the subscribe, the status and the presence commands, and the
// hub with the stored account "ann". Made once per process and kept to its end.
#include "config/TovikConfig.h"
#include "contacts/ContactList.h"
#include "foundation/Constants.h"
#include "foundation/StringHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/bundle/Bundle.h"
#include "kit/net/Reachability.h"
#include "kit/runloop/Thread.h"
#include "signin/AccountManager.h"
#include "signin/LoginServerConnector.h"
#include "signin/LoginServers.h"
#include "testnet/LoginServer.h"
#include "testnet/ResourcesFolder.h"
#include "testnet/SubscribeAnswerer.h"
#include "testnet/Supernode.h"
#include "testnet/SupernodeCommands.h"
#include "foundation/NetworkAddress.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace tovik::bench {

inline const std::string kList = R"({"clts":5,"contact_list":[{"name":"bob"},{"name":"echo"}]})";

struct Network {
    testnet::LoginCluster cluster{1};
    testnet::Supernode supernode;
    std::unique_ptr<testnet::SubscribeAnswerer> answerer;
    std::unique_ptr<testnet::SupernodeCommands> commands;
    std::shared_ptr<TovikClient> hub;

    Network() {
        cluster.start();
        useDeploymentOfThisNetwork();
        kit::net::Reachability::setStatusForTesting(kit::net::Reachability::Status::WiFi);
        TovikConfig::get()->setTls(false);
        supernode.start();
        answerer = std::make_unique<testnet::SubscribeAnswerer>(supernode);
        commands = std::make_unique<testnet::SupernodeCommands>(supernode);
        testnet::LoginAccount account;
        account.passwordHash = StringHelper::md5hex("secret");
        account.buddyList = kList;
        cluster.accounts()->add("ann", account);
        auto& login = cluster.at(0);
        login.setUserKey(answerer->username(), answerer->publicKeyText());
        login.setLogonExtras({{"supernodes", {"127.0.0.1:" + std::to_string(supernode.tcpPort())}}});
        Constants::setLoginServerKey(login.ownKey());
        Constants::setLoginServer(std::make_shared<NetworkAddress>(login.address()));
        LoginServersConsumer::get()->setList({});
        const auto entry = std::make_shared<AccountEntry>("ann", StringHelper::md5hex("secret"), "", false);
        AccountManager::addAccount(entry);
        AccountManager::setActiveAccount(entry);
        hub = Tovik::getClient();
    }

    // A data folder of its own and a deployment naming the login server, before
    // anything reads the deployment (once per process).
    void useDeploymentOfThisNetwork() {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "tovik-signin-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        std::ifstream shipped(kit::Bundle::resourcesFolder() / "deployment.json");
        auto deployment = nlohmann::json::parse(shipped, nullptr, false);
        if (!deployment.is_object()) return;
        testnet::NetworkDeployment network;
        network.loginServerHost = "127.0.0.1";
        network.loginServerPort = std::stoi(cluster.at(0).hostAndPort().substr(std::strlen("127.0.0.1:")));
        network.loginServerKey = cluster.at(0).ownKey();
        testnet::ResourcesFolder::apply(network, deployment);
        std::ofstream(fs::path(pattern) / "deployment.json") << deployment.dump();
        setenv("TOVIK_HOME", pattern.c_str(), 1);
        setenv("TOVIK_RESOURCES", pattern.c_str(), 1);
    }
    // Waits for everything queued on the command thread before this call.
    void drain() const {
        if (const auto thread = hub->getClientThread()) thread->performAndWait([] {});
    }
    bool signIn() const {
        hub->signIn();
        for (int i = 0; i < 100000 && !hub->signedIn(); ++i) std::this_thread::sleep_for(std::chrono::microseconds(100));
        return hub->signedIn();
    }
    void signOut() const {
        hub->softSignOut(false);
        drain();
    }
};

inline Network& network() {
    static auto* made = new Network();  // lives for the process
    return *made;
}

}  // namespace tovik::bench
