// Outgoing receipts to a peer of the test network: the body, each outcome of a
// single receipt, the batch of 51, "inbox full" from a standby contact, and the
// alternate location of a retry.
#include "hub/requests/PeerNetwork.h"

#include "contacts/ContactList.h"
#include "foundation/TimeHelper.h"
#include "history/History.h"
#include "history/HistoryItemAlert.h"
#include "history/HistoryItemAudioIn.h"
#include "history/HistoryItemKind.h"
#include "RetryList.h"
#include "hub/Tovik.h"
#include "requests/ContextSx.h"
#include "voice/NetworkMessageStatus.h"

#include <algorithm>
#include <set>

namespace tovik {
namespace {

using nlohmann::json;
using Behaviour = testnet::ContactPeer::Behaviour;

class ReceiptSending : public testing::PeerNetworkTest {
protected:
    void SetUp() override {
        PeerNetworkTest::SetUp();
        client_->makeClientQueue();
        client_->setHistory(store_);
        client_->setSignedIn(true);
    }
    void TearDown() override {
        client_->setHistory(nullptr);
        PeerNetworkTest::TearDown();
    }
    // bob, listed, at a peer answering the body.
    std::shared_ptr<User> listedBob(const json& reply, int features = 0x2) {
        peer_ = add<testnet::ContactPeer>("bob");
        peer_->setReplyBody(reply);
        auto bob = userAt({peer_});
        bob->setFeatureFlags(features);
        client_->getContactList()->add(bob);
        // Entries find their contact through the accessor's hub.
        Tovik::getClient()->getContactList()->add(bob);
        return bob;
    }
    // An incoming alert of bob's with the server id, filed in the store.
    std::shared_ptr<HistoryItem> alertFrom(const std::shared_ptr<User>& bob, const std::string& serverId) {
        auto entry = store_->addAlertIn(std::string("hi"), bob, TimeHelper::getServerSystemTime(), serverId,
                                        std::nullopt, 0, nullptr, 0);
        EXPECT_TRUE(entry && entry->itemId());
        store_->items().add(entry);
        return entry;
    }
    bool becomes(const std::shared_ptr<HistoryItem>& entry, int32_t status) const {
        return test::eventually([&] { return entry->getStatus() == status; });
    }

