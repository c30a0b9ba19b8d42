/*
 * Signs an account in through a LoginServerConnector against testnet login servers and checks what
 * the servers received, which events came out and what state was left behind. SetUp resets the
 * process-wide settings, startServers brings up a cluster and points the login constants at it, a
 * test may then script a server's behaviour or answers, and signIn runs the connector. A sign-in
 * shows as two commands: "logon_init" races the servers, and "logon" follows on the one that
 * answered first. Configuration, constants and the key pair source outlive a test, so the tests
 * depend on SetUp and startServers setting them anew.
 */
#include "config/TovikConfig.h"
#include "foundation/Constants.h"
#include "foundation/PersistentStorageImpl.h"
#include "foundation/RsaKeys.h"
#include "foundation/StringHelper.h"
#include "foundation/Trigger.h"
#include "hub/events/ErrorEvent.h"
#include "wire/ClientKeyPairSource.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/NoticeEvents.h"
#include "hub/events/SessionEvents.h"
#include "kit/clock/Clock.h"
#include "signin/AccountManager.h"
#include "signin/LoginServerConnector.h"
#include "signin/LoginServers.h"
#include "testnet/LoginServer.h"
#include "foundation/NetworkAddress.h"

#include "support/Eventually.h"
#include "support/TrustPki.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace tovik {
namespace {

using test::eventually;

// Keeps events in the order they arrive. The lock is needed because a sign-in may run on another
// thread than the test that reads the events.
class EventRecorder : public EventListener {
public:
    void onEvent(const std::shared_ptr<const Event>& event) override {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }
    // Finds the first contact list event, or null when none has come; a second one would go
    // unnoticed here.
    std::shared_ptr<const ContactListEvent> contactList() const {
        std::lock_guard lock(mutex_);
        for (const auto& event : events_)
            if (auto list = std::dynamic_pointer_cast<const ContactListEvent>(event)) return list;
        return nullptr;
    }
    // Picks out the info events by type, so that other events in between do not disturb the
    // expected sequence of keys.
    std::vector<std::string> statusKeys() const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> keys;
        for (const auto& event : events_)
            if (auto info = std::dynamic_pointer_cast<const InfoEvent>(event)) keys.push_back(info->message());
        return keys;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<const Event>> events_;
};

// The packets' key pair is the hub's, as once the hub runs.
class HubKeys : public ClientKeyPairSource {
public:
    // Shares ownership of the hub and asks it again on each call, so a pair the hub replaces in
    // the middle of a sign-in is the one used from then on.
    explicit HubKeys(std::shared_ptr<TovikClient> hub) : hub_(std::move(hub)) {}
    std::shared_ptr<RsaKeyPair> getRSAKeyPair() override { return hub_->getRSAKeyPair(); }

private:
    const std::shared_ptr<TovikClient> hub_;
};

// Kept as text because the stored list is compared character by character; the 5 in "clts" is the
// value the protocol two test expects to be sent back.
const std::string kBuddyList = R"({"clts":5,"contacts":[{"name":"bob"}]})";

// Login servers of the consumer network (TLS and plain on each port, one key pair)
// and a hub's connector signing "ann" in.
class LogonTest : public ::testing::Test {
protected:
    // Tests change these settings and do not put them back: the plain test turns TLS off, the
    // protocol two test leaves version 2 and the key size test ends at 2048.
    void SetUp() override {
        ASSERT_TRUE(pki_.make());
        TovikConfig::get()->setTls(true);
        Constants::setRsaSize(1024);
        LoginServerConnector::setServerProtocolVersion(1);
        ClientKeyPairSource::install(std::make_shared<HubKeys>(hub_));
    }
    // The installed source holds this test's hub, so it is taken out before the fixture goes away.
    void TearDown() override { ClientKeyPairSource::install(nullptr); }

