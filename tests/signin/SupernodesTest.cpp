// The supernode stage against the test network's supernode: the nearest list and
// its port lists, the kick, the subscribe with the pipe handover, the status
// through the pipe, cancel and sign-out.
#include "signin/Supernodes.h"

#include "config/Customization.h"
#include "foundation/AesKey.h"
#include "foundation/Constants.h"
#include "foundation/RsaKeysImpl.h"
#include "foundation/Trigger.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "foundation/Version.h"
#include "wire/ClientKeyPairSource.h"
#include "hub/Command.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"
#include "signin/AccountManager.h"
#include "signin/LoginServerConnector.h"
#include "signin/SignInError.h"
#include "hub/events/SessionEvents.h"
#include "testnet/LoginServer.h"
#include "testnet/SubscribeAnswerer.h"
#include "testnet/Supernode.h"
#include "testnet/SupernodeCommands.h"
#include "foundation/NetworkAddress.h"
#include "transport/Server.h"

#include "wire/FixedKeyPair.h"
#include "support/Eventually.h"
#include "support/TrustPki.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace tovik {
namespace {

using Addresses = Supernodes::Addresses;

std::shared_ptr<NetworkAddress> at(const std::string& text) { return std::make_shared<NetworkAddress>(text); }

std::shared_ptr<Addresses> queueOf(const std::vector<std::string>& texts) {
    auto queue = std::make_shared<Addresses>();
    for (const auto& text : texts) queue->add(at(text));
    return queue;
}

std::vector<std::string> textsOf(const std::shared_ptr<Addresses>& queue) {
    std::vector<std::string> texts;
    if (queue)
        for (const auto& address : queue->queue()) texts.push_back(address->toString(true));
    return texts;
}

std::string tcp(int port) { return "TCP 127.0.0.1:" + std::to_string(port); }
std::string shortTcp(int port) { return "127.0.0.1:" + std::to_string(port); }

// A port on which nothing listens.
int refusingPort() {
    testnet::Supernode closed;
    EXPECT_TRUE(closed.start());
    const int port = closed.tcpPort();
    closed.stop();
    return port;
}

class SupernodesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClientKeyPairSource::install(std::make_shared<testing::FixedKeyPair>(std::make_shared<RsaKeyPairImpl>(1024)));
        hub_->setUsername("alice");
        stage_->reset();
    }
    void TearDown() override { ClientKeyPairSource::install(nullptr); }

    // The hub the cancel trigger runs its blocks for.
    std::shared_ptr<TovikClient> hub_ = Tovik::getClient();
    std::shared_ptr<Supernodes> stage_ = std::make_shared<Supernodes>(hub_, hub_->getQualityOfService());
};

TEST_F(SupernodesTest, EachNearestSupernodeIsTriedOnItsOwnPortThenTheEditionsPorts) {
    EXPECT_EQ(stage_->defaultTcpPorts(), (std::vector<int64_t>{443, 28225, 80}));
    EXPECT_EQ(stage_->defaultUdpPort(), 28225);
    struct Case {
        const char* nearest;
        std::vector<std::string> tried;
    };
    const std::vector<Case> cases = {
        {"TCP 192.0.2.1:443", {"192.0.2.1:443", "192.0.2.1:28225", "192.0.2.1:80"}},
        {"TCP 192.0.2.1:80", {"192.0.2.1:80", "192.0.2.1:443", "192.0.2.1:28225"}},
        {"UDP 192.0.2.1", {"192.0.2.1:443", "192.0.2.1:28225", "192.0.2.1:80"}},
        {"TCP 192.0.2.1:5000", {"192.0.2.1:5000"}},
    };
    for (const auto& c : cases) {
        const auto tried = stage_->getAllSupernodeAddresses(at(c.nearest));
        EXPECT_EQ(textsOf(tried), c.tried) << c.nearest;
        for (const auto& address : tried->queue()) EXPECT_TRUE(address->tcp()) << c.nearest;
    }
    EXPECT_EQ(stage_->getAllSupernodeAddresses(std::make_shared<NetworkAddress>()), nullptr);
}

