// Sharing voice messages through the sharing service, and the small hub requests
// beside it: the user check, history clearing and the queued fetches. The two
// sharing requests run synchronously on the command thread. The switch to an
// account while offline sits here too.
#include "config/Customization.h"
#include "config/SystemInformation.h"
#include "foundation/Constants.h"
#include "foundation/JsonHelper.h"
#include "foundation/RsaKeys.h"
#include "foundation/SystemHelper.h"
#include "foundation/Utils.h"
#include "history/History.h"
#include "history/HistoryItem.h"
#include "hub/Command.h"
#include "hub/CommandDispatchTable.h"
#include "hub/Recents.h"
#include "hub/TovikClient.h"
#include "hub/events/NoticeEvents.h"
#include "kit/log/Log.h"
#include "requests/NetworkDialogueSupernodeOverTcp.h"
#include "wire/TovikProtocol.h"
#include "signin/AccountManager.h"
#include "signin/HubWebRequest.h"
#include "signin/ShareDescription.h"

namespace tovik {

namespace {

// The outcome a SharedMessagesEvent carries. kShareFailed belongs to the first step, the
// description of the messages, and kUploadFailed to the second, the upload of their data, so a
// listener can tell how far a share came.
enum SharedMessagesKind : int { kShared = 0, kShareFailed = 1, kUploadFailed = 2 };

// On success the url is filled and the message stays empty; on failure it is the other way round,
// and both may be empty.
std::shared_ptr<SharedMessagesEvent> sharedEvent(int kind, std::string url = {}, std::string message = {}) {
    auto event = SharedMessagesEvent::initWithMessageType(kind, std::move(url));
    event->setMessage(std::move(message));
    return event;
}

std::string serviceBusy() { return SystemHelper::localize("service_busy"); }

// The answer's text for the key; empty when absent or no text.
std::string textOf(const nlohmann::json& answer, const char* key) {
    return JsonHelper::stringForKey(answer, key).value_or("");
}

}  // namespace

// Ties three command ids to the workers below. The public operations pack their arguments into a
// CommandValue, and these handlers unpack them again, so the dictionary keys here must match those
// written in shareMessages().
void addSharingCommandRows(CommandDispatchTable& table) {
    table.add(InternalCommandId::SHARE_MESSAGES, [](TovikClient& hub, const CommandValue& data) {
        std::vector<std::shared_ptr<HistoryItem>> items;
        // An entry that is not a HistoryItem is dropped silently, so the worker may get fewer
        // items than were queued, but no null ones from here.
        for (const auto& item : data["historyItems"].asList())
            if (auto object = item.asObject<HistoryItem>()) items.push_back(std::move(object));
        hub.doShareMessages(items, data["title"].asText().value_or(""), data["description"].asText().value_or(""));
    });
    table.add(InternalCommandId::CHECK_USER,
              [](TovikClient& hub, const CommandValue& data) { hub.doCheckUser(data.asText().value_or("")); });
    table.add(InternalCommandId::CLEAR_HISTORY, [](TovikClient& hub, const CommandValue&) { hub.doClearHistory(); });
}

// --- Public operations (any thread) ---

void TovikClient::shareMessages(const std::vector<std::shared_ptr<HistoryItem>>& items, const std::string& title,
                                const std::string& description) {
    // An empty selection is answered right here on the caller's thread, without a command being
    // queued and without a text for the user.
    if (items.empty()) {
        TLOG_ERROR("[QC] Share messages - invalid data");
        return sendEvent(sharedEvent(kShareFailed));
    }
    CommandValue::List list;
    for (const auto& item : items) list.emplace_back(item);
    CommandValue::Dictionary data{{"title", title}, {"description", description}, {"historyItems", std::move(list)}};
    queueCommand(std::make_shared<Command>(InternalCommandId::SHARE_MESSAGES, CommandValue(std::move(data))));
}

// Reports the end of a share made elsewhere: the kind goes to the listeners unchanged, with
// neither url nor message.
void TovikClient::facebookComplete(int kind) { sendEvent(sharedEvent(kind)); }

void TovikClient::checkUser(const std::string& username) {
    if (username.empty()) return;
    queueCommand(std::make_shared<Command>(InternalCommandId::CHECK_USER, CommandValue(username)));
}

void TovikClient::clearHistory() { queueCommand(std::make_shared<Command>(InternalCommandId::CLEAR_HISTORY)); }

void TovikClient::getKnownPeripheralListFromServer() {
    queueCommand(std::make_shared<Command>(InternalCommandId::GET_BLUETOOTHLE_PERIPHERAL_LIST));
}

void TovikClient::getOfflineMessages() {
    queueCommand(std::make_shared<Command>(InternalCommandId::GET_OFFLINE_MESSAGES));
}

void TovikClient::wentOffline() {
    // The hub reads its active account from the account manager, so the account is
    // the hub's already; what belongs to the account follows it.
    Recents::loadRecents();
    // The history is checked here only for a hub that is signed out. The event comes last, so its
    // listeners find the recents already loaded.
    if (signedOut()) checkHistory(true, {});
    sendEvent(std::make_shared<Event>(EVENT_ONLINE_STATUS_CHANGED));
}

// Both parts are needed: an account with a username but an empty password does not count as
// configured.
bool TovikClient::isUserConfigured() const {
    const auto account = AccountManager::getActiveAccount();
    return !account->username().empty() && !account->password().empty();
}

// --- Sharing (command thread) ---

namespace {

// The signature of the bytes with the account's key, when the hub has a valid pair.
std::optional<std::string> signature(TovikClient& hub, const std::string& text) {
    // Without a valid key pair the callers leave out the Sign header and send the request all the
    // same.
    if (!hub.isRSAKeyPairValid()) return std::nullopt;
    return hub.getRSAKeyPair()->getKeyPrivate()->sign(std::vector<uint8_t>(text.begin(), text.end()));
}

// Sends the request and reads the answer as a JSON object; nothing without one.
// A transport error is logged with the line given, so that a share that got no
// answer tells why (a time-out, a refused connection).
std::optional<nlohmann::json> sendForObject(const kit::HttpRequest& request, const char* urlErrorLine) {
    const auto response = kit::HttpClient::send(request);
    if (!response.received()) TLOG_ERROR("{}[ {} ]", urlErrorLine, response.error);
    // With exceptions turned off, text that is not JSON parses to a discarded value, which is no
    // object. An empty body, an HTML page and a JSON array therefore all end as nullopt. The HTTP
    // status is not looked at, so an error reply with a JSON object still reaches the caller.
    const auto answer = nlohmann::json::parse(response.bodyText(), nullptr, false);
    if (!answer.is_object()) return std::nullopt;
    return answer;
}

}  // namespace

// Shares in two requests: the description of the messages goes first, and the id in its answer
// names the place for the data that shareMessageData() then uploads. Every way out sends one
// SharedMessagesEvent, here or in shareMessageData(), after the status event at the start.
void TovikClient::doShareMessages(const std::vector<std::shared_ptr<HistoryItem>>& items, const std::string& title,
                                  const std::string& description) {
    sendEvent(InfoEvent::initWithType(InfoEvent::INFO_STATUS, "status.sharing.messages"));
    const std::string user = AccountManager::getActiveAccount()->username();
    const auto history = getHistory();
    // The builder fetches each item's data through this callback; without a history it gets
    // nullopt instead of data.
    const auto share = ShareDescription::build(items, user, [&history](const std::shared_ptr<HistoryItem>& item) {
        return history ? history->getHistoryData(item) : std::nullopt;
    });
    const nlohmann::json body = {{"title", title},
                                 {"description", description},
                                 {"user", user},
                                 {"language", language()},
                                 {"app", SystemInformation::getVersion()},
                                 {"contentLength", share.upload.size()},
                                 {"messages", share.messages}};
    // Serialised once, because the signature must cover exactly the bytes that are sent as the
    // body.
    const std::string text = body.dump();
    auto request = HubWebRequest::make(getCustomization()->shareMessageMetadata(), "POST");
    HubWebRequest::setBody(request, text);
    request.headers.emplace_back("Content-Type", "application/json");
    if (const auto sign = signature(*this, text)) request.headers.emplace_back("Sign", *sign);

    const auto answer = sendForObject(request, "[QC] shareMessage failed. urlError:");
    if (!answer) {
        TLOG_ERROR("[QC] shareMessage failed.  No response");
        return sendEvent(sharedEvent(kShareFailed, {}, serviceBusy()));
    }
    // The service's own text is preferred for the user; the localised busy text stands in when it
    // sent none.
    if (answer->contains("error")) {
        const std::string message = textOf(*answer, "message");
        TLOG_ERROR("[QC] shareMessage failed. Response:[ {} ] Message: [{}]", answer->dump(), message);
        return sendEvent(sharedEvent(kShareFailed, {}, message.empty() ? serviceBusy() : message));
    }
    const std::string id = textOf(*answer, "ID");
    TLOG_INFO("[QC] shareMessage Success- Status: {} ID: {}", textOf(*answer, "status"), id);
    // The service already holds these messages, so the upload is skipped and the share ends as a
    // success. If the answer has no URL, the link is built from the id: for the id "abc" it is the
    // web url followed by "/shared/abc".
    if (JsonHelper::boolForKey(*answer, "duplicate", false)) {
        std::string link = textOf(*answer, "URL");
        if (link.empty()) link = Constants::webUrl() + "/shared/" + id;
        TLOG_INFO("[QC] shareMessageData Success (Duplicate) - Status: {} URL: {}", textOf(*answer, "status"), link);
        return sendEvent(sharedEvent(kShared, link));
    }
    // Tested after the duplicate case, which may bring its own URL. For a new share the id is
    // needed, as it becomes the last part of the upload path.
    if (id.empty()) {
        TLOG_ERROR("[QC] shareMessage Success- Error, empty url");
        return sendEvent(sharedEvent(kShareFailed, {}, serviceBusy()));
    }
    shareMessageData(share.upload, id);
}

// Second step of a share. The bytes travel as a raw body, so the user goes in a header instead of
// a JSON field.
void TovikClient::shareMessageData(const std::vector<uint8_t>& data, const std::string& messageId) {
    // The id is the service's own; escaped all the same, as it becomes a path segment.
    auto request = HubWebRequest::make(getCustomization()->shareMessageUpload() + HubWebRequest::escaped(messageId), "POST");
    request.body = data;
    request.headers.emplace_back("Content-Length", std::to_string(data.size()));
    request.headers.emplace_back("Content-Type", "application/octet-stream");
    request.headers.emplace_back("User", AccountManager::getActiveAccount()->username());
    // The signature is over the id as the service gave it, not in its escaped form, whereas the
    // first step signs its JSON body.
    if (const auto sign = signature(*this, messageId)) request.headers.emplace_back("Sign", *sign);

    const auto answer = sendForObject(request, "[QC] shareMessageData failed. urlError:");
    if (!answer) {
        TLOG_ERROR("[QC] shareMessageData failed. No response");
        return sendEvent(sharedEvent(kUploadFailed, {}, serviceBusy()));
    }
    if (answer->contains("error")) {
        TLOG_ERROR("[QC] shareMessageData failed. Response:[ {} ]", answer->dump());
        // The service's message is passed on as it is and may be empty here; the busy text is used
        // only when there was no answer.
        return sendEvent(sharedEvent(kUploadFailed, {}, textOf(*answer, "message")));
    }
    TLOG_INFO("[QC] shareMessageData Success- Status: {} URL: {}", textOf(*answer, "status"), textOf(*answer, "URL"));
    sendEvent(sharedEvent(kShared, textOf(*answer, "URL")));
}

// --- Small workers (command thread) ---

void TovikClient::doCheckUser(const std::string& username) {
    // Tested when the command runs and not when it is queued, since the hub may have signed out in
    // between.
    if (!signedIn() || signingOut()) return;
    TLOG_INFO("[QC] Check user");
    // The comparison ignores case, so "Echo" and "ECHO" are skipped like "echo".
    if (username.empty() || Utils::toLowerCase(username) == "echo") {
        TLOG_ERROR("[QC] Skip check user -- invalid name");
        return;
    }
    const nlohmann::json command = {{TovikProtocol::command(), TovikProtocol::checkUser()}, {"username", username}};
    const auto body = JsonHelper::JSONData(command);
    auto request = std::make_shared<NetworkSimple>(shared_from_this(), body.value_or(std::vector<uint8_t>{}));
    request->runAsync(nullptr);
}

void TovikClient::doClearHistory() {
    if (!isHistoryAvailable()) return;
    const auto history = getHistory();
    // The hub lets go of the history before it is cleared, so getHistory() no longer hands it out
    // meanwhile; the local pointer still reaches it for clear().
    setHistory(nullptr);
    if (!history) return;
    history->clear();
    TLOG_INFO("[QC] Cleared history");
}

}  // namespace tovik
