/*
 * Brings up a hub that is signed in without a real sign-in: the test login server starts first,
 * the global server settings are pointed at it, and then the hub starts and its connector is aimed
 * at the same server. The order in SetUp matters, because making the customization overwrites the
 * server key in the middle of it. Tests work through hub_, list_ and login_, and use
 * onCommandThread for work that belongs to the hub's own thread. Key, address and key pair source
 * are static settings shared with other tests in the process.
 */
#pragma once

#include "config/TovikConfig.h"
#include "contacts/ContactList.h"
#include "foundation/Constants.h"
#include "foundation/PersistentStorageImpl.h"
#include "foundation/RsaKeysImpl.h"
#include "wire/ClientKeyPairSource.h"
#include "wire/FixedKeyPair.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/runloop/RunLoop.h"
#include "signin/AccountManager.h"
#include "signin/LoginServerConnector.h"
#include "signin/LoginServers.h"
#include "support/Eventually.h"
#include "support/StoredAccount.h"
#include "testnet/LoginServer.h"
#include "foundation/NetworkAddress.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tovik::test {

// A hub of the signed-in account "ann" on the manual clock whose login-server
// connector talks to a plain login server of the test network.
class SignedInHubTest : public ::testing::Test {
protected:
    void SetUp() override {
        TovikConfig::get()->setTls(false);
        account_ = activateStoredAccount(std::make_shared<AccountEntry>("ann", "", false));
        accounts_->add("ann", testnet::LoginAccount{});
        ASSERT_TRUE(login_.start());
        Constants::setLoginServerKey(login_.ownKey());
        Constants::setLoginServer(std::make_shared<NetworkAddress>(login_.address()));
        LoginServersConsumer::get()->setList({std::make_shared<NetworkAddress>(login_.address())});
        hub_ = makeHub();
        hub_->start();
        // The connector appears some time after start() returns; the lines below dereference it.
        ASSERT_TRUE(eventually([&] { return hub_->getLoginServerConnector() != nullptr; }));
        // A small fixed pair: making the account's own would take long.
        ClientKeyPairSource::install(std::make_shared<testing::FixedKeyPair>(ownPair_));
        const auto connector = hub_->getLoginServerConnector();
        // Making the account's customization puts the built-in server key back.
        TovikClient::getCustomization();
        // Set a second time because the customization was made on purpose just above: its reset of
        // the key then falls before this line and not in the middle of a test.
        Constants::setLoginServerKey(login_.ownKey());
        connector->clearServerPublicKey();
        connector->setUseTLS(false);
        connector->setAccount(account_);
        connector->setContactsFileName(account_->getContactsFilename());
        hub_->setSignedIn(true);
        list_ = hub_->getContactList();
    }
    void TearDown() override {
        LoginServerConnector::setServerProtocolVersion(1);
        ClientKeyPairSource::install(nullptr);
    }

    // Called from SetUp, when the object is fully built, so an override in a derived fixture takes
    // effect; PushedUpdatesTest returns the shared client this way.
    virtual std::shared_ptr<TovikClient> makeHub() { return std::make_shared<TovikClient>(); }

    std::string storedList() const {
        return PersistentStorageImpl::getInstance()->getString(account_->getContactsFilename());
    }
    // Runs the block on the command thread and waits for it.
    void onCommandThread(const std::function<void()>& block) {
        std::atomic<bool> done{false};
        hub_->getClientRunloop()->perform([&] {
            block();
            // Set after the block, so once the test thread reads true, what the block wrote is
            // visible to it as well.
            done = true;
        });
        ASSERT_TRUE(eventually([&] { return done.load(); }));
    }

    const std::shared_ptr<RsaKeyPairImpl> ownPair_ = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<testnet::LoginAccounts> accounts_ = std::make_shared<testnet::LoginAccounts>();
    // Declared after accounts_, since members are initialised in order of declaration and the
    // server takes that pointer.
    testnet::LoginServer login_{accounts_};
    std::shared_ptr<AccountEntry> account_;
    std::shared_ptr<TovikClient> hub_;
    std::shared_ptr<ContactList> list_;
};

}  // namespace tovik::test
