/*
 * Exercises the login server connector command by command: which fields and envelope flags a
 * request has, what an answer becomes, and how a failure is reported. A test sets the answer in a
 * local server, calls the connector, and then looks at the returned value, the last request and
 * the recorded error events. The server must run before its key and address are given to the
 * client, and requests that are signed need the installed key pair. The second fixture adds
 * accounts to the server, so that answers follow from stored data and commands can change it.
 */
#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/Constants.h"
#include "foundation/PersistentStorageImpl.h"
#include "foundation/RsaKeysImpl.h"
#include "foundation/StringHelper.h"
#include "foundation/TimeHelper.h"
#include "wire/ClientKeyPairSource.h"
#include "hub/TovikClient.h"
#include "hub/events/ErrorEvent.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "signin/AccountManager.h"
#include "signin/LoginServerConnector.h"
#include "signin/LoginServers.h"
#include "testnet/LoginServer.h"
#include "foundation/NetworkAddress.h"

#include "wire/FixedKeyPair.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace tovik {
namespace {

// Gives a bool the JSON type that the table's calls return, so yes/no results compare like the
// others.
nlohmann::json flag(bool value) { return value; }

// Keeps error events and drops the others. Both lists are filled under one lock, so the same index
// means the same event in each.
class ErrorRecorder : public EventListener {
public:
    void onEvent(const std::shared_ptr<const Event>& event) override {
        std::lock_guard lock(mutex_);
        if (const auto error = std::dynamic_pointer_cast<const ErrorEvent>(event)) {
            codes_.emplace_back(error->errorCode(), error->errorMessage());
            events_.push_back(error);
        }
    }
    // Returns a copy made under the lock, so the caller can go through it while further events
    // arrive.
    std::vector<std::shared_ptr<const ErrorEvent>> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    // Both lists are emptied together to keep their indexes in step.
    void clear() {
        std::lock_guard lock(mutex_);
        codes_.clear();
        events_.clear();
    }
    std::vector<std::pair<int, std::string>> codes() const {
        std::lock_guard lock(mutex_);
        return codes_;
    }

private:
    // Mutable because the const getters lock it too.
    mutable std::mutex mutex_;
    std::vector<std::pair<int, std::string>> codes_;
    std::vector<std::shared_ptr<const ErrorEvent>> events_;
};

// A signed-in connector's commands to a plain login server holding the consumer
// network's key, so that the envelope's flags all show.
class LoginServerCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test server speaks plain TCP, so TLS is turned off in the configuration here and on
        // the connector below.
        TovikConfig::get()->setTls(false);
        ASSERT_TRUE(server_.start());
        // Signed commands are not sent without a key pair. The source is process-wide, so
        // TearDown() removes it again.
        ClientKeyPairSource::install(std::make_shared<testing::FixedKeyPair>(std::make_shared<RsaKeyPairImpl>(1024)));
        // The client must hold this server's own key, or the server could not read the encrypted
        // requests.
        Constants::setLoginServerKey(server_.ownKey());
        Constants::setLoginServer(std::make_shared<NetworkAddress>(server_.address()));
        LoginServersConsumer::get()->setList({std::make_shared<NetworkAddress>(server_.address())});
        connector_->setUseTLS(false);
        connector_->setAccount(account_);
        connector_->setContactsFileName(account_->getContactsFilename());
        // Errors that the connector raises as events go to the recorder; other failures show only
        // in return values or in an error argument.
        connector_->setDelegate(errors_);
    }
    void TearDown() override { ClientKeyPairSource::install(nullptr); }

    // Needs at least one request, because back() on an empty list is undefined. Tests check the
    // count first where a command may not have been sent.
    testnet::LoginServer::KeyRequest lastRequest() const { return server_.requests().back(); }

    testnet::LoginServer server_;
    std::shared_ptr<AccountEntry> account_ = std::make_shared<AccountEntry>("ann", "", false);
    std::shared_ptr<ErrorRecorder> errors_ = std::make_shared<ErrorRecorder>();
    // Declared before the connector, whose initializer uses it.
    std::shared_ptr<TovikClient> hub_ = std::make_shared<TovikClient>();
    std::shared_ptr<LoginServerConnector> connector_ = std::make_shared<LoginServerConnector>(hub_);
};