    std::shared_ptr<History> store_ = std::make_shared<History>();
    std::shared_ptr<testnet::ContactPeer> peer_;
};

TEST_F(ReceiptSending, AReceiptCarriesItsSixMembersAndASuccessMakesTheEntryDelivered) {
    const auto bob = listedBob({{"status", "success"}});
    auto entry = std::make_shared<HistoryItemAudioInNew>(History::generateId(), std::string("sid-7"));
    entry->setContact(bob, nullptr);
    const double before = TimeHelper::getServerSystemTime();
    client_->notifyAudioIn(bob, entry);
    ASSERT_TRUE(peer_->waitForRequests(1, 10));
    const auto request = peer_->requests().front();
    ASSERT_TRUE(request.body) << "enciphered for bob's key";
    EXPECT_TRUE(request.enciphered);
    EXPECT_TRUE(request.signedBySender);
    const auto& body = *request.body;
    EXPECT_EQ(body.size(), 6u) << body.dump();
    EXPECT_EQ(body["command"], "receipt");
    EXPECT_EQ(body["for"], "audio");
    EXPECT_EQ(body["to"], "bob");
    EXPECT_EQ(body["id"], "sid-7");
    EXPECT_EQ(body["status"], "received");
    EXPECT_NEAR(body["ts"].get<double>(), before, 1.0);
    EXPECT_TRUE(becomes(entry, DeliveryStatus::Delivered));
    EXPECT_FALSE(NetworkMessageStatus::getStatus(bob, HistoryItemKindBlock, 1, "sid-7", before))
        << "a kind without a name has no body";
}

// Every receipt that does not get through is renotified: refused, unreadable,
// without a key or without a usable location alike.
TEST_F(ReceiptSending, AReceiptThatDoesNotGetThroughIsNotifiedAgain) {
    struct Case {
        const char* what;
        std::function<void(testnet::ContactPeer&, User&)> arrange;
        bool reachesPeer;
    };
    const std::vector<Case> cases = {
        {"refused", [](testnet::ContactPeer& peer, User&) { peer.setReplyBody({{"error", "busy"}}); }, true},
        {"no JSON reply", [](testnet::ContactPeer& peer, User&) { peer.setBehaviour(Behaviour::NonJson); }, true},
        {"no key", [](testnet::ContactPeer&, User& bob) { bob.setPublicKey(nullptr); }, false},
        {"no usable location",
         [](testnet::ContactPeer&, User& bob) { bob.setLocations(std::make_shared<Contact::AddressQueue>()); }, false},
    };
    const auto bob = listedBob(json::object());
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        peer_->setBehaviour(Behaviour::Reply);
        peer_->setReplyBody(json::object());
        bob->setPublicKey(peer_->publicKey());
        bob->setLocations(locationsOf({peer_}, 10));
        c.arrange(*peer_, *bob);
        const size_t heard = peer_->requests().size();
        const auto entry = alertFrom(bob, "sid-" + std::to_string(i));
        client_->performNotifyReceived(bob, entry, HistoryItemKindAlert, "", "", false);
        // The store marks the entry before bob's list takes it, on the client's queue.
        EXPECT_TRUE(test::eventually([&] { return test::awaitingRetry(*store_, entry); }));
        EXPECT_TRUE(test::eventually([&] { return bob->isRetryHistoryItem(entry); })) << "and waits for bob too";
        EXPECT_EQ(entry->getStatus(), DeliveryStatus::None);
        EXPECT_EQ(peer_->requests().size() > heard, c.reachesPeer);
    }
}

// While online an incoming alert or location is receipted at once, also
// without a history to file it in.
TEST_F(ReceiptSending, AnIncomingAlertAndLocationSendTheirReceiptDirectly) {
    listedBob(json::object());
    const auto bob = std::dynamic_pointer_cast<User>(client_->getContactList()->getUser("bob"));
    ASSERT_NE(bob, nullptr);
    client_->setHistory(nullptr);
    client_->processAlert({{"message", "hi"}, {"uid", "A1"}}, bob, false, nullptr);
    client_->processSendLocation({{"latitude", 48.2}, {"longitude", 16.3}, {"uid", "L1"}}, bob, nullptr, false);
    ASSERT_TRUE(peer_->waitForRequests(2, 10));
    std::set<std::pair<std::string, std::string>> receipts;
    for (const auto& request : peer_->requests()) {
        ASSERT_TRUE(request.body);
        EXPECT_EQ((*request.body)["command"], "receipt");
        receipts.insert({(*request.body)["for"].get<std::string>(), (*request.body)["id"].get<std::string>()});
    }
    EXPECT_EQ(receipts, (std::set<std::pair<std::string, std::string>>{{"alert", "A1"}, {"location", "L1"}}));
}

TEST_F(ReceiptSending, AnEntryWithoutItsIdsFailsAndOneToAContactWithoutLocationsWaitsForIt) {
    const auto bob = listedBob(json::object());
    const auto unnamed = alertFrom(bob, "");
    client_->performNotifyReceived(bob, unnamed, HistoryItemKindAlert, "", "", false);
    EXPECT_EQ(unnamed->getStatus(), DeliveryStatus::Failed);

    bob->setLocations(nullptr);
    const auto entry = alertFrom(bob, "sid-1");
    client_->performNotifyReceived(bob, entry, HistoryItemKindAlert, "", "", false);
    EXPECT_TRUE(bob->isRetryHistoryItem(entry));
    EXPECT_EQ(entry->getStatus(), DeliveryStatus::None);
    EXPECT_TRUE(peer_->requests().empty());
}

TEST_F(ReceiptSending, ABatchTakesTheHandedEntryAndFiftyMoreDueReceipts) {
    const auto bob = listedBob(json::object());
    const auto handed = alertFrom(bob, "sid-first");
    std::vector<std::shared_ptr<HistoryItem>> due;
    for (int i = 0; i < 60; ++i) {
        due.push_back(alertFrom(bob, "sid-" + std::to_string(i)));
        store_->retryFailedItem(due.back(), 0);
    }
    client_->runOnClientQueue([&] { client_->performBatchNotifyReceived(handed); });
    ASSERT_TRUE(peer_->waitForRequests(51, 10));
    EXPECT_TRUE(becomes(handed, DeliveryStatus::Delivered));
    EXPECT_TRUE(test::eventually([&] {
        return std::count_if(due.begin(), due.end(),
                             [](const auto& entry) { return entry->getStatus() == DeliveryStatus::Delivered; }) == 50;
    }));
    EXPECT_EQ(peer_->requests().size(), 51u);
    EXPECT_EQ(std::count_if(due.begin(), due.end(),
                            [](const auto& entry) { return entry->getStatus() == DeliveryStatus::None; }),
              10)
        << "the rest wait for the next batch";
}

// One receipt that cannot go out ends only itself: the others of the batch still
// go and report.
TEST_F(ReceiptSending, AFailedReceiptOfABatchLeavesTheOthersToGoOn) {
    const auto bob = listedBob(json::object());
    bob->setPublicKey(nullptr);
    const auto carlPeer = add<testnet::ContactPeer>("carl");
    auto carl = User::initWithName("carl");
    carl->setStatus(ContactStatusOnline);
    carl->setPublicKey(carlPeer->publicKey());
    carl->setLocations(locationsOf({carlPeer}, 10));
    client_->getContactList()->add(carl);
    Tovik::getClient()->getContactList()->add(carl);
    const auto handed = alertFrom(bob, "sid-bob");
    std::vector<std::shared_ptr<HistoryItem>> carls;
    for (int i = 0; i < 3; ++i) {
        carls.push_back(alertFrom(carl, "sid-carl-" + std::to_string(i)));
        store_->retryFailedItem(carls.back(), 0);
    }
    client_->runOnClientQueue([&] { client_->performBatchNotifyReceived(handed); });
    for (const auto& entry : carls) EXPECT_TRUE(becomes(entry, DeliveryStatus::Delivered));
    EXPECT_TRUE(test::eventually([&] { return bob->isRetryHistoryItem(handed); })) << "bob's is notified again";
}

TEST_F(ReceiptSending, ABatchMarksVoiceToAnOnlineContactWithoutOfflineVoiceDeliveredUnsent) {
    const auto bob = listedBob(json::object(), 0);
    auto entry = std::make_shared<HistoryItemAudioInNew>(History::generateId(), std::string("sid-v"));
    entry->setContact(bob, nullptr);
    client_->runOnClientQueue([&] { client_->performBatchNotifyReceived(entry); });
    EXPECT_TRUE(becomes(entry, DeliveryStatus::Delivered));
    EXPECT_TRUE(peer_->requests().empty());
}

TEST_F(ReceiptSending, InboxFullFromAStandbyContactClosesItsInboxAndLaterBatchesLeaveItsReceiptsWaiting) {
    const auto bob = listedBob({{"error", "inbox full"}});
    bob->setStatus(ContactStatusStandby);
    const auto first = alertFrom(bob, "sid-1");
    client_->runOnClientQueue([&] { client_->performBatchNotifyReceived(first); });
    ASSERT_TRUE(peer_->waitForRequests(1, 10));
    ASSERT_TRUE(test::eventually([&] { return !bob->isDefaultInboxEnabled(); }));
    EXPECT_TRUE(test::eventually([&] { return bob->isRetryHistoryItem(first); }));
    EXPECT_FALSE(test::awaitingRetry(*store_, first)) << "not notified again while the inbox is full";

    const auto second = alertFrom(bob, "sid-2");
    client_->runOnClientQueue([&] { client_->performBatchNotifyReceived(second); });
    EXPECT_TRUE(test::eventually([&] { return bob->isRetryHistoryItem(second); }));
    EXPECT_EQ(peer_->requests().size(), 1u);
}

TEST_F(ReceiptSending, ARetryToAContactWithAnAlternateLocationGoesThereAloneOverTcpForItsSupernode) {
    const auto bob = listedBob(json::object());
    bob->setAltLocation(std::make_shared<NetworkAddress>("UDP 127.0.0.1:7000 10"));
    const auto entry = alertFrom(bob, "sid-1");
    for (const bool retrying : {true, false}) {
        NetworkMessageStatus request(client_, NetworkMessageStatus::kBatch);
        ASSERT_TRUE(request.add(entry, bob, HistoryItemKindAlert, ReceiptStatusReceived, "sid-1", 1, retrying));
        const auto context = std::dynamic_pointer_cast<ContextSx>(request.contexts()->getAtIndex(0));
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->encodeForSuperNode(), retrying);
        if (retrying) {
            EXPECT_EQ(context->address(), bob->getAltLocation());
            EXPECT_TRUE(context->address()->tcp());
            EXPECT_EQ(context->addresses(), nullptr);
        } else {
            EXPECT_EQ(context->address()->port(), peer_->port());
        }
    }
}

}  // namespace
}  // namespace tovik