TEST_F(SupernodesTest, TheNearestListIsKeptInOrderAndAnEmptyOneReadsAsNil) {
    EXPECT_EQ(stage_->getNearestSupernodes(), nullptr);
    EXPECT_EQ(stage_->getNearest(), nullptr);
    stage_->setNearestSupernodes(queueOf({"TCP 192.0.2.1:443", "TCP 192.0.2.2:443", "TCP 192.0.2.1:443"}));
    EXPECT_EQ(stage_->getNearest()->toString(true), "192.0.2.1:443");
    stage_->removeNearest(at("TCP 192.0.2.1:443"));
    EXPECT_EQ(textsOf(stage_->getNearestSupernodes()), std::vector<std::string>{"192.0.2.2:443"});
    stage_->removeNearest(nullptr);
    stage_->reset();
    EXPECT_EQ(stage_->getNearestSupernodes(), nullptr);
}

TEST_F(SupernodesTest, WithoutNearestSupernodesTheStageFailsAtOnceWithCodeNine) {
    SignInError error;
    EXPECT_FALSE(stage_->signIn(true, "alice", true, nullptr, &error));
    EXPECT_EQ(error.domain, "can't find nearest supernodes");
    EXPECT_EQ(error.code, 9);
    EXPECT_TRUE(stage_->useTls());
    // Without a current supernode nothing is current, and nothing is sent.
    const auto location = stage_->currentLocation();
    ASSERT_NE(location, nullptr);
    EXPECT_TRUE(location->host().empty());
    EXPECT_EQ(location->port(), 0);
    EXPECT_EQ(stage_->currentUsername(), "");
    EXPECT_EQ(stage_->currentPublicKey(), nullptr);
    std::atomic<int> blocks{0};
    stage_->updateStatus(1, "", nullptr, [&] { ++blocks; }, [&] { ++blocks; });
    stage_->signOut();
    EXPECT_EQ(blocks, 0);
}

// A supernode of the test network that answers the subscribe on two TCP ports (and
// over TLS when asked), with the login server that hands out its key, and the
// transport to take the pipe.
class SupernodeStageTest : public SupernodesTest {
protected:
    void SetUp() override {
        SupernodesTest::SetUp();
        testnet::SupernodeOptions options;
        options.moreTcpPorts = {0};
        if (withTls()) {
            ASSERT_TRUE(pki_.make());
            const auto identity = pki_.identity("service");
            options.tlsPort = 0;
            options.certificateChainFile = identity.certificateChainFile;
            options.privateKeyFile = identity.privateKeyFile;
        }
        supernode_ = std::make_unique<testnet::Supernode>(options);
        ASSERT_TRUE(supernode_->start());
        answerer_ = std::make_unique<testnet::SubscribeAnswerer>(*supernode_);
        commands_ = std::make_unique<testnet::SupernodeCommands>(*supernode_);
        ASSERT_TRUE(login_.start());
        login_.setUserKey(answerer_->username(), answerer_->publicKeyText());
        Constants::setLoginServer(at(login_.address()));
        Server::get()->startWithUsername("alice", hub_, nullptr, 0, false, "cookie", false, false);
        hub_->makeClientQueue();
        ports_ = supernode_->tcpPorts();
    }
    void TearDown() override {
        Server::get()->stop();
        commands_.reset();
        answerer_.reset();
        if (supernode_) supernode_->stop();
        SupernodesTest::TearDown();
    }
    virtual bool withTls() const { return false; }

    // The edition's ports in this deployment: one that refuses, then the supernode's.
    void useRefusingThenSupernodePorts() { stage_->setDefaultTcpPorts({refusingPort(), ports_[0], ports_[1]}); }

    test::TrustPki pki_;
    testnet::LoginServer login_;
    std::unique_ptr<testnet::Supernode> supernode_;
    std::unique_ptr<testnet::SubscribeAnswerer> answerer_;
    std::unique_ptr<testnet::SupernodeCommands> commands_;
    std::vector<int> ports_;
};

class SupernodeTlsStageTest : public SupernodeStageTest {
protected:
    bool withTls() const override { return true; }
};