TEST_F(LoginServerCommandsTest, EachCommandSendsItsFieldsWithItsFlagsAndReadsItsAnswer) {
    struct Case {
        std::string wire;
        std::function<nlohmann::json(LoginServerConnector&)> call;
        nlohmann::json answer;
        nlohmann::json fields;  // sent besides "command" (the volatile ones left out)
        // The three flags do not follow from one another: "update_info" is signed and compressed
        // but not encrypted, while "remove_account" is signed and encrypted but not compressed.
        bool isSigned, isEncrypted, isCompressed;
        nlohmann::json result;
    };
    // Some rows show a conversion. In "get_user_info" a null email and a missing phone both come
    // back as empty texts. A name search sends one string, while an address search sends a list
    // and gets back the names and addresses as parallel lists. Channel type 2 is sent as
    // "protected" and 0 as "open", and a channel password is sent as its MD5 in hex.
    const std::vector<Case> cases = {
        {"set_buddy_list", [&](LoginServerConnector& c) { return flag(c.saveContacts(R"({"clts":3})")); }, {{"status", "success"}},
         {{"buddy_list", R"({"clts":3})"}}, true, true, true, true},
        {"get_user_info", [&](LoginServerConnector& c) { return c.getUserInfo(); }, {{"username", "ann"}, {"email", nullptr}},
         nlohmann::json::object(), true, true, true, {{"username", "ann"}, {"email", ""}, {"phone", ""}}},
        {"remove_account", [&](LoginServerConnector& c) { return flag(c.removeAccount()); }, nlohmann::json::object(),
         {{"did", hub_->getDeviceId()}}, true, true, false, true},
        {"update_info", [&](LoginServerConnector& c) { return flag(c.updateUserInfo("a@b.c", "", "pw")); }, nlohmann::json::object(),
         {{"email", "a@b.c"}, {"phone", ""}}, true, false, true, true},
        {"find_username", [&](LoginServerConnector& c) { return nlohmann::json(c.getUsersByName("bo").size()); },
         {{"username", {"bob", "bo"}}}, {{"username", "bo"}}, false, true, false, 2},
        {"find_username", [&](LoginServerConnector& c) { return c.findUsers({{"emailaddresses", {"x@y.z"}}}); },
         {{"username", {"xy"}}, {"email", {"x@y.z"}}}, {{"email", {"x@y.z"}}}, false, true, true,
         {{"userslist", {"xy"}}, {"emailaddresses", {"x@y.z"}}}},
        {"channel_subscribe", [&](LoginServerConnector& c) { return flag(c.subscribeChannel("news")); }, nlohmann::json::object(),
         {{"name", "news"}}, true, true, false, true},
        {"channel_create", [&](LoginServerConnector& c) { return flag(c.createChannel("news", "d", "pw", 2)); },
         nlohmann::json::object(),
         {{"name", "news"}, {"channel_description", "d"}, {"type", "protected"}, {"v", 1},
          {"passhash", StringHelper::md5hex("pw")}},
         true, true, true, true},
        {"channel_update", [&](LoginServerConnector& c) { return flag(c.updateChannel("news", "d", false, "", 0, true)); },
         nlohmann::json::object(), {{"name", "news"}, {"type", "open"}, {"passhash", ""}}, true, true, true, true},
        {"get_channel_info",
         [&](LoginServerConnector& c) {
             // getChannelInfo() writes into the channel it is given, so the fields are read back
             // afterwards and packed into one array with the return value: {true, "d", 12, "bo",
             // 5}.
             const auto channel = Channel::initWithName(std::string("news"));
             const bool found = c.getChannelInfo(channel);
             return nlohmann::json({found, channel->channelDescription().value_or(""), channel->totalCount(),
                                    channel->owner().value_or(""),
                                    channel->readChannelOptions()});
         },
         {{"channel_description", "d"}, {"subscribers", 12}, {"owner", "bo"}, {"channel_options", 5}},
         {{"name", "news"}}, true, true, true, {true, "d", 12, "bo", 5}},
        {"get_blocked_ex",
         [&](LoginServerConnector& c) { return c.getBlockedEx("news", 0, 0, false, "", nullptr).value_or(nullptr); },
         {{"blocked", nlohmann::json::array()}}, {{"name", "news"}}, true, true, true,
         {{"blocked", nlohmann::json::array()}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wire);
        // Set before the call, because the command sends its request and reads the answer before
        // it returns.
        server_.setAnswer(c.wire, c.answer);
        EXPECT_EQ(c.call(*connector_), c.result);
        const auto request = lastRequest();
        EXPECT_EQ(request.command, c.wire);
        const auto body = nlohmann::json::parse(request.body);
        // Only the listed fields are compared; others in the body are ignored. A listed field that
        // is missing reads as null here and so fails.
        for (const auto& [key, value] : c.fields.items()) EXPECT_EQ(body[key], value) << key;
        EXPECT_EQ(request.signedHeader, c.isSigned);
        EXPECT_EQ(request.encrypted, c.isEncrypted);
        EXPECT_EQ(request.compressed, c.isCompressed);
        EXPECT_EQ(request.username, "ann");
        // The connection is given up after every command, whatever the answer.
        EXPECT_EQ(connector_->socket(), nullptr);
    }
    // Checked once after the loop: none of the successful commands may have raised an error event.
    EXPECT_TRUE(errors_->codes().empty());
}

TEST_F(LoginServerCommandsTest, RefusalsSilenceAndNoServerGiveTheirFailureValues) {
    // Known refusals have a code of their own: "invalid channel" does, whereas "denied" below gets
    // the general invalid response code. The server's text is kept as the message in both cases.
    server_.setAnswer("channel_subscribe", {{"error", "invalid channel"}});
    EXPECT_FALSE(connector_->subscribeChannel("gone"));
    server_.setAnswer("setpass", {{"error", "denied"}});
    EXPECT_FALSE(connector_->changePassword("new", "old"));
    // A silent server does not count as a yes: the password would change unseen.
    server_.setAnswer("setpass", nullptr);
    testnet::LoginServer::Behaviour silent;
    // The server now answers with bytes that form no packet, so the client never gets a yes or a
    // no.
    silent.garbage = true;
    server_.setBehaviour(silent);
    EXPECT_FALSE(connector_->changePassword("new", "old"));
    server_.stop();
    EXPECT_TRUE(connector_->getUserInfo().empty());
    // Four failed calls give four events in call order. The last two have no text, since no
    // readable word came from the server.
    EXPECT_EQ(errors_->codes(), (std::vector<std::pair<int, std::string>>{
                                    {CLIENT_ERROR_INVALID_CHANNEL, "invalid channel"},
                                    {CLIENT_ERROR_LOGIN_SERVER_INVALID_RESPONSE, "denied"},
                                    {CLIENT_ERROR_LOGIN_SERVER_IO, ""},
                                    {CLIENT_ERROR_LOGIN_SERVER_IO, ""}}));
}

TEST_F(LoginServerCommandsTest, AnUnknownChannelIsNamedInTheAdditionalInfoOfItsError) {
    server_.setAnswer("get_channel_info", {{"error", "not found"}});
    EXPECT_FALSE(connector_->getChannelInfo(Channel::initWithName(std::string("gone"))));
    const auto events = errors_->events();
    // Asserted because the lines below read the first event.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->errorCode(), CLIENT_ERROR_INVALID_CHANNEL);
    EXPECT_EQ(events[0]->errorMessage(), "not found");
    // The message is the server's text, so the channel's name has to travel separately.
    EXPECT_EQ(events[0]->addtionalInfo(), "gone");
    EXPECT_FALSE(events[0]->addtionalData().has_value());
    EXPECT_EQ(connector_->socket(), nullptr);
}

// Every command's reaction when the server's word is missing: an answer that is no
// packet, a server that cannot be reached, and, for a command that must be signed,
// no key pair to sign it with (then nothing at all is sent). Most fail alike in all
// three; the own user data and the name check tell a sent command without an answer apart.
TEST_F(LoginServerCommandsTest, WithoutAnAnswerEachCommandFailsAsWithoutAConnection) {
    using Codes = std::vector<int>;
    // What a call gives when the request was sent but no readable answer came back.
    struct Unanswered {
        nlohmann::json result;
        Codes events;
    };
    struct Case {
        std::string wire;
        bool isSigned;
        std::function<nlohmann::json(LoginServerConnector&)> call;
        // Expected with no server and with no key pair; also after an unreadable answer, unless
        // "unanswered" is set.
        nlohmann::json result;
        Codes events;
        std::optional<Unanswered> unanswered = std::nullopt;  // when it differs from no connection
    };
    const int io = CLIENT_ERROR_LOGIN_SERVER_IO;
    const int invalid = CLIENT_ERROR_LOGIN_SERVER_INVALID_RESPONSE;
    // Null stands for an empty optional, so "no list" stays different from an empty list.
    const auto none = nlohmann::json();
    // Rows with no codes fail without an event: the contact list, the conversation list, the
    // channel update and the name check. A sign-up has its own code for a missing answer, and the
    // other rows raise the IO error when there is no connection.
    const std::vector<Case> cases = {
        {"get_buddy_list", true, [](LoginServerConnector& c) { return c.getContacts().value_or(nullptr); }, none, {}},
        {"get_conversation_list", true, [](LoginServerConnector& c) { return flag(c.regetConversationList()); },
         false, {}},
        {"set_buddy_list", true, [](LoginServerConnector& c) { return flag(c.saveContacts("{}")); }, false, {io}},
        {"get_user_info", true, [](LoginServerConnector& c) { return c.getUserInfo(); }, nlohmann::json::object(),
         {io}, Unanswered{nlohmann::json::object(), {invalid}}},
        {"update_info", true, [](LoginServerConnector& c) { return flag(c.updateUserInfo("", "", "pw")); }, false,
         {io}},
        {"remove_account", true, [](LoginServerConnector& c) { return flag(c.removeAccount()); }, false, {io}},
        {"check_username", false,
         [](LoginServerConnector& c) {
             LoginServerError error;
             // Starts as true to show whether the call writes it: without a connection it stays
             // true, after an unreadable answer it is false. The name check reports through the
             // error argument, not through an event.
             bool available = true;
             const auto name = c.checkUsername("zed", &available, &error);
             return nlohmann::json({name.value_or("-"), available, error.domain, error.code});
         },
         {"-", true, "unknown IO error", io}, {}, Unanswered{{"-", false, "Parser failed", 0}, {}}},
        {"signup", false, [](LoginServerConnector& c) { return flag(c.createAccount("zed", "pw", "", "", "d")); },
         false, {CLIENT_ERROR_ACCOUNT_CREATION_NO_ANSWER}},
        {"setpass", true, [](LoginServerConnector& c) { return flag(c.changePassword("new", "old")); }, false, {io}},
        {"find_username", false, [](LoginServerConnector& c) { return c.findUsers({{"phonenumbers", {"1"}}}); },
         nlohmann::json::object(), {io}},
        {"find_username", false,
         [](LoginServerConnector& c) { return nlohmann::json(c.getUsersByName("bo").size()); }, 0, {io}},
        {"get_channel_info", true,
         [](LoginServerConnector& c) { return flag(c.getChannelInfo(Channel::initWithName(std::string("news")))); },
         false, {io}},
        {"channel_create", true, [](LoginServerConnector& c) { return flag(c.createChannel("news", "", "", 0)); },
         false, {io}},
        {"channel_update", true,
         [](LoginServerConnector& c) { return flag(c.updateChannel("news", "", false, "", 0, true)); }, false, {}},
        {"channel_subscribe", true, [](LoginServerConnector& c) { return flag(c.subscribeChannel("news")); }, false,
         {io}},
        {"channel_unsubscribe", true, [](LoginServerConnector& c) { return flag(c.unsubscribeChannel("news")); },
         false, {io}},
        {"remove_channel", true,
         [](LoginServerConnector& c) {
             // A value no answer gave, so the expected -1 shows that a failed removal leaves the
             // argument alone.
             int64_t clts = -1;
             return nlohmann::json({c.removeChannel("news", &clts), clts});
         },
         {false, -1}, {io}},
        {"channel_admin_details", true,
         [](LoginServerConnector& c) { return c.getAdminDetails("news", nullptr).value_or(nullptr); }, none, {io}},
        {"get_blocked_ex", true,
         [](LoginServerConnector& c) { return c.getBlockedEx("news", 0, 0, false, "", nullptr).value_or(nullptr); },
         none, {io}},
        {"get_muted_ex", true,
         [](LoginServerConnector& c) { return c.getMutedEx("news", 0, 0, false, "", nullptr).value_or(nullptr); },
         none, {io}},
        {"get_trusted_ex", true,
         [](LoginServerConnector& c) {
             return c.getChannelTrustedUsersEx("news", 0, 0, false, "", nullptr).value_or(nullptr);
         },
         none, {io}},
        {"get_trusted", true,
         [](LoginServerConnector& c) {
             const auto trusted = c.getChannelTrustedUsers("news", nullptr);
             // A size of 0 would mean an empty list; null means there was no list at all.
             return trusted ? nlohmann::json(trusted->size()) : nlohmann::json();
         },
         none, {io}},
    };
    // Runs one row and compares its result and events. "answered" selects the separate expectation
    // only for rows that have one; the others are held to the same values in all three rounds.
    const auto check = [&](const Case& c, bool answered = false) {
        const bool differs = answered && c.unanswered;
        // Codes of earlier rows must not count for this one.
        errors_->clear();
        EXPECT_EQ(c.call(*connector_), differs ? c.unanswered->result : c.result);
        Codes codes;
        for (const auto& event : errors_->events()) codes.push_back(event->errorCode());
        EXPECT_EQ(codes, differs ? c.unanswered->events : c.events);
        EXPECT_EQ(connector_->socket(), nullptr);
    };
    testnet::LoginServer::Behaviour noPacket;
    noPacket.garbage = true;
    server_.setBehaviour(noPacket);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wire + ", answered with no packet");
        const auto sent = server_.requests().size();
        check(c, true);
        // Exactly one more request: the command was sent and not repeated after the unreadable
        // answer. It also makes sure that lastRequest() has something to return.
        ASSERT_EQ(server_.requests().size(), sent + 1);
        EXPECT_EQ(lastRequest().command, c.wire);
    }
    // The server still runs in this round, so a request sent without a signature would be counted.
    ClientKeyPairSource::install(nullptr);
    for (const auto& c : cases) {
        // Commands that need no signature would still be sent without a key pair, so they are left
        // out.
        if (!c.isSigned) continue;
        SCOPED_TRACE(c.wire + ", no key pair");
        // Must exist before the call, whose log line it is to catch.
        kit::log::Capture capture;
        const auto sent = server_.requests().size();
        check(c);
        EXPECT_EQ(server_.requests().size(), sent) << "sent unsigned";
        EXPECT_TRUE(capture.contains("[LSC] " + c.wire + " not sent: no key pair to sign it", kit::log::Error));
    }
    // A key pair is installed again before the server stops, so the last round fails for want of a
    // server and not of a key.
    ClientKeyPairSource::install(std::make_shared<testing::FixedKeyPair>(std::make_shared<RsaKeyPairImpl>(1024)));
    server_.stop();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wire + ", no server");
        check(c);
    }
}