    // Starts count servers that know "ann" by the same password hash as account_. The first
    // becomes the default login server and the rest the list of others: with 3 servers, 0 is the
    // default and 1 and 2 are listed. The cluster has to be started before its keys and addresses
    // are read.
    void startServers(int count) {
        cluster_ = std::make_unique<testnet::LoginCluster>(count);
        ASSERT_TRUE(cluster_->start(pki_.identity("service")));
        testnet::LoginAccount account;
        account.passwordHash = StringHelper::md5hex("secret");
        account.buddyList = kBuddyList;
        cluster_->accounts()->add("ann", account);
        Constants::setLoginServerKey(cluster_->at(0).ownKey());
        Constants::setLoginServer(address(0));
        LoginServers::Addresses others;
        for (size_t i = 1; i < cluster_->size(); ++i) others.push_back(address(i));
        // Set even when it is empty, as with a single server, so that addresses from an earlier
        // cluster do not join the race.
        LoginServersConsumer::get()->setList(others);
        connector_->setDelegate(recorder_);
    }
    std::shared_ptr<NetworkAddress> address(size_t index) const {
        return std::make_shared<NetworkAddress>(cluster_->at(index).address());
    }
    testnet::LoginServer& server(size_t index) { return cluster_->at(index); }
    // Collects the JSON bodies of one command at one server, in the order of its request list. A
    // body that is not JSON throws and so fails the test.
    std::vector<nlohmann::json> commandsAt(size_t index, const std::string& name) {
        std::vector<nlohmann::json> found;
        for (const auto& request : server(index).requests())
            if (request.command == name) found.push_back(nlohmann::json::parse(request.body));
        return found;
    }
    // Blocks until the sign-in has ended, so a test that must act meanwhile runs it through
    // std::async. It reads account_ at the call, which lets a test swap the account first.
    bool signIn(LoginServerError* error = nullptr, const std::shared_ptr<Trigger>& cancel = nullptr) {
        return connector_->signIn(account_, cancel, error);
    }

