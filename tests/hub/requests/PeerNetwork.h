#pragma once

#include "contacts/Channel.h"
#include "wire/ContactSignerLookup.h"
#include "contacts/User.h"
#include "foundation/RsaKeysImpl.h"
#include "foundation/Text.h"
#include "wire/ClientKeyPairSource.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "requests/NetworkDialogue.h"
#include "support/Eventually.h"
#include "support/ProcessIdle.h"
#include "testnet/ChannelLocation.h"
#include "testnet/ContactPeer.h"
#include "testnet/Supernode.h"
#include "foundation/NetworkAddress.h"
#include "transport/QAsyncSocket.h"
#include "transport/Server.h"
#include "transport/ServerEventsDelegate.h"

#include "wire/FixedKeyPair.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tovik::testing {

// Channels and users the packet parser may take as signers, by name ignoring case.
class NamedSigners : public ContactSignerLookup {
public:
    void add(const std::string& name, int contactType, std::shared_ptr<RsaKeyPublic> key) {
        signers_[{text::foldCase(name), contactType}] = std::move(key);
    }
    std::optional<Signer> getContact(const std::string& name, int contactType) const override {
        const auto found = signers_.find({text::foldCase(name), contactType});
        if (found == signers_.end()) return std::nullopt;
        return Signer{name, found->second};
    }
    std::optional<Signer> getTrendingChannel(const std::string&) const override { return std::nullopt; }

private:
    std::map<std::pair<std::string, int>, std::shared_ptr<RsaKeyPublic>> signers_;
};

// The client's transport started on the manual clock with its pipe to a supernode
// of the test network; other parties are peers and channel locations on the
// loopback, reached over UDP and, for ranks above 10, through the pipe's routing.
class PeerNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Clock::useManualTime(1e9);
        ASSERT_TRUE(supernode_.start());
        Server::get()->startWithUsername("alice", events_, nullptr, 0, false, "cookie", false, false);
        pipe_ = QAsyncSocket::create(Server::get());
        ASSERT_TRUE(pipe_->connectTo(NetworkAddress("TCP 127.0.0.1:" + std::to_string(supernode_.tcpPort())), 5));
        Server::get()->setSocketTcpPipe(pipe_);
        ClientKeyPairSource::install(std::make_shared<FixedKeyPair>(clientKeys_));
        ContactSignerLookup::install(signers_);
        client_->setUsername("alice");
        client_->setReplyToAddress(std::make_shared<NetworkAddress>("UDP 198.51.100.4:5000 40"));
    }
    void TearDown() override {
        Server::get()->stop();
        for (const auto& peer : peers_) peer->stop();
        supernode_.stop();
        ClientKeyPairSource::install(nullptr);
        ContactSignerLookup::install(nullptr);
    }

    template <class Peer, class... Args>
    std::shared_ptr<Peer> add(Args&&... args) {
        auto peer = std::make_shared<Peer>(std::forward<Args>(args)...);
        EXPECT_TRUE(peer->start());
        peers_.push_back(peer);
        supernode_.setRequestAnswerer(testnet::ContactPeer::routing(peers_));
        return peer;
    }
    std::shared_ptr<testnet::ContactPeer> peer(testnet::ContactPeer::Behaviour behaviour) {
        auto peer = add<testnet::ContactPeer>("bob");
        peer->setBehaviour(behaviour);
        return peer;
    }

    // The locations of the peers, each of the given rank, in order.
    static std::shared_ptr<Contact::AddressQueue> locationsOf(
        const std::vector<std::shared_ptr<testnet::ContactPeer>>& peers, int rank) {
        auto locations = std::make_shared<Contact::AddressQueue>();
        for (const auto& peer : peers) locations->add(std::make_shared<NetworkAddress>(peer->location(rank)));
        return locations;
    }
    std::shared_ptr<User> userAt(const std::vector<std::shared_ptr<testnet::ContactPeer>>& peers, int rank = 10) {
        auto user = User::initWithName("bob");
        user->setStatus(ContactStatusOnline);
        user->setPublicKey(peers.empty() ? nullptr : peers.front()->publicKey());
        user->setLocations(locationsOf(peers, rank));
        return user;
    }

    using Completion = std::shared_ptr<std::atomic<bool>>;
    // Runs the request on its own thread; the flag turns true in its completion.
    static Completion start(const std::shared_ptr<NetworkDialogue>& request) {
        auto completed = std::make_shared<std::atomic<bool>>(false);
        request->runAsync([completed] { *completed = true; });
        return completed;
    }
    static bool completes(const Completion& completed) {
        return test::eventually([&] { return completed->load(); });
    }
    // Moves the manual clock half a second at a time, each step once every other
    // thread is idle: the request and the transport have taken their turns, also
    // after the last step.
    static void advance(double seconds) {
        for (double moved = 0; moved < seconds; moved += 0.5) {
            test::untilOtherThreadsIdle();
            kit::Clock::advance(0.5);
        }
        test::untilOtherThreadsIdle();
    }
    static bool runToCompletion(const std::shared_ptr<NetworkDialogue>& request) {
        return completes(start(request));
    }

    testnet::Supernode supernode_;
    std::shared_ptr<ServerEventsDelegate> events_ = std::make_shared<ServerEventsDelegate>();
    std::shared_ptr<QAsyncSocket> pipe_;
    std::shared_ptr<RsaKeyPairImpl> clientKeys_ = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<NamedSigners> signers_ = std::make_shared<NamedSigners>();
    std::shared_ptr<TovikClient> client_ = std::make_shared<TovikClient>();
    std::vector<std::shared_ptr<testnet::ContactPeer>> peers_;
};

}  // namespace tovik::testing