TEST_F(LoginServerCommandsTest, ASignUpMapsTheServersRefusalAndTakesNoAnswerAsAFailure) {
    // The code comes from "error", and so does the event's message; "strerror" does not appear in
    // it.
    server_.setAnswer("signup", {{"error", "invalid email"}, {"strerror", "bad address"}});
    EXPECT_FALSE(connector_->createAccount("zed", "pw", "x@", "", "did-1"));
    const auto body = nlohmann::json::parse(lastRequest().body);
    EXPECT_EQ(body["passhash"], StringHelper::md5hex("pw"));
    // An empty phone number is left out of the request.
    EXPECT_FALSE(body.contains("phone"));
    EXPECT_TRUE(lastRequest().encrypted);
    server_.setAnswer("signup", "");
    EXPECT_FALSE(connector_->createAccount("zed", "pw", "", "", "did-1"));
    // An empty object is an answer without an error and counts as success, whereas the empty text
    // above counts as no answer.
    server_.setAnswer("signup", nlohmann::json::object());
    EXPECT_TRUE(connector_->createAccount("zed", "pw", "", "", "did-1"));
    // Three sign-ups but two codes, since the last one succeeded.
    EXPECT_EQ(errors_->codes(), (std::vector<std::pair<int, std::string>>{
                                    {CLIENT_ERROR_INVALID_EMAIL, "invalid email"},
                                    {CLIENT_ERROR_ACCOUNT_CREATION_NO_ANSWER, ""}}));
}