    test::TrustPki pki_;
    std::unique_ptr<testnet::LoginCluster> cluster_;
    std::shared_ptr<AccountEntry> account_ =
        std::make_shared<AccountEntry>("ann", StringHelper::md5hex("secret"), "", false);
    std::shared_ptr<EventRecorder> recorder_ = std::make_shared<EventRecorder>();
    std::shared_ptr<TovikClient> hub_ = std::make_shared<TovikClient>();
    // Has to stay below hub_: members are initialised in the order of declaration, and this one is
    // built from the hub.
    std::shared_ptr<LoginServerConnector> connector_ = std::make_shared<LoginServerConnector>(hub_);
};

TEST_F(LogonTest, ALogonOverTlsBringsTheContactListAndTheServersOfTheNetwork) {
    startServers(2);
    LoginServerError error;
    ASSERT_TRUE(signIn(&error)) << error.domain;
    EXPECT_EQ(recorder_->statusKeys(), (std::vector<std::string>{"status.connecting", "status.signing_in"}));
    const auto list = recorder_->contactList();
    ASSERT_NE(list, nullptr);
    // The event carries parsed JSON while the storage keeps the text as it was sent, hence the two
    // ways to compare.
    EXPECT_EQ(list->contacts(), nlohmann::json::parse(kBuddyList));
    EXPECT_EQ(PersistentStorageImpl::getInstance()->getString(account_->getContactsFilename()), kBuddyList);

    // "logon" followed on the connection of the server that answered first.
    const size_t winner = connector_->preferedLoginServer()->port() == address(0)->port() ? 0 : 1;
    // Either server may win the race. The winner is told by its port, and 1 - winner is the other
    // one: 0 gives 1, and 1 gives 0.
    ASSERT_EQ(commandsAt(winner, "logon").size(), 1u);
    EXPECT_TRUE(commandsAt(1 - winner, "logon").empty());
    // "logon" comes after "logon_init", so the winner's last request is the one to look at.
    const auto logon = server(winner).requests().back();
    EXPECT_TRUE(logon.tls);
    // Over TLS the packet itself is not encrypted, only compressed; the plain test at the end sees
    // the reverse for encryption.
    EXPECT_FALSE(logon.encrypted);
    EXPECT_TRUE(logon.compressed);
    EXPECT_EQ(logon.username, "ann");
    const auto body = nlohmann::json::parse(logon.body);
    // With protocol version 1 the list is described by a hash, and "email" and "clts" stay out.
    // Version 2 turns this round, as the next test checks.
    EXPECT_EQ(body["listhash"], StringHelper::md5hex(""));
    EXPECT_FALSE(body.contains("email"));
    EXPECT_FALSE(body.contains("clts"));
    const auto init = commandsAt(winner, "logon_init").at(0);
    EXPECT_EQ(init["platform"], "ios");
    EXPECT_EQ(init["f"], 223);
    EXPECT_EQ(init["username"], "ann");

    // Winning has lasting effects: the winner becomes the default login server and moves to the
    // front of the account's own list. If server 1 wins, the list reads 1, 0.
    EXPECT_EQ(Constants::getLoginServer()->port(), address(winner)->port());
    EXPECT_EQ(account_->getLoginServersList()->getJsonList(),
              (std::vector<std::string>{server(winner).hostAndPort(), server(1 - winner).hostAndPort()}));
    // The connector must not hold on to its socket once the sign-in is over.
    EXPECT_EQ(connector_->socket(), nullptr);
}

TEST_F(LogonTest, ProtocolTwoSendsTheListsTimeStampAndTheCachedListIsKeptWhenCurrent) {
    startServers(1);
    // Stored before the sign-in because the "clts" sent in "logon" is taken from this cached list.
    PersistentStorageImpl::getInstance()->put(account_->getContactsFilename(), kBuddyList);
    testnet::LoginServer::Behaviour behaviour;
    // The server announces version 2 in its answer, which lifts the connector from the version 1
    // of SetUp before "logon" is built.
    behaviour.v = 2;
    server(0).setBehaviour(behaviour);
    ASSERT_TRUE(signIn());
    const auto body = commandsAt(0, "logon").at(0);
    EXPECT_EQ(body["clts"], 5);
    EXPECT_EQ(body["email"], true);
    EXPECT_FALSE(body.contains("listhash"));
    EXPECT_EQ(LoginServerConnector::getServerProtocolVersion(), 2);
    // The listener must get a contact list even when the cached one is still current.
    EXPECT_EQ(recorder_->contactList()->contacts(), nlohmann::json::parse(kBuddyList));
}

TEST_F(LogonTest, TheKeySizeIsNeverBelow1024Bits) {
    struct Case {
        std::optional<int64_t> rsa;
        int64_t size;
        // Whether the hub makes a new pair between the two commands, seen by comparing the public
        // keys they carry.
        bool newPair;
    };
    // No size leaves 1024 in place, 512 is raised to 1024, and 2048 is taken as it is. Only the
    // last differs from the size in use, so only it calls for a new pair.
    for (const Case& c : std::vector<Case>{{std::nullopt, 1024, false}, {512, 1024, false}, {2048, 2048, true}}) {
        SCOPED_TRACE(c.size);
        // Ends the servers of the previous case first; startServers alone would build the new
        // cluster while the old one still stood.
        cluster_.reset();
        startServers(1);
        Constants::setRsaSize(1024);
        // hub_ lives through all the cases, so without this a case would start with the pair left
        // by the one before.
        hub_->resetRSAKeyPair();
        testnet::LoginServer::Behaviour behaviour;
        behaviour.rsa = c.rsa;
        server(0).setBehaviour(behaviour);
        ASSERT_TRUE(signIn());
        EXPECT_EQ(Constants::getRsaSize(), c.size);
        const auto init = commandsAt(0, "logon_init").at(0);
        const auto logon = commandsAt(0, "logon").at(0);
        EXPECT_EQ(init["public_key"] != logon["public_key"], c.newPair);
        // Whether or not the pair was replaced, "logon" must carry the key the hub holds
        // afterwards.
        EXPECT_EQ(logon["public_key"], *hub_->getRSAKeyPair()->getKeyPublic()->serialize());
    }
}

TEST_F(LogonTest, RefusalsBecomeErrorsWithTheirCodes) {
    // The command whose answer is scripted, that answer, and the error that signIn must report for
    // it.
    struct Case {
        const char* command;
        nlohmann::json answer;
        std::string domain;
        int code;
        nlohmann::json info;
    };
    // The domain is the server's own error text, and the code follows from it: a text that is not
    // known gives 6. "invalid username" gives 1 on its own but 64 when "users" comes along. That
    // list loses names that differ only in case, the first spelling staying: "Ann1", "bob", "ann1"
    // becomes "Ann1", "bob".
    const std::vector<Case> cases = {
        {"logon_init", {{"error", "invalid password"}, {"strerror", "wrong"}}, "invalid password", 2,
         {{"strerror", "wrong"}}},
        {"logon_init", {{"error", "busy"}}, "busy", 16, nlohmann::json::object()},
        {"logon_init", {{"error", "suspended"}}, "suspended", 21, nlohmann::json::object()},
        {"logon_init", {{"error", "no such thing"}}, "no such thing", 6, nlohmann::json::object()},
        {"logon", {{"error", "banned"}}, "banned", 39, nlohmann::json::object()},
        {"logon", {{"error", "invalid username"}, {"strerror", "who?"}}, "invalid username", 1,
         {{"strerror", "who?"}}},
        {"logon", {{"error", "invalid username"}, {"users", {"Ann1", "bob", "ann1"}}}, "invalid username", 64,
         {{"users", {"Ann1", "bob"}}}},
        {"logon", "", "Empty response from server", 6, nlohmann::json::object()},
    };
    startServers(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.domain + " " + c.command);
        server(0).setAnswer(c.command, c.answer);
        // Fresh for each case, so that userInfo left from one refusal cannot pass for that of the
        // next.
        LoginServerError error;
        EXPECT_FALSE(signIn(&error));
        EXPECT_EQ(error.domain, c.domain);
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.userInfo, c.info);
        // Withdraws the scripted answer. A refusal left on "logon_init" would end the later cases
        // before they reach "logon".
        server(0).setAnswer(c.command, nullptr);
        EXPECT_EQ(connector_->socket(), nullptr);
    }
}