TEST_F(SupernodeTlsStageTest, AfterAStageOverTlsTheCurrentLocationCarriesTlsAndTheRealm) {
    const std::string dialled = tcp(supernode_->tlsPort());
    stage_->setNearestSupernodes(queueOf({dialled}));
    SignInError error;
    ASSERT_TRUE(stage_->signIn(false, "alice", true, nullptr, &error)) << error.domain;
    const auto location = stage_->currentLocation();
    EXPECT_TRUE(location->tls());
    EXPECT_EQ(location->tlsRealm(), TovikClient::getCustomization()->tlsRealm());
    EXPECT_EQ(location->tlsRealm(), pki_.serviceName());
    EXPECT_FALSE(stage_->supernodeLocation()->tls());
    EXPECT_EQ(stage_->supernodeLocation()->toString(true), shortTcp(supernode_->tlsPort()));
}

TEST_F(SupernodeStageTest, TheStageSubscribesPastARefusingPortAndHandsThePipeToTheTransport) {
    useRefusingThenSupernodePorts();
    stage_->setNearestSupernodes(queueOf({"TCP 127.0.0.1"}));
    SignInError error;
    ASSERT_TRUE(stage_->signIn(false, "alice", false, nullptr, &error)) << error.domain;

    EXPECT_EQ(answerer_->subscribes().size(), 1u);
    EXPECT_EQ(stage_->currentUsername(), "vozudove1");
    ASSERT_NE(stage_->currentPublicKey(), nullptr);
    EXPECT_EQ(stage_->currentPublicKey()->serialize(), answerer_->publicKeyText());
    EXPECT_TRUE(stage_->isSelectiveStatusSubscribeSupported());
    EXPECT_EQ(stage_->supernodeLocation()->toString(true), shortTcp(ports_[0]));
    EXPECT_EQ(textsOf(hub_->getPublicLocations()), std::vector<std::string>{"198.51.100.7:40000"});
    ASSERT_NE(hub_->getMediaKey(), nullptr);
    EXPECT_NE(Server::get()->socketTcpPipe(), nullptr);

    // The status goes through the pipe; its success block runs.
    std::promise<bool> outcome;
    stage_->updateStatus(2, "at lunch", nullptr, [&] { outcome.set_value(true); }, [&] { outcome.set_value(false); });
    auto done = outcome.get_future();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(done.get());
    const auto status = commands_->status();
    ASSERT_TRUE(status.is_object());
    EXPECT_EQ(status.value("status_message", ""), "at lunch");
    const auto viaPipe = supernode_->requests().back();
    EXPECT_TRUE(viaPipe.viaPipe);

    stage_->signOut();
    EXPECT_EQ(commands_->commandsNamed("unsubscribe").size(), 1u);
    EXPECT_EQ(stage_->currentUsername(), "vozudove1");
}

TEST_F(SupernodeStageTest, ARefusedStatusRunsTheErrorBlock) {
    stage_->setNearestSupernodes(queueOf({tcp(ports_[1])}));
    ASSERT_TRUE(stage_->signIn(false, "alice", false, nullptr, nullptr));
    commands_->failRequest(1, "invalid");
    std::promise<bool> outcome;
    stage_->updateStatus(1, "", nullptr, [&] { outcome.set_value(true); }, [&] { outcome.set_value(false); });
    auto done = outcome.get_future();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(done.get());
}

TEST_F(SupernodeStageTest, ASupernodeThatFailsOnEveryAddressLeavesTheListForTheNext) {
    const int refusing = refusingPort();
    stage_->setDefaultTcpPorts({ports_[0]});
    stage_->setNearestSupernodes(queueOf({tcp(refusing), tcp(ports_[0])}));
    ASSERT_TRUE(stage_->signIn(false, "alice", false, nullptr, nullptr));
    EXPECT_EQ(textsOf(stage_->getNearestSupernodes()), std::vector<std::string>{shortTcp(ports_[0])});

    stage_->setNearestSupernodes(queueOf({tcp(refusing)}));
    SignInError error;
    EXPECT_FALSE(stage_->signIn(false, "alice", false, nullptr, &error));
    EXPECT_EQ(error.domain, "can't connect to a supernode");
    EXPECT_EQ(error.code, 10);
    EXPECT_EQ(stage_->getNearestSupernodes(), nullptr);
}