TEST_F(LoginServerCommandsTest, ModerationListsTellNoPermissionWithoutAnEvent) {
    server_.setAnswer("get_trusted", {{"error", "no permission"}});
    // The refusal is handed back in this argument: the server's text as domain and a code for the
    // failed staff list. That is why no event is raised.
    LoginServerError error;
    EXPECT_FALSE(connector_->getChannelTrustedUsers("news", &error));
    EXPECT_EQ(error.domain, "no permission");
    EXPECT_EQ(error.code, CLIENT_ERROR_CHANNEL_STAFF_LIST_FAILED);
    server_.setAnswer("get_trusted", {{"trusted", {"a", "b"}}});
    // The error argument may be null.
    EXPECT_EQ(connector_->getChannelTrustedUsers("news", nullptr)->size(), 2u);
    EXPECT_TRUE(errors_->codes().empty());
}

TEST_F(LoginServerCommandsTest, AContactListThatFailedToLoadIsNeitherStoredNorUploaded) {
    auto* storage = PersistentStorageImpl::getInstance();
    storage->put(account_->getContactsFilename(), "{not json");
    // The text is passed as a JSON string and not as an object, which makes the list count as
    // failed to load.
    hub_->getContactList()->loadContacts(nlohmann::json("{not json"), nlohmann::json(), nlohmann::json());
    ASSERT_TRUE(hub_->getContactList()->loadFailed());
    // Saving now would replace the stored text and the server's copy with an empty list. The call
    // is refused before either is touched, as the next two checks show.
    EXPECT_FALSE(connector_->saveContacts("{}"));
    EXPECT_EQ(storage->getString(account_->getContactsFilename()), "{not json");
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(LoginServerCommandsTest, TheContactListComesFromTheServerUnlessTheStoredOneIsCurrent) {
    auto* storage = PersistentStorageImpl::getInstance();
    storage->put(account_->getContactsFilename(), R"({"clts":1})");
    server_.setAnswer("get_buddy_list", {{"status", "up to date"}});
    EXPECT_EQ(connector_->getContacts(), nlohmann::json({{"clts", 1}}));
    // The hash is taken over the stored text itself. It lets the server answer "up to date"
    // without sending the list, and the connector then returns the stored one.
    EXPECT_EQ(nlohmann::json::parse(lastRequest().body)["listhash"], StringHelper::md5hex(R"({"clts":1})"));
    server_.setAnswer("get_buddy_list", {{"clts", 2}});
    EXPECT_EQ(connector_->getContacts(), nlohmann::json({{"clts", 2}}));
    // A list that did come from the server replaces the stored text, so the next hash is taken
    // over the new one.
    EXPECT_EQ(storage->getString(account_->getContactsFilename()), R"({"clts":2})");
}

TEST_F(LoginServerCommandsTest, UserNameChecksRefuseControlsAndQuotesWithoutConnecting) {
    LoginServerError error;
    bool available = true;
    // The tab is enough to refuse the name on the client, and the reason comes back in the error
    // argument.
    EXPECT_FALSE(connector_->checkUsername("a\tb", &available, &error));
    EXPECT_EQ(error.domain, "invalid username");
    EXPECT_EQ(error.code, CLIENT_ERROR_INVALID_USERNAME);
    EXPECT_TRUE(server_.requests().empty());
    server_.setAnswer("check_username", {{"status", "not in use"}, {"username", "ab"}});
    EXPECT_EQ(connector_->checkUsername("ab", &available, &error), "ab");
    EXPECT_TRUE(available);
    // The name check is sent neither signed nor encrypted.
    EXPECT_FALSE(lastRequest().signedHeader);
    EXPECT_FALSE(lastRequest().encrypted);
}


// The test network's own answers, as a signed-in connector reads them.
class LoginServerAccountAnswersTest : public LoginServerCommandsTest {
protected:
    void SetUp() override {
        // Runs first because it starts the server; the accounts are added afterwards.
        LoginServerCommandsTest::SetUp();
        testnet::LoginAccount ann;
        ann.passwordHash = kStored;
        ann.email = "ann@example.org";
        ann.phone = "+15550100";
        ann.buddyList = R"({"clts":4,"contacts":[{"name":"echo"}]})";
        ann.conversations = nlohmann::json::array({{{"id", "c1"}}});
        // Not 0, because a conversation list with time stamp 0 counts as missing.
        ann.cts = 7;
        server_.accounts()->add("ann", ann);
        // Stored with a capital so that tests can show that names are compared without regard to
        // case.
        server_.accounts()->add("Bo", {});
    }
    // Needs the account to exist, because the result of find() is dereferenced. It returns a copy,
    // so a test calls it again after each change.
    testnet::LoginAccount stored() const { return *server_.accounts()->find("ann"); }

    const std::string kStored = StringHelper::md5hex("secret");
};

TEST_F(LoginServerAccountAnswersTest, TheListsComeFromTheAccountAndAStoredCurrentListIsKept) {
    auto* storage = PersistentStorageImpl::getInstance();
    const auto list = nlohmann::json::parse(stored().buddyList);
    EXPECT_EQ(connector_->getContacts(), list);
    // The list is stored as compact text, and the next request's hash is built from that text.
    EXPECT_EQ(storage->getString(account_->getContactsFilename()), list.dump());
    EXPECT_EQ(connector_->getContacts(), list) << "answered \"up to date\" for the stored text";
    EXPECT_TRUE(connector_->regetConversationList());
    server_.accounts()->update("ann", [](testnet::LoginAccount& a) { a.cts = 0; });
    EXPECT_FALSE(connector_->regetConversationList()) << "a time stamp of 0 is no list";
    EXPECT_TRUE(errors_->codes().empty());
}

TEST_F(LoginServerAccountAnswersTest, UserInfoAndItsUpdateNeedTheStoredPasswordsProof) {
    EXPECT_EQ(connector_->getUserInfo(),
              nlohmann::json({{"username", "ann"}, {"email", "ann@example.org"}, {"phone", "+15550100"}, {"phone_verified", false}}));
    // The third argument is the hash of the password and not the password. With a wrong one the
    // server keeps the old address.
    EXPECT_FALSE(connector_->updateUserInfo("new@example.org", "", StringHelper::md5hex("wrong")));
    EXPECT_EQ(stored().email, "ann@example.org");
    EXPECT_TRUE(connector_->updateUserInfo("new@example.org", "", kStored));
    EXPECT_EQ(stored().email, "new@example.org");
    // An empty phone number clears the stored one.
    EXPECT_EQ(stored().phone, "");
    EXPECT_EQ(errors_->codes(),
              (std::vector<std::pair<int, std::string>>{{CLIENT_ERROR_LOGIN_SERVER_INVALID_RESPONSE, "invalid password"}}));
}

// The old password is passed as its stored hash, the new one as plain text, which the server ends
// up holding as MD5 in hex.
TEST_F(LoginServerAccountAnswersTest, APasswordChangesOnlyWithTheOldPasswordsFreshProof) {
    struct Case {
        const char* name;
        std::string oldPassword;
        double clockSkew;  // the client's server time against the server's own
        bool changed;
    };
    // The first two cases differ from the last in one thing each, the old password or the clock.
    // The last one has no skew, so the clock correction is back to the present time when the loop
    // ends.
    const std::vector<Case> cases = {
        {"wrong old password", StringHelper::md5hex("wrong"), 0, false},
        {"stale proof", kStored, -3600, false},
        {"right and fresh", kStored, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A skew of 0 passes the present time; -3600 passes a time 3600 seconds later, which puts
        // the proof outside what the server accepts.
        TimeHelper::setTimeCorrection(kit::Clock::now() - c.clockSkew);
        // Puts the old password back so that every case starts from the same account.
        server_.accounts()->update("ann", [&](testnet::LoginAccount& a) { a.passwordHash = kStored; });
        EXPECT_EQ(connector_->changePassword("fresh", c.oldPassword), c.changed);
        EXPECT_EQ(stored().passwordHash, c.changed ? StringHelper::md5hex("fresh") : kStored);
    }
}

TEST_F(LoginServerAccountAnswersTest, NamesAreCheckedAndUsersFoundByAddressOrNumber) {
    struct Case {
        std::string name;
        bool available;
    };
    for (const auto& c : std::vector<Case>{{"ann", false}, {"bo", false}, {"zed", true}}) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of what is expected, so a call that does not write it fails.
        bool available = !c.available;
        EXPECT_EQ(connector_->checkUsername(c.name, &available, nullptr), c.name);
        EXPECT_EQ(available, c.available);
    }
    // The address that belongs to nobody is left out of both lists, so they stay the same length.
    EXPECT_EQ(connector_->findUsers({{"emailaddresses", {"nobody@example.org", "ann@example.org"}}}),
              nlohmann::json({{"userslist", {"ann"}}, {"emailaddresses", {"ann@example.org"}}}));
    // Found by number alone, ann has no matching address, so "" keeps the address list in step
    // with the names.
    EXPECT_EQ(connector_->findUsers({{"phonenumbers", {"+15550100"}}, {"emailaddresses", nlohmann::json::array()}}),
              nlohmann::json({{"userslist", {"ann"}}, {"emailaddresses", {""}}, {"phonenumbers", {"+15550100"}}}))
        << "each list holds one entry a found name, \"\" where nothing of it was asked";
    EXPECT_EQ(connector_->getUsersByName("BO").size(), 1u) << "the single-name search stays as it was";
    EXPECT_TRUE(errors_->codes().empty());
}

TEST_F(LoginServerAccountAnswersTest, ARemovedAccountIsGoneForItsNextCommand) {
    EXPECT_TRUE(connector_->removeAccount());
    EXPECT_EQ(nlohmann::json::parse(lastRequest().body)["did"], hub_->getDeviceId());
    EXPECT_FALSE(server_.accounts()->find("ann"));
    // The server no longer knows the name, so the request is refused and the result is empty.
    EXPECT_TRUE(connector_->getUserInfo().empty());
    EXPECT_FALSE(connector_->regetConversationList());
    // Two commands fail after the removal, but the conversation list does so without an event,
    // which leaves one code.
    EXPECT_EQ(errors_->codes(),
              (std::vector<std::pair<int, std::string>>{{CLIENT_ERROR_LOGIN_SERVER_INVALID_RESPONSE, "invalid username"}}));
}

}  // namespace
}  // namespace tovik
