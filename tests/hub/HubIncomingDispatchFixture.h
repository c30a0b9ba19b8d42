#pragma once

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/RsaKeysImpl.h"
#include "hub/TovikClient.h"
#include "hub/requests/ScriptedConnection.h"
#include "signin/AccountManager.h"
#include "support/FixedSupernode.h"
#include "support/Recorder.h"
#include "testnet/SubscribeAnswerer.h"
#include "wire/ClientKeyPairSource.h"
#include "wire/CurrentSupernode.h"
#include "wire/FixedKeyPair.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tovik::test {

// The hub of "ann" with bob (with a key), kim (none yet) and the channel news
// listed, a fixed own pair and current supernode, and recording handlers for
// "message", "status_update" and the verified commands.
class HubIncomingDispatch : public ::testing::Test {
protected:
    using Variant = IncomingCommandTable::Variant;
    using Kind = IncomingCommandTable::VerifiedKind;
    static constexpr const char* kSupernodeName = "vozudove1";
    static inline const std::shared_ptr<TovikConnection> kNoConnection;

    // A packet from the user, signed with the pair when one is given.
    static std::shared_ptr<ProtocolParser> packetFrom(const std::string& username, const nlohmann::json& body,
                                                      const RsaKeyPairImpl* signer = nullptr) {
        return testing::parsedPacket(
            testnet::SubscribeAnswerer::signedPacket(signer, username, "cid-7", "rid-7", body.dump()));
    }

    void SetUp() override {
        AccountManager::setActiveAccount(std::make_shared<AccountEntry>("ann", "", false));
        ClientKeyPairSource::install(std::make_shared<testing::FixedKeyPair>(ownPair));
        CurrentSupernode::install(std::make_shared<test::FixedSupernode>(kSupernodeName, supernodePair->getKeyPublic()));
        bob->setPublicKey(bobPair->getKeyPublic());
        hub->getContactList()->add(bob);
        hub->getContactList()->add(kim);
        hub->getContactList()->add(news);
        news->setPublicKey(newsPair->getKeyPublic());
        for (const char* command : {"message", "status_update"}) record(command);
        for (Kind kind : {Kind::Alert, Kind::Receipt, Kind::ConversationInvite, Kind::SendLocation}) {
            hub->incomingCommandTable().addVerified(
                kind, [this, kind](TovikClient&, const IncomingCommandTable::Verified& command) {
                    verified.add({kind, command.contact, command.fromSupernode,
                                        command.author ? command.author->name() : std::string()});
                    return std::optional<std::string>(TovikProtocol::getSuccessMessage());
                });
        }
    }
    void TearDown() override {
        ClientKeyPairSource::install(nullptr);
        CurrentSupernode::install(nullptr);
    }
    void record(const std::string& command, Variant variant = Variant::Any) {
        hub->incomingCommandTable().add(
            command,
            [this, command](TovikClient&, const auto&, const auto&, const nlohmann::json& json) {
                handled.push_back(command + ":" + json.value("id", std::string()));
            },
            variant);
    }

    struct VerifiedCall {
        Kind kind;
        std::shared_ptr<Contact> contact;
        bool fromSupernode;
        std::string author;
    };

    std::shared_ptr<RsaKeyPairImpl> ownPair = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<RsaKeyPairImpl> supernodePair = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<RsaKeyPairImpl> bobPair = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<RsaKeyPairImpl> newsPair = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<TovikClient> hub = std::make_shared<TovikClient>("device-1");
    std::shared_ptr<User> bob = User::initWithName("bob");
    std::shared_ptr<User> kim = User::initWithName("kim");  // no key yet
    std::shared_ptr<Channel> news = Channel::initWithName("news", false, true);
    std::vector<std::string> handled;
    // Written on the thread that dispatches: the transport's in the cases over it.
    Recorder<VerifiedCall> verified;
};

}  // namespace tovik::test
