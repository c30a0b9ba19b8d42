#pragma once

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/Constants.h"
#include "foundation/CryptoImpl.h"
#include "foundation/RsaKeysImpl.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/requests/ScriptedConnection.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "support/Eventually.h"
#include "support/FixedSupernode.h"
#include "support/StoredAccount.h"
#include "testnet/SubscribeAnswerer.h"
#include "voice/MessageInContext.h"
#include "voice/MessageManager.h"
#include "wire/ClientKeyPairSource.h"
#include "wire/CurrentSupernode.h"
#include "wire/FixedKeyPair.h"
#include "wire/ProtocolParser.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tovik::test {

// A packet from a sender, the reply it gets (null: none) and the line it logs.
struct DispatchCase {
    const char* name;
    std::string username;
    nlohmann::json body;
    const RsaKeyPairImpl* signer;
    nlohmann::json reply;
    const char* log;
};

// The accessor's hub signed in as "ann" with users bob (with a key), kim (none yet),
// lee and the channels news and old (disconnected) in its list.
class IncomingVoiceCommandsTest : public ::testing::Test {
protected:
    static constexpr const char* kSupernodeName = "vozudove1";
    static inline const nlohmann::json kSuccess = {{"status", "success"}};
    static nlohmann::json error(const char* text) { return {{"error", text}}; }

    void SetUp() override {
        kit::Clock::useManualTime(1e9);
        Constants::setRsaSize(1024);  // the account's own pair, made on first use
        test::activateStoredAccount(std::make_shared<AccountEntry>("ann", "", false));
        hub_->setUsername("ann");
        // The command thread installs its own supernode stage and key pair as it
        // starts: the test's come after.
        hub_->start();
        ASSERT_TRUE(test::eventually([&] { return hub_->supernodes() != nullptr; }));
        ClientKeyPairSource::install(std::make_shared<testing::FixedKeyPair>(ownPair_));
        CurrentSupernode::install(std::make_shared<test::FixedSupernode>(kSupernodeName, supernodePair_->getKeyPublic()));
        bob_->setPublicKey(bobPair_->getKeyPublic());
        lee_->setPublicKey(leePair_->getKeyPublic());
        old_->setPublicKey(oldPair_->getKeyPublic());
        for (const auto& contact : {std::static_pointer_cast<Contact>(bob_), std::static_pointer_cast<Contact>(kim_),
                                    std::static_pointer_cast<Contact>(lee_), std::static_pointer_cast<Contact>(news_),
                                    std::static_pointer_cast<Contact>(old_)}) {
            contact->setStatus(ContactStatusOnline);
            hub_->getContactList()->add(contact);
        }
        old_ = hub_->getContactList()->getChannel("old");
        old_->setStatus(ContactStatusOffline);
        old_->setIsEnabled(false);
        hub_->setSignedIn(true);
    }
    void TearDown() override {
        hub_->getMessageManager()->setOutContext(nullptr);
        if (const auto current = hub_->getMessageManager()->getActiveMessageIn()) current->close();
        ClientKeyPairSource::install(nullptr);
        CurrentSupernode::install(nullptr);
    }

    static nlohmann::json message(nlohmann::json id) {
        return {{"command", "message"},
                {"message_id", std::move(id)},
                {"codec", "opus"},
                {"codec_header", CryptoImpl::instance()->encodeBase64({0x80, 0x3E, 3, 20})},
                {"duration", 60}};
    }
    static nlohmann::json with(nlohmann::json body, const nlohmann::json& changes) {
        for (const auto& [key, value] : changes.items()) {
            if (value.is_null()) body.erase(key);
            else body[key] = value;
        }
        return body;
    }
    // Each case's packet dispatched in turn: its reply, and its log line where it names one.
    void expectAnswers(const std::vector<DispatchCase>& cases) {
        for (const auto& c : cases) {
            kit::log::Capture capture;
            EXPECT_EQ(dispatch(c.username, c.body, c.signer), c.reply) << c.name;
            if (c.log) {
                EXPECT_TRUE(capture.contains(c.log)) << c.name;
            }
        }
    }
    // Dispatches the packet as it arrived on a connection; the reply's body, or
    // null when nothing was sent.
    nlohmann::json dispatch(const std::string& username, const nlohmann::json& body, const RsaKeyPairImpl* signer) {
        connection_ = std::make_shared<testing::ScriptedConnection>();
        hub_->onIncomingConnection(connection_, testing::parsedPacket(testnet::SubscribeAnswerer::signedPacket(
                                                    signer, username, "cid-7", "rid-7", body.dump())));
        return replyOf(*connection_);
    }
    nlohmann::json replyOf(const testing::ScriptedConnection& connection) const {
        const auto sent = connection.sent();
        if (sent.empty()) return nullptr;
        const auto reply = testing::parsedPacket(sent.back());
        EXPECT_TRUE(reply->verifySignature(ownPair_->getKeyPublic()));
        return *reply->getJson();
    }
    // Every block queued on the engine so far has run.
    void drain() {
        for (int round = 0; round < 3; ++round) hub_->getMessageManager()->onMessageInEnd(bob_, -1, true, 0, nullptr);
    }

    const std::shared_ptr<TovikClient>& hub_ = Tovik::getClient();
    std::shared_ptr<RsaKeyPairImpl> ownPair_ = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<RsaKeyPairImpl> supernodePair_ = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<RsaKeyPairImpl> bobPair_ = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<RsaKeyPairImpl> leePair_ = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<RsaKeyPairImpl> oldPair_ = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<User> bob_ = User::initWithName("bob");
    std::shared_ptr<User> kim_ = User::initWithName("kim");
    std::shared_ptr<User> lee_ = User::initWithName("lee");
    std::shared_ptr<Channel> news_ = Channel::initWithName("news", false, true);
    std::shared_ptr<Channel> old_ = Channel::initWithName("old", false, true);
    std::shared_ptr<testing::ScriptedConnection> connection_;
};

}  // namespace tovik::test
