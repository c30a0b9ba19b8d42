// The login-server commands besides the logon: one table of wire names and
// envelope flags, one exchange each on a connection of its own.
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/PersistentStorageImpl.h"
#include "foundation/RsaKeys.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "foundation/TimeHelper.h"
#include "hub/TovikClient.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/SessionEvents.h"
#include "kit/log/Log.h"
#include "signin/AccountManager.h"
#include "signin/LoginServerConnector.h"
#include "wire/ClientKeyPairSource.h"

namespace tovik {

// Runs the login server's account, contact-list, user-search and channel commands, and turns each
// outcome into a return value, an event for the delegate or an error for the caller. A public
// method checks its arguments, builds the JSON fields and hands them with a table row to
// exchange(), which does the network work and returns an Exchange. The method then judges that
// result itself or through succeeded(), usersOf() or moderationList(). The commands share the
// connector's single socket, so exchange() runs them one after another under the exchange lock.
// The stored contact text is the other shared state: its hash tells the server which list this
// device holds.
struct LoginServerConnector::CommandRow {
    const char* wire;
    bool isSigned, isEncrypted, isCompressed;
    bool consumer;  // the consumer network's login server, without an account
};

// Most commands fail without an answer as without a connection, the server's word
// being missing either way; the few that tell the two apart read `sent`.
struct LoginServerConnector::Exchange {
    // Stays false when the key pair is missing or the connect failed. It becomes true before the
    // envelope runs, so a true value does not mean that the server received anything.
    bool sent = false;                     // connected and the command handed to the envelope
    std::optional<nlohmann::json> answer;  // nothing when not sent or none could be read
    std::string error;                     // the answer's "error", "" for none
};

namespace {

using Row = const char*;
// wire name, signed, encrypted, compressed, consumer
constexpr struct {
    // rowOf() copies these members by position into CommandRow, whose flags are all bool. Swapping
    // two of them in one struct alone would still compile and would, for example, send a command
    // unsigned.
    Row wire;
    bool s, e, c, consumer;
} kRows[] = {
    {"get_buddy_list", true, true, true, false},        {"set_buddy_list", true, true, true, false},
    {"get_conversation_list", true, true, true, false}, {"get_user_info", true, true, true, false},
    {"update_info", true, false, true, false},          {"remove_account", true, true, false, false},
    {"check_username", false, false, false, true},      {"signup", false, true, false, true},
    {"setpass", true, true, false, false},              {"find_username", false, true, true, false},
    {"find_username", false, true, false, false},       {"get_channel_info", true, true, true, false},
    {"channel_create", true, true, true, false},        {"channel_update", true, true, true, false},
    {"channel_subscribe", true, true, false, false},    {"channel_unsubscribe", true, true, false, false},
    {"remove_channel", true, true, false, false},       {"channel_admin_details", true, true, true, false},
    {"get_blocked_ex", true, true, true, false},        {"get_muted_ex", true, true, true, false},
    {"get_trusted_ex", true, true, true, false},        {"get_trusted", true, true, true, false},
};

// Each enumerator is the position of its row in kRows, so both lists must grow and be reordered
// together; nothing checks that they match. The wire name cannot serve as the key, because
// "find_username" stands there twice: kFindUsers (9) is compressed, kFindUsername (10) is not.
enum RowIndex {
    kGetBuddyList, kSetBuddyList, kGetConversationList, kGetUserInfo, kUpdateInfo, kRemoveAccount, kCheckUsername,
    kSignup, kSetpass, kFindUsers, kFindUsername, kGetChannelInfo, kChannelCreate, kChannelUpdate, kChannelSubscribe,
    kChannelUnsubscribe, kRemoveChannel, kAdminDetails, kBlockedEx, kMutedEx, kTrustedEx, kTrusted,
};

constexpr const char* kPlatform = "ios";
constexpr const char* kNoPermission = "no permission";

// Gives "" for a missing "error" and also for one that is not a string, and callers take "" as no
// refusal. {"error": "not found"} gives "not found"; {"error": 5} gives "".
std::string errorOf(const nlohmann::json& answer) {
    const auto it = answer.find("error");
    return it != answer.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Never throws on an unexpected type: a missing key, a null or a number comes back as "", so a
// caller cannot tell these from an empty text.
std::string textOf(const nlohmann::json& answer, const char* key) {
    const auto it = answer.find(key);
    return it != answer.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Drops the fraction, so 1000.9 becomes 1000. Commands that hash the time also send it, and a
// whole number has the same digits in both places.
int64_t serverSeconds() { return static_cast<int64_t>(TimeHelper::getServerSystemTime()); }

// Keeps the order and any duplicates of the answer. A value that is not an array, such as the null
// that stands in for a missing "username", gives no users.
std::vector<std::shared_ptr<User>> onlineUsers(const nlohmann::json& names) {
    std::vector<std::shared_ptr<User>> users;
    if (!names.is_array()) return users;
    for (const auto& name : names)
        if (name.is_string()) users.push_back(User::initWithName(name.get<std::string>(), "", std::nullopt, std::nullopt, 1));
    return users;
}

}  // namespace

// Returns failures in the Exchange and sends no event itself, so each caller chooses its own error
// code. The lock is released on return, before the caller reports anything to the delegate.
// Passing a null trigger means that a sign-in's cancel trigger is not tied to these commands.
LoginServerConnector::Exchange LoginServerConnector::exchange(const CommandRow& row, nlohmann::json fields,
                                                              LoginServerError* envelopeError) {
    // Taken before the connect and held past the disconnect, since a second exchange in between
    // would replace or close the socket in use here. The mutex is recursive, so a thread that
    // already holds it can still run a command.
    const auto lock = exchangeLock();
    Exchange result;
    // Sent unsigned, a command marked signed would count as the account's without
    // its proof; before the hub's key pair is installed none leaves at all.
    if (row.isSigned && !canSign()) {
        TLOG_ERROR("[LSC] {} not sent: no key pair to sign it", row.wire);
        return result;
    }
    if (!(row.consumer ? connectConsumer(nullptr) : connect(nullptr))) {
        disconnect();
        return result;
    }
    // Written after the caller's fields, so the row's wire name wins over any "command" among
    // them.
    fields["command"] = row.wire;
    // Set before sendCommand(), so that a failure inside the envelope still counts as sent.
    // getUserInfo() and checkUsername() rely on this to tell it from a failed connect.
    result.sent = true;
    const auto text = sendCommand(fields.dump(), row.isSigned, row.isEncrypted, row.isCompressed, row.consumer, true,
                                  envelopeError, nullptr);
    // The answer is already a string of its own, so the connection can close before the parsing.
    // Every path that tried to connect passes through a disconnect().
    disconnect();
    if (text && !text->empty()) {
        // The false argument makes malformed text yield a discarded value instead of an exception.
        // The object test then rejects that value, and also valid JSON such as [] or "ok", because
        // callers look up keys in the answer. All of these leave `answer` empty.
        auto json = nlohmann::json::parse(*text, nullptr, false);
        if (json.is_object()) result.answer = std::move(json);
    }
    if (result.answer) result.error = errorOf(*result.answer);
    return result;
}

// Sends at most one event, so a caller that has already reported a special error must return
// without calling this. After true, result.answer is certain to hold a value and may be
// dereferenced.
bool LoginServerConnector::succeeded(const Exchange& result) {
    if (!result.answer) {
        sendError(CLIENT_ERROR_LOGIN_SERVER_IO);
        return false;
    }
    if (!result.error.empty()) {
        sendError(CLIENT_ERROR_LOGIN_SERVER_INVALID_RESPONSE, result.error);
        return false;
    }
    return true;
}

// An empty message selects the form without text, so a caller can pass Exchange::error on without
// checking it first.
void LoginServerConnector::sendError(int code, const std::string& message) {
    sendEvent(message.empty() ? ErrorEvent::initWithError(code) : ErrorEvent::initWithErrorAndErrorMessage(code, message));
}

// Asks for the current key pair on each call and keeps no copy, so a pair installed later counts
// from the next command on.
bool LoginServerConnector::canSign() {
    const auto keyPair = ClientKeyPairSource::currentKeyPair();
    return keyPair && keyPair->isValid();
}

namespace {
// Returns a copy, so a caller may change a flag for one command without touching the table. The
// index is not range-checked.
LoginServerConnector::CommandRow rowOf(RowIndex index) {
    const auto& row = kRows[index];
    return {row.wire, row.s, row.e, row.c, row.consumer};
}
}  // namespace

// --- Contact list and conversations ---

std::optional<nlohmann::json> LoginServerConnector::getContacts() {
    // The hash of the stored text lets the server answer "up to date" instead of sending the list
    // again. With nothing stored, the hash is that of whatever getString() gives for a missing
    // entry.
    auto* storage = PersistentStorageImpl::getInstance();
    const std::string stored = storage->getString(contactsFileName());
    const auto result =
        exchange(rowOf(kGetBuddyList), {{"listhash", StringHelper::md5hex(stored)}, {"platform", kPlatform}});
    // No event is sent for any failure here; the caller sees only the empty result. The stored
    // text stays as it was, because it is replaced only after an answer without error.
    if (!result.answer || !result.error.empty()) return std::nullopt;
    if (textOf(*result.answer, "status") == "up to date") {
        // The server sent no list in this case, so the result comes from the text that was hashed,
        // not from a second read of the storage. Text that does not parse gives nothing.
        auto json = nlohmann::json::parse(stored, nullptr, false);
        if (json.is_discarded()) return std::nullopt;
        return json;
    }
    // The whole answer is stored, not just a part of it, and the next call hashes this text.
    // Whatever else is written under this name therefore changes the hash the server is given.
    storage->put(contactsFileName(), result.answer->dump());
    return result.answer;
}

// The event goes out even when the fetch failed, then with a null JSON value in place of the
// contacts, so its receiver must cope with null. Without an account, or for a consumer one,
// nothing is requested or sent.
void LoginServerConnector::regetContacts() {
    const auto ae = account();
    if (!ae || !ae->mesh()) return;
    const auto contacts = getContacts();
    sendEvent(ContactListEvent::initWithContacts(contacts.value_or(nlohmann::json()), true));
}

// Checks the whole answer before sending the event, so the delegate never gets half a result.
// Failures are reported by the return value alone.
bool LoginServerConnector::regetConversationList() {
    const auto result = exchange(rowOf(kGetConversationList), nlohmann::json::object());
    if (!result.answer || textOf(*result.answer, "status") != "success") return false;
    const auto cts = result.answer->find("cts");
    const auto conversations = result.answer->find("conversations");
    // A fractional number also passes is_number() and is cut to a whole one: 0.5 becomes 0 and is
    // refused, as a negative value is.
    if (cts == result.answer->end() || !cts->is_number() || cts->get<int64_t>() <= 0) return false;
    if (conversations == result.answer->end() || !conversations->is_array()) return false;
    sendEvent(ContactListEvent::initWithConversations(*conversations, static_cast<int>(cts->get<int64_t>())));
    return true;
}

bool LoginServerConnector::saveContacts(const std::string& text) {
    const auto hub = client();
    // With the hub already gone there is no load state to ask, and the save goes ahead.
    if (hub && hub->getContactList()->loadFailed()) {
        TLOG_ERROR("[LSC] saveContacts: the stored contact list did not load; it is neither replaced nor uploaded");
        return false;
    }
    // Stored before the upload, so a change survives a server that cannot be reached. False can
    // therefore mean that the text was saved here but not accepted there.
    PersistentStorageImpl::getInstance()->put(contactsFileName(), text);
    const auto ae = account();
    if (ae && ae->mesh()) return true;
    return succeeded(exchange(rowOf(kSetBuddyList), {{"buddy_list", text}}));
}

// Only stores the text, without an upload or an event. An empty file name stores nothing.
void LoginServerConnector::saveCachedContacts(const std::string& text) {
    const std::string name = contactsFileName();
    if (!name.empty()) PersistentStorageImpl::getInstance()->put(name, text);
}

// --- Account and own user data ---

nlohmann::json LoginServerConnector::getUserInfo() {
    const auto result = exchange(rowOf(kGetUserInfo), nlohmann::json::object());
    // Handled before the answer, so that a failed connect or a missing key pair is reported as an
    // IO error, and a command that was sent but not usably answered as an invalid response.
    if (!result.sent) {
        sendError(CLIENT_ERROR_LOGIN_SERVER_IO);
        return nlohmann::json::object();
    }
    // An unreadable answer names no user either.
    if (!result.answer || !result.error.empty() || !result.answer->contains("username")) {
        sendError(CLIENT_ERROR_LOGIN_SERVER_INVALID_RESPONSE, result.error);
        return nlohmann::json::object();
    }
    nlohmann::json info = *result.answer;
    // Overwrites both fields, so callers can read them as strings without a type check. A phone
    // sent as the number 123 becomes "", not "123".
    info["email"] = textOf(info, "email");
    info["phone"] = textOf(info, "phone");
    return info;
}


bool LoginServerConnector::updateUserInfo(const std::string& email, const std::string& phoneNumber,
                                          const std::string& password) {
    // Read once, because the same value goes into "ts" and into the hash. A second reading could
    // fall in the next second and the two would disagree.
    const int64_t ts = serverSeconds();
    const auto ae = account();
    CommandRow row = rowOf(kUpdateInfo);
    // Overrides the table's false for enterprise accounts, in this copy of the row only.
    row.isEncrypted = ae && ae->mesh();
    const auto result = exchange(row, {{"email", email},
                                       {"phone", phoneNumber},
                                       {"ts", ts},
                                       {"auth", StringHelper::md5hex(password + email + phoneNumber + std::to_string(ts))}});
    // The hash joins its parts without separators, in the order password, email, phone, time:
    // "pw", "a", "1" and 1000 are hashed as "pwa11000". Reordering them changes the hash.
    return succeeded(result);
}

// With the hub gone the command still goes out, with an empty "did".
bool LoginServerConnector::removeAccount() {
    const auto hub = client();
    const auto result = exchange(rowOf(kRemoveAccount), {{"did", hub ? hub->getDeviceId() : std::string()}});
    return succeeded(result);
}

// Needs neither a signature nor an encrypted body, so it also works before a key pair exists.
// isAvailable is written only once the command was sent and not refused; the caller should set it
// beforehand. Both out pointers may be null.
std::optional<std::string> LoginServerConnector::checkUsername(const std::string& name, bool* isAvailable,
                                                               LoginServerError* error) {
    if (!verifyUsername(name)) {
        sendError(CLIENT_ERROR_INVALID_CHARACTER);
        if (error) *error = {"invalid username", ErrorEvent::mapErrorString("invalid username", 30), {}};
        return std::nullopt;
    }
    const auto result = exchange(rowOf(kCheckUsername), {{"username", name}}, error);
    if (!result.sent) {
        if (error)
            *error = {"unknown IO error", ErrorEvent::mapErrorString("unknown IO error", CLIENT_ERROR_LOGIN_SERVER_IO),
                      {}};
        return std::nullopt;
    }
    // Sent but not answered: the name is not known to be free; the envelope's own
    // failure stays in the caller's out error.
    if (!result.answer) {
        if (isAvailable) *isAvailable = false;
        return std::nullopt;
    }
    // A refusal sends no event and leaves isAvailable untouched.
    if (!result.error.empty()) return std::nullopt;
    // Only the exact text "not in use" counts as free; any other status, or none, gives false.
    // This is set before the name is read, so it can hold a value even when the function returns
    // nothing.
    if (isAvailable) *isAvailable = textOf(*result.answer, "status") == "not in use";
    const auto username = result.answer->find("username");
    if (username == result.answer->end() || !username->is_string()) return std::nullopt;
    return username->get<std::string>();
}

bool LoginServerConnector::createAccount(const std::string& name, const std::string& password,
                                         const std::string& email, const std::string& phone, const std::string& did) {
    // The empty name needs its own test, since verifyUsername() only looks for forbidden
    // characters.
    if (name.empty() || !verifyUsername(name)) {
        sendError(CLIENT_ERROR_INVALID_CHARACTER);
        return false;
    }
    const auto hub = client();
    nlohmann::json fields = {{"username", name},
                             {"language", hub ? hub->language() : std::string()},
                             {"passhash", StringHelper::md5hex(password)},
                             {"did", did}};
    // Optional data is left out of the command when empty, not sent as "".
    if (!email.empty()) fields["email"] = email;
    if (!phone.empty()) fields["phone"] = phone;
    LoginServerError envelope;
    const auto result = exchange(rowOf(kSignup), fields, &envelope);
    if (!result.answer) {
        sendEvent(ErrorEvent::initWithErrorAndErrorMessage(CLIENT_ERROR_ACCOUNT_CREATION_NO_ANSWER, "",
                                                           SystemHelper::localize("login_server_invalid")));
        return false;
    }
    if (result.error.empty()) return true;
    // Exact texts only, so a differently worded refusal keeps the invalid-response code. For
    // example, "duplicate name" is reported as 3. Either way the event also carries the server's
    // text and its "strerror".
    static const std::vector<std::pair<std::string, int>> kCodes = {
        {"duplicate name", 3},       {"invalid username", 1},      {"daily rate exceeded", 27},
        {"weekly rate exceeded", 28}, {"monthly rate exceeded", 29}, {"invalid character", 30},
        {"invalid email", 65}};
    int code = CLIENT_ERROR_LOGIN_SERVER_INVALID_RESPONSE;
    for (const auto& [text, mapped] : kCodes)
        if (text == result.error) code = mapped;
    sendEvent(ErrorEvent::initWithErrorAndErrorMessage(code, result.error, textOf(*result.answer, "strerror")));
    return false;
}

// The old password does not travel as a field of its own; it goes only into the "auth" hash,
// joined with the new password's hash and the time. The time is read once, so that "ts" and the
// hash agree.
bool LoginServerConnector::changePassword(const std::string& password, const std::string& oldPassword) {
    const int64_t ts = serverSeconds();
    const std::string passHash = StringHelper::md5hex(password);
    const auto result = exchange(rowOf(kSetpass), {{"passhash", passHash},
                                                   {"ts", ts},
                                                   {"auth", StringHelper::md5hex(oldPassword + passHash + std::to_string(ts))}});
    return succeeded(result);
}

// --- User search ---

nlohmann::json LoginServerConnector::findUsers(const nlohmann::json& query) {
    nlohmann::json found = nlohmann::json::object();
    if (!query.is_object() || query.empty()) return found;
    nlohmann::json fields = nlohmann::json::object();
    // The caller's names differ from the wire names in both directions: "emailaddresses" goes out
    // as "email" and comes back under "emailaddresses" again. Values are passed on as they are,
    // without a type check.
    if (query.contains("emailaddresses")) fields["email"] = query["emailaddresses"];
    if (query.contains("phonenumbers")) fields["phone"] = query["phonenumbers"];
    const auto result = exchange(rowOf(kFindUsers), fields);
    if (!result.answer) {
        sendError(CLIENT_ERROR_LOGIN_SERVER_IO);
        return found;
    }
    if (!result.error.empty()) {
        sendError(CLIENT_ERROR_LOGIN_SERVER_INVALID_RESPONSE, result.error);
        return found;
    }
    // Copies only the keys the answer has, so a caller must test for a key before reading it. The
    // empty object returned after a failure looks the same as a search without matches.
    for (const auto& [from, to] : {std::pair{"username", "userslist"}, std::pair{"email", "emailaddresses"},
                                   std::pair{"phone", "phonenumbers"}})
        if (result.answer->contains(from)) found[to] = (*result.answer)[from];
    return found;
}

std::vector<std::shared_ptr<User>> LoginServerConnector::usersOf(const Exchange& result) {
    if (!result.answer) {
        sendError(CLIENT_ERROR_LOGIN_SERVER_IO);
        return {};
    }
    if (!result.error.empty()) {
        sendError(CLIENT_ERROR_LOGIN_SERVER_INVALID_RESPONSE, result.error);
        return {};
    }
    // A missing "username" becomes null here, which onlineUsers() turns into an empty list.
    return onlineUsers(result.answer->value("username", nlohmann::json()));
}

std::vector<std::shared_ptr<User>> LoginServerConnector::getUsersByName(const std::optional<std::string>& name) {
    if (!name) return {};
    return usersOf(exchange(rowOf(kFindUsername), {{"username", *name}}));
}

std::vector<std::shared_ptr<User>> LoginServerConnector::getUsersByEmail(const std::optional<std::string>& email) {
    // Text without an '@' cannot match, so no connection is spent on it.
    if (!email || email->find('@') == std::string::npos) return {};
    return usersOf(exchange(rowOf(kFindUsername), {{"email", *email}}));
}

// Takes up to two exchanges, each on its own connection: "bob" needs one, as the e-mail search
// drops it, while "a@b" needs two when no name matches. A failed name search is also empty and so
// leads on to the second, which may send an event of its own.
std::vector<std::shared_ptr<User>> LoginServerConnector::findContacts(const std::string& text) {
    auto users = getUsersByName(text);
    if (users.empty()) users = getUsersByEmail(text);
    return users;
}

// --- Channels ---

bool LoginServerConnector::getChannelInfo(const std::shared_ptr<Channel>& channel) {
    if (!channel) return false;
    const std::string name = channel->name().value_or("");
    const auto result = exchange(rowOf(kGetChannelInfo), {{"name", name}});
    if (!result.answer) {
        sendError(CLIENT_ERROR_LOGIN_SERVER_IO);
        return false;
    }
    // Tested before the general refusal, so that an unknown channel gets its own code. The name
    // goes in as additional info and the server's text is then set as the message.
    if (result.error == ErrorEvent::msgNotFound()) {
        auto event = ErrorEvent::initWithError(CLIENT_ERROR_INVALID_CHANNEL, name);
        event->setErrorMessage(result.error);
        sendEvent(event);
        return false;
    }
    if (!result.error.empty()) {
        sendError(CLIENT_ERROR_LOGIN_SERVER_IO, result.error);
        return false;
    }
    const auto& answer = *result.answer;
    // The channel is changed only from here on, so any failure above leaves it as it was.
    channel->setChannelDescription(textOf(answer, "channel_description"));
    const auto subscribers = answer.find("subscribers");
    // A missing count resets the total to 0, whereas missing options below keep the old ones.
    channel->setTotalCount(subscribers != answer.end() && subscribers->is_number() ? subscribers->get<int>() : 0);
    channel->setOwner(textOf(answer, "owner"));
    const auto options = answer.find("channel_options");
    if (options != answer.end() && options->is_number()) channel->setChannelOptions(options->get<int>());
    return true;
}

bool LoginServerConnector::subscribeChannel(const std::optional<std::string>& name) {
    if (!name) return false;
    const auto result = exchange(rowOf(kChannelSubscribe), {{"name", *name}});
    // Tested before succeeded(), which would report the same refusal under the general code.
    if (result.answer && result.error == "invalid channel") {
        sendError(CLIENT_ERROR_INVALID_CHANNEL, result.error);
        return false;
    }
    return succeeded(result);
}

bool LoginServerConnector::unsubscribeChannel(const std::optional<std::string>& name) {
    if (!name) return false;
    const auto result = exchange(rowOf(kChannelUnsubscribe), {{"name", *name}});
    return succeeded(result);
}

// True means that the channel was removed, even when the answer has no usable "clts". The result
// is written only for a number, so the caller's starting value shows that none came.
bool LoginServerConnector::removeChannel(const std::string& name, int64_t* contactListTimestampResult) {
    if (name.empty()) return false;
    const auto result = exchange(rowOf(kRemoveChannel), {{"name", name}});
    if (!succeeded(result))
        return false;
    const auto clts = result.answer->find("clts");
    if (contactListTimestampResult && clts != result.answer->end() && clts->is_number())
        *contactListTimestampResult = clts->get<int64_t>();
    return true;
}

namespace {
// Any number outside 1 to 3, negative ones included, becomes "open". createChannel() and
// updateChannel() share this mapping, so a new type has to be added only here.
std::string channelType(int type) {
    switch (type) {
        case 1: return "broadcast";
        case 2: return "protected";
        case 3: return "protected+";
        default: return "open";
    }
}
}  // namespace

bool LoginServerConnector::createChannel(const std::optional<std::string>& name, const std::string& description,
                                         const std::string& password, int type) {
    if (!name) return false;
    nlohmann::json fields = {{"name", *name},
                             {"channel_description", description},
                             {"type", channelType(type)},
                             {"v", getServerProtocolVersion()}};
    // Without a password the field is absent, not the hash of an empty text.
    if (!password.empty()) fields["passhash"] = StringHelper::md5hex(password);
    const auto result = exchange(rowOf(kChannelCreate), fields);
    if (!result.answer) {
        sendError(CLIENT_ERROR_LOGIN_SERVER_IO);
        return false;
    }
    if (result.error.empty()) return true;
    // The general mapping comes first, with the invalid-response code as its fallback. The two
    // tests below then replace its result, so they have to stay after it.
    int code = ErrorEvent::mapErrorString(result.error, CLIENT_ERROR_LOGIN_SERVER_INVALID_RESPONSE);
    if (result.error == "duplicate name") code = CLIENT_ERROR_DUPLICATE_CHANNEL;
    if (result.error == "invalid character") code = CLIENT_ERROR_INVALID_CHARACTER;
    sendError(code, result.error);
    return false;
}

bool LoginServerConnector::updateChannel(const std::optional<std::string>& name, const std::string& description,
                                         bool usePassword, const std::string& password, int type, bool fromOwner) {
    if (!name) return false;
    nlohmann::json fields = {{"name", *name},
                             {"channel_description", description},
                             {"type", channelType(type)},
                             {"v", getServerProtocolVersion()}};
    // The password field has three forms. An owner who turns the password off sends ""; an owner
    // who gives "abc" sends its hash; an owner who keeps the password on but types none sends no
    // field. Someone who is not the owner never sends it, whatever the other arguments say.
    if (fromOwner && !usePassword) fields["passhash"] = "";
    if (fromOwner && usePassword && !password.empty()) fields["passhash"] = StringHelper::md5hex(password);
    const auto result = exchange(rowOf(kChannelUpdate), fields);
    // No event here: the caller learns of a missing answer from the return value alone.
    if (!result.answer) return false;
    if (result.error.empty()) return true;
    sendError(ErrorEvent::mapErrorString(result.error, CLIENT_ERROR_LOGIN_SERVER_INVALID_RESPONSE), result.error);
    return false;
}

// --- Channel moderation lists ---

std::optional<nlohmann::json> LoginServerConnector::moderationList(const CommandRow& row, nlohmann::json fields,
                                                                   LoginServerError* error) {
    const auto result = exchange(row, std::move(fields));
    if (!result.answer) {
        sendError(CLIENT_ERROR_LOGIN_SERVER_IO);
        return std::nullopt;
    }
    // A missing permission goes to the caller through `error` instead of to the delegate. With a
    // null `error` only the empty result is left of it.
    if (result.error == kNoPermission) {
        if (error)
            *error = {result.error, ErrorEvent::mapErrorString(result.error, CLIENT_ERROR_CHANNEL_STAFF_LIST_FAILED),
                      {}};
        return std::nullopt;
    }
    if (!result.error.empty()) {
        sendError(CLIENT_ERROR_LOGIN_SERVER_INVALID_RESPONSE, result.error);
        return std::nullopt;
    }
    return result.answer;
}

namespace {
// Leaves out each value that equals its default. Offset 50 with limit 0, no filter and no exact
// match gives only the name and "offset": 50.
nlohmann::json pagedFields(const std::string& name, int64_t offset, int64_t limit, bool isExact,
                           const std::string& filter) {
    nlohmann::json fields = {{"name", name}};
    if (offset != 0) fields["offset"] = offset;
    if (limit != 0) fields["limit"] = limit;
    if (!filter.empty()) fields["filter"] = filter;
    if (isExact) fields["exact_match"] = true;
    return fields;
}
}  // namespace

// An empty name returns nothing without a request, an event or a filled `error`, as in the other
// list methods below.
std::optional<nlohmann::json> LoginServerConnector::getAdminDetails(const std::string& name, LoginServerError* error) {
    if (name.empty()) return std::nullopt;
    return moderationList(rowOf(kAdminDetails), {{"name", name}, {"admin", true}}, error);
}

std::optional<nlohmann::json> LoginServerConnector::getBlockedEx(const std::string& name, int64_t offset,
                                                                 int64_t limit, bool isExact,
                                                                 const std::string& filter, LoginServerError* error) {
    if (name.empty()) return std::nullopt;
    return moderationList(rowOf(kBlockedEx), pagedFields(name, offset, limit, isExact, filter), error);
}

std::optional<nlohmann::json> LoginServerConnector::getMutedEx(const std::string& name, int64_t offset,
                                                               int64_t limit, bool isExact,
                                                               const std::string& filter, LoginServerError* error) {
    if (name.empty()) return std::nullopt;
    return moderationList(rowOf(kMutedEx), pagedFields(name, offset, limit, isExact, filter), error);
}

std::optional<nlohmann::json> LoginServerConnector::getChannelTrustedUsersEx(const std::string& name, int64_t offset,
                                                                             int64_t limit, bool isExact,
                                                                             const std::string& filter,
                                                                             LoginServerError* error) {
    if (name.empty()) return std::nullopt;
    return moderationList(rowOf(kTrustedEx), pagedFields(name, offset, limit, isExact, filter), error);
}

std::optional<std::vector<nlohmann::json>> LoginServerConnector::getChannelTrustedUsers(const std::string& name,
                                                                                       LoginServerError* error) {
    if (name.empty()) return std::nullopt;
    const auto answer = moderationList(rowOf(kTrusted), {{"name", name}}, error);
    if (!answer) return std::nullopt;
    std::vector<nlohmann::json> trusted;
    // An answer without a "trusted" array gives an empty vector, so a caller can tell a channel
    // without trusted users from a failed request, which gives nothing.
    const auto list = answer->find("trusted");
    if (list != answer->end() && list->is_array())
        for (const auto& user : *list) trusted.push_back(user);
    return trusted;
}

}  // namespace tovik