TEST_F(LogonTest, AnEnterpriseAccountNotFoundByTheRaceAsksOnceMoreWithItsName) {
    startServers(1);
    account_ = std::make_shared<AccountEntry>("ann", StringHelper::md5hex("secret"), "acme", true);
    // The refusal stays in place for both attempts, so the second one fails as well and its error
    // is what the caller gets.
    server(0).setAnswer("logon_init", {{"error", "invalid username"}});
    LoginServerError error;
    EXPECT_FALSE(signIn(&error));
    EXPECT_EQ(error.code, CLIENT_ERROR_INVALID_USERNAME);
    std::vector<std::string> named;
    // Reads the username of the request itself, not the one in its JSON body, where a "logon_init"
    // can name the user even in the race.
    for (const auto& request : server(0).requests())
        if (request.command == "logon_init") named.push_back(request.username);
    EXPECT_EQ(named, (std::vector<std::string>{"", "ann"}));
}

TEST_F(LogonTest, MembersOfTheWrongTypeReadAsAbsent) {
    startServers(1);
    // Valid JSON with members of unexpected types: text where a flag or number belongs, and a
    // number for the cookie.
    server(0).setAnswer("logon_init", {{"tls", "yes"}, {"rsa", "big"}, {"v", "two"}, {"logon_cookie", 5}});
    LoginServerError error;
    EXPECT_FALSE(signIn(&error));
    // Without a cookie the proof fails; nothing threw on the way.
    EXPECT_EQ(error.domain, "invalid password");
    EXPECT_FALSE(connector_->getServerTlsSupport());
    EXPECT_EQ(Constants::getRsaSize(), 1024);
    // Puts the normal answer back, since the second half needs a sign-in that gets as far as
    // "logon".
    server(0).setAnswer("logon_init", nullptr);
    server(0).setAnswer("logon", {{"buddy_list", 7}, {"lks", false}, {"servers", "none"}, {"timestamp", "now"}});
    ASSERT_TRUE(signIn(&error)) << error.domain;
    // The false sent as "lks" must read as no message at all, not as some text made from it.
    EXPECT_EQ(connector_->localKillSwitchMessage(), "");
}

TEST_F(LogonTest, TheRaceTakesTheFirstAnsweringServerWhenTheDefaultOneIsDead) {
    startServers(3);
    server(0).stop();
    testnet::LoginServer::Behaviour slow;
    // Server 0 is stopped and server 1 answers after 0.3 seconds, which leaves server 2 as the
    // first to answer.
    slow.delaySeconds = 0.3;
    server(1).setBehaviour(slow);
    ASSERT_TRUE(signIn());
    EXPECT_EQ(connector_->preferedLoginServer()->port(), address(2)->port());
    EXPECT_EQ(commandsAt(2, "logon").size(), 1u);
    // Server 1 may have received "logon_init", since it took part in the race, but a loser must
    // not be sent "logon".
    EXPECT_TRUE(commandsAt(1, "logon").empty());
}