TEST_F(SupernodeStageTest, OnlyOtherLocationsRankedAboveTenThatAreNotTheClientsOwnAreKicked) {
    hub_->setPublicLocations({at("UDP 198.51.100.7:40000 40")});
    struct Case {
        const char* name;
        std::vector<std::string> found;
        std::vector<std::string> kicked;
    };
    const std::vector<Case> cases = {
        {"no other sign-in", {}, {}},
        {"only local and unrated", {"UDP 10.0.0.5:5000 10", "UDP 10.0.0.6:5000 0"}, {}},
        {"only the client's own", {"UDP 198.51.100.7:40000 40"}, {}},
        {"others kept in order",
         {"UDP 10.0.0.5:5000 10", "UDP 203.0.113.9:6000 40", "UDP 198.51.100.7:40000 40", "UDP 203.0.113.8:6000 20"},
         {"UDP 203.0.113.9:6000 40", "UDP 203.0.113.8:6000 20"}},
    };
    for (const auto& c : cases) {
        commands_->setLocations("alice", c.found);
        const size_t kicksBefore = commands_->redirects().size();
        stage_->setNearestSupernodes(queueOf({tcp(ports_[0])}));
        ASSERT_TRUE(stage_->signIn(true, "alice", false, nullptr, nullptr)) << c.name;
        const auto kicks = commands_->redirects();
        if (c.kicked.empty()) {
            EXPECT_EQ(kicks.size(), kicksBefore) << c.name;
        } else {
            ASSERT_EQ(kicks.size(), kicksBefore + 1) << c.name;
            EXPECT_EQ(kicks.back(), c.kicked) << c.name;
        }
    }
    EXPECT_EQ(commands_->commandsNamed("find_node").size(), cases.size());
}

TEST_F(SupernodeStageTest, ACancelDuringASubscribeEndsTheStageAndKeepsTheSupernode) {
    supernode_->setAnswerDelay(3);  // on the manual clock: the subscribe waits
    kit::Clock::useManualTime(1e9);
    stage_->setNearestSupernodes(queueOf({tcp(ports_[0])}));
    auto cancel = std::make_shared<Trigger>();
    std::thread canceller([&] {
        EXPECT_TRUE(test::eventually([&] { return !answerer_->subscribes().empty(); }));
        cancel->setState();
    });
    SignInError error;
    EXPECT_FALSE(stage_->signIn(false, "alice", false, cancel, &error));
    canceller.join();
    EXPECT_EQ(error.code, 10);
    EXPECT_EQ(textsOf(stage_->getNearestSupernodes()), std::vector<std::string>{shortTcp(ports_[0])});
    EXPECT_EQ(stage_->currentUsername(), "");
}

TEST_F(SupernodeStageTest, TheHubsStatusWorkerSendsOnlyWhileSignedInAndARefusalAsksForTheFastReconnect) {
    hub_->start();
    ASSERT_TRUE(test::eventually([&] { return hub_->supernodes() != nullptr; }));
    const auto stage = hub_->supernodes();
    stage->setNearestSupernodes(queueOf({tcp(ports_[0])}));
    ASSERT_TRUE(stage->signIn(false, "alice", false, nullptr, nullptr));
    const auto worker = [&] { ASSERT_TRUE(hub_->getClientRunloop()->performAndWait([&] { hub_->doUpdateStatus(); })); };

    hub_->setSignedIn(false);
    worker();
    commands_->failRequest(1, "invalid");
    hub_->setSignedIn(true);
    kit::log::Capture capture;
    worker();
    // The refusal sets the flag and then asks for the reconnect, which logs: the wait
    // is for the second.
    ASSERT_TRUE(test::eventually([&] { return capture.contains("[QC] onReconnectRequired"); }));
    EXPECT_TRUE(hub_->forceUpdateStatus());
    EXPECT_EQ(commands_->commandsNamed("status_update").size(), 1u);
}