TEST_F(LogonTest, AServerWhoseHandshakeFailsTakesNoPartInPlain) {
    startServers(2);
    server(0).setRefuseTls(true);
    ASSERT_TRUE(signIn());
    EXPECT_EQ(connector_->preferedLoginServer()->port(), address(1)->port());
    EXPECT_TRUE(connector_->preferedLoginServer()->tls());
    // The servers take plain connections on the same port, so an empty request list shows that the
    // connector did not fall back to plain after the failed handshake.
    EXPECT_TRUE(server(0).requests().empty());
    for (const auto& request : server(1).requests()) EXPECT_TRUE(request.tls) << request.command;
}

TEST_F(LogonTest, ARaceOfDeadServersEndsAtOnceAndOneOfSilentOnesAfterTwentySeconds) {
    startServers(2);
    // Stopped after startServers has published their addresses, so the connector has two addresses
    // to try and nobody behind them.
    server(0).stop();
    server(1).stop();
    LoginServerError error;
    EXPECT_FALSE(signIn(&error));
    EXPECT_EQ(error.domain, "can't connect");

    // From here time moves only through advance, which lets the wait for silent servers pass
    // without really waiting. The first half needs no clock, as dead servers end the race by
    // themselves.
    kit::Clock::useManualTime();
    cluster_.reset();
    startServers(2);
    testnet::LoginServer::Behaviour silent;
    silent.silent = true;
    server(0).setBehaviour(silent);
    server(1).setBehaviour(silent);
    // signIn blocks until the race is over, so it runs on its own thread while this one moves the
    // clock. The error lives inside the lambda and its domain comes back through the future.
    auto signingIn = std::async(std::launch::async, [&] {
        LoginServerError failure;
        signIn(&failure);
        return failure.domain;
    });
    // A silent server still records the request. Waiting for both makes sure the race is under way
    // before the clock moves.
    ASSERT_TRUE(eventually([&] { return !commandsAt(0, "logon_init").empty() && !commandsAt(1, "logon_init").empty(); }));
    kit::Clock::advance(9);
    // After nine seconds on the manual clock the sign-in must still be waiting; the 20 ms are real
    // time that gives it the chance to end. Then the clock goes on a second at a time until it
    // does.
    EXPECT_EQ(signingIn.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    while (signingIn.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) kit::Clock::advance(1);
    EXPECT_EQ(signingIn.get(), "can't connect");
}

TEST_F(LogonTest, AFiredTriggerEndsTheRaceAtOnce) {
    Tovik::getClient()->start();
    ASSERT_TRUE(eventually([] { return Tovik::getClient()->running(); }));
    startServers(2);
    testnet::LoginServer::Behaviour silent;
    silent.silent = true;
    server(0).setBehaviour(silent);
    server(1).setBehaviour(silent);
    // Shared, because the sign-in on the other thread holds it while this thread fires it.
    auto trigger = std::make_shared<Trigger>();
    auto signingIn = std::async(std::launch::async, [&] {
        LoginServerError failure;
        signIn(&failure, trigger);
        return failure.domain;
    });
    ASSERT_TRUE(eventually([&] { return !commandsAt(0, "logon_init").empty() && !commandsAt(1, "logon_init").empty(); }));
    trigger->setState();
    // A cancelled race reports the same domain as one in which no server could be reached.
    EXPECT_EQ(signingIn.get(), "can't connect");
}

TEST_F(LogonTest, InPlainTheRaceTravelsUnderTheServersKeyAndItsAnswerUnderTheUsers) {
    // Must come before the sign-in; SetUp turns TLS on again for the next test.
    TovikConfig::get()->setTls(false);
    startServers(1);
    // "logon" then goes under the built-in key of the answer's key size, which this
    // server cannot open: only the race is looked at here.
    signIn();
    const auto requests = server(0).requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].command, "logon_init");
    EXPECT_FALSE(requests[0].tls);
    // Without TLS the packet has to be encrypted itself, and the race carries no username on the
    // request.
    EXPECT_TRUE(requests[0].encrypted);
    EXPECT_EQ(requests[0].username, "");
    // The result of signIn is dropped above, so the status keys tell how far it got.
    EXPECT_EQ(recorder_->statusKeys(), (std::vector<std::string>{"status.connecting", "status.signing_in"}));
}

}  // namespace
}  // namespace tovik