TEST_F(SupernodeStageTest, ARefetchedListSubscribesContactByContactOnlyWhenBothSidesCan) {
    hub_->start();
    ASSERT_TRUE(test::eventually([&] { return hub_->supernodes() != nullptr; }));
    const auto stage = hub_->supernodes();
    stage->setNearestSupernodes(queueOf({tcp(ports_[0])}));
    ASSERT_TRUE(stage->signIn(false, "alice", false, nullptr, nullptr));
    ASSERT_TRUE(stage->isSelectiveStatusSubscribeSupported());
    const auto list = [](const std::vector<std::string>& names) {
        nlohmann::json contacts = nlohmann::json::array();
        for (const auto& name : names) contacts.push_back({{"name", name}});
        return nlohmann::json{{"contact_list", contacts}};
    };
    const auto receive = [&](std::shared_ptr<const Event> event) {
        ASSERT_TRUE(hub_->getClientRunloop()->performAndWait([&] { hub_->onLoginServerEvent(event); }));
    };
    struct Case {
        int64_t protocolVersion;
        bool forAll;
    };
    for (const Case& c : {Case{1, false}, Case{2, true}}) {
        LoginServerConnector::setServerProtocolVersion(c.protocolVersion);
        receive(ContactListEvent::initWithContacts(list({"bob"}), nullptr, nullptr, nullptr, nullptr, 0, false));
        const size_t before = commands_->commandsNamed("subscribe").size();
        receive(ContactListEvent::initWithContacts(list({"bob", "kim"}), true));
        ASSERT_TRUE(supernode_->waitUntil([&] { return commands_->commandsNamed("subscribe").size() > before; }));
        const auto subscribe = commands_->commandsNamed("subscribe").back();
        EXPECT_EQ(subscribe.contains("keep_existing"), !c.forAll) << c.protocolVersion;
        EXPECT_EQ(commands_->users().count("kim"), 1u) << c.protocolVersion;
        receive(ContactListEvent::initWithContacts(list({}), nullptr, nullptr, nullptr, nullptr, 0, false));
    }
    LoginServerConnector::setServerProtocolVersion(1);
}

TEST_F(SupernodeStageTest, ARefetchTheHubAsksForIsLoadedSubscribedAndKeepsTheActiveChannelInItsGroupForm) {
    hub_->start();
    ASSERT_TRUE(test::eventually([&] { return hub_->getLoginServerConnector() != nullptr; }));
    const auto stage = hub_->supernodes();
    stage->setNearestSupernodes(queueOf({tcp(ports_[0])}));
    ASSERT_TRUE(stage->signIn(false, "alice", false, nullptr, nullptr));
    Version::setMesh(true);
    const auto account = std::make_shared<AccountEntry>("alice", "acme", true);
    const auto connector = hub_->getLoginServerConnector();
    connector->setUseTLS(false);
    connector->setAccount(account);
    connector->setContactsFileName(account->getContactsFilename());
    connector->setPreferedLoginServer(at(login_.address()));
    const auto key = std::make_shared<RsaKeyPublicImpl>();
    ASSERT_TRUE(key->deserialize(login_.ownKey()));
    connector->setServerPublicKey(key);
    // The list names "ops" only as a tag, which the enterprise edition makes a group channel.
    login_.setAnswer("get_buddy_list", {{"contact_list", {{{"name", "bob"}, {"tags", {"ops"}}}}}});
    const auto ops = Channel::initWithName("ops", false, true);
    hub_->getContactList()->add(ops);
    hub_->setActiveContact(ops);

    hub_->queueCommand(std::make_shared<Command>(InternalCommandId::REGET_CONTACTS));
    ASSERT_TRUE(test::eventually([&] { return hub_->contactsSynchronized(); }));
    EXPECT_NE(hub_->getContactList()->getUser("bob"), nullptr);
    const auto active = hub_->activeContact();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->cType(), ContactTypeGroupChannel);
    EXPECT_EQ(active->name(), "ops");
    ASSERT_TRUE(supernode_->waitUntil([&] { return commands_->users().count("bob") == 1; }));
    Version::setMesh(false);
}

}  // namespace
}  // namespace tovik
