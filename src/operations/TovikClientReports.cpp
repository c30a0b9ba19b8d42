// Abuse reports against users, channels, users in a channel and pictures posted in
// a channel: one signed HTTP POST each to the service's report servers.
#include "hub/TovikClient.h"

#include "config/SystemInformation.h"
#include "contacts/ChannelUser.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "foundation/Constants.h"
#include "foundation/RsaKeys.h"
#include "wire/ClientKeyPairSource.h"
#include "hub/CommandDispatchTable.h"
#include "hub/events/Event.h"
#include "hub/events/NoticeEvents.h"
#include "kit/log/Log.h"
#include "media/ImageMessage.h"
#include "signin/HubWebRequest.h"

namespace tovik {

namespace {

using Id = InternalCommandId;
using nlohmann::json;

// Fills the value of the usage event for a picture report, where the other JSON reports give the
// type they were called with.
constexpr int kPictureReportValue = 7;

// A reason word by index; an index outside the list counts as the first.
const std::string& reason(const std::vector<std::string>& reasons, int64_t type) {
    // With three words, 2 gives the third, while 3 and -1 both give the first. The sign is tested
    // before the cast, as -1 would become a huge size_t. The list must hold at least one word, and
    // the result is a reference into it, valid only as long as the list is.
    return type >= 0 && type < static_cast<int64_t>(reasons.size()) ? reasons[static_cast<size_t>(type)] : reasons[0];
}

std::string orUnknown(const std::string& text) { return text.empty() ? "??" : text; }

// The account's pair when it can sign, else nullptr.
std::shared_ptr<RsaKeyPair> signingPair() {
    const auto pair = ClientKeyPairSource::currentKeyPair();
    // The validity test lets callers use the private key without a check of their own.
    return pair && pair->isValid() ? pair : nullptr;
}

// The request to url with the body, signed in the header when the account can sign.
kit::HttpRequest reportRequest(const std::string& url, const std::string& body, const std::string& signHeader) {
    // The body is set before signing because the signature is made over request.body; a change to
    // the body after this function would no longer match it. Without a usable pair, or when
    // signing fails, the request is still returned, just without the header.
    auto request = HubWebRequest::make(url, "POST");
    HubWebRequest::setBody(request, body);
    if (const auto pair = signingPair()) {
        if (const auto signature = pair->getKeyPrivate()->sign(request.body))
            request.headers.emplace_back(signHeader, *signature);
    }
    return request;
}

// The outcome of a JSON report: nothing when the answer is no JSON object.
struct JsonReportAnswer {
    // Holds a JSON object in each answer sendJsonReport returns, so callers can look up keys
    // without testing the type.
    json object;
    // The transport's error; empty when the exchange completed.
    std::string transportError;
};

std::optional<JsonReportAnswer> sendJsonReport(const std::string& url, const json& body, const char* logName) {
    // The JSON is turned into text once, and that same text is both signed and sent.
    auto request = reportRequest(url, body.dump(), "Sign");
    // Added after signing, which does no harm because the signature covers the body and not the
    // headers.
    request.headers.emplace_back("Content-Type", "application/json");
    const auto response = kit::HttpClient::send(request);
    // The last argument turns exceptions off: an empty or broken answer gives a discarded value,
    // which is_object() then refuses like an array or a plain number.
    auto answer = json::parse(response.bodyText(), nullptr, false);
    if (!answer.is_object()) return std::nullopt;
    // Logged before the move in the next line, which takes the content out of answer.
    TLOG_INFO("[QC] Report {} Response: {}", logName, answer.dump());
    return JsonReportAnswer{std::move(answer), response.error};
}

}  // namespace

// Each row unpacks a queued command for its worker. The keys must match those used where the
// command is queued: a misspelt one would still compile, and a text that cannot be read reaches
// the worker as an empty string.
void addReportCommandRows(CommandDispatchTable& table) {
    table.add(Id::REPORT_CHANNEL_USER, [](TovikClient& hub, const CommandValue& data) {
        hub.doReportChannelUser(data["channel"].asText().value_or(""), data["user"].asText().value_or(""),
                                data["message"].asText().value_or(""));
    });
    table.add(Id::REPORT_CHANNEL, [](TovikClient& hub, const CommandValue& data) {
        hub.doReportChannel(data["channel"].asText().value_or(""), data["type"].asInteger(),
                            data["message"].asText().value_or(""));
    });
    table.add(Id::REPORT_USER, [](TovikClient& hub, const CommandValue& data) {
        hub.doReportUser(data["user"].asText().value_or(""), data["type"].asInteger(),
                         data["message"].asText().value_or(""), data["channelname"].asText().value_or(""));
    });
    table.add(Id::REPORT_CHANNEL_IMAGE, [](TovikClient& hub, const CommandValue& data) {
        hub.doReportChannelImage(data["imageMessage"].asObject<ImageMessage>());
    });
}

void TovikClient::doReportChannelUser(const std::string& channel, const std::string& user, const std::string& message) {
    // Every value escaped whole as form data, so that a text holding "&" or "="
    // cannot add or replace a field.
    const auto field = [](const char* name, const std::string& value) {
        // Only the value is escaped; the names are fixed words from the lines below.
        return std::string(name) + "=" + HubWebRequest::escaped(value);
    };
    const std::string body = field("channel", channel) + "&" + field("user", user.empty() ? "eUnknown" : user) + "&" +
                             field("message", message) + "&" + field("reporter", username()) + "&" +
                             field("contactsCount", std::to_string(getContactList()->getContacts()->size())) + "&" +
                             field("platform", "iOS");
    // This report is form data with its signature under "X-Sign", while the JSON reports sign
    // under "Sign".
    const auto response = kit::HttpClient::send(reportRequest(Constants::abuseReportUrl(), body, "X-Sign"));
    if (!response.received()) TLOG_ERROR("[QC] DoReportChannelUser: error {}", response.error);
    const std::string answer = response.bodyText();
    // Success is the exact text "1". An exchange that failed also comes through here, so it can
    // log two errors: the transport's and this one.
    if (answer == "1") {
        sendEvent(std::make_shared<Event>(EVENT_CHANNEL_USER_REPORTED));
    } else {
        TLOG_ERROR("[QC] doReportChannelUser {} failed. Response:[ {} ]", user, answer);
    }
    // Sent whether or not the report was accepted, so it counts attempts;
    // EVENT_CHANNEL_USER_REPORTED is what marks success.
    sendEvent(TrackerEvent::initWithCategory("usage", "report", channel, 0, true));
}

void TovikClient::doReportChannel(const std::string& channel, int64_t type, const std::string&) {
    const json body = {{"channel", channel},
                       {"user", username()},
                       {"type", reason(reportChannelType(), type)},
                       {"language", language()},
                       {"app", SystemInformation::getVersion()}};
    // The transport error is looked at first, since a parsed object alone does not prove that the
    // exchange completed. After that, an object without an "error" key counts as success. When no
    // object came back, neither branch runs and only the usage event follows.
    if (const auto answer = sendJsonReport(Constants::channelAbuseReportUrl(), body, "Channel")) {
        if (!answer->transportError.empty()) {
            TLOG_ERROR("[QC] doReportChannel (urlError) {}", answer->transportError);
        } else if (!answer->object.contains("error")) {
            sendEvent(std::make_shared<Event>(EVENT_CHANNEL_REPORTED));
        } else {
            TLOG_ERROR("[QC] doReportChannel {} failed. Response:[ {} ]", channel, answer->object.dump());
        }
    }
    // The type goes out as it came in, not as the index used: 99 on a short list reports the first
    // reason word but records 99 here.
    sendEvent(TrackerEvent::initWithCategory("usage", "report_channel", channel, static_cast<double>(type), true));
}

// Sends the report for both doReportUser and doReportChannelImage and raises the same success
// event for them. The worker and reported arguments serve only the log lines.
void TovikClient::sendUserReport(const nlohmann::json& body, const char* worker, const std::string& reported) {
    if (const auto answer = sendJsonReport(Constants::userAbuseReportUrl(), body, "User")) {
        if (!answer->transportError.empty()) {
            TLOG_ERROR("[QC] {} (urlError) {}", worker, answer->transportError);
        } else if (!answer->object.contains("error")) {
            sendEvent(std::make_shared<Event>(EVENT_USER_REPORTED));
        } else {
            TLOG_ERROR("[QC] {} {} failed. Response:[ {} ]", worker, reported, answer->object.dump());
        }
    }
}

void TovikClient::doReportUser(const std::string& user, int64_t type, const std::string&, const std::string& channel) {
    const json body = {{"reported_user", orUnknown(user)},
                       {"user", orUnknown(username())},
                       {"channel", orUnknown(channel)},
                       {"type", reason(reportUserType(), type)},
                       {"language", language()},
                       {"app", SystemInformation::getVersion()}};
    sendUserReport(body, "doReportUser", user);
    sendEvent(TrackerEvent::initWithCategory("usage", "report_user", user, static_cast<double>(type), true));
}

void TovikClient::doReportChannelImage(const std::shared_ptr<ImageMessage>& image) {
    // Each step accepts a null from the one before and ends in an empty string, so the single test
    // below covers a missing image, author or contact as well as an empty name.
    const auto author = image ? image->author() : nullptr;
    const auto contact = image ? image->contact() : nullptr;
    const std::string user = author ? author->name() : std::string();
    const std::string channel = contact ? contact->name().value_or("") : std::string();
    const std::string guid = image ? image->messageGuid() : std::string();
    if (user.empty() || channel.empty() || guid.empty()) {
        TLOG_ERROR("[QC] doReportChannelImage missing value user:{} channel:{} guid: {}", user, channel, guid);
        // Leaves before the usage event too, so a refused picture report is not counted.
        return;
    }
    // The reason is a fixed word here, not one picked by index, and "image_id" tells the server
    // which picture is meant.
    const json body = {{"reported_user", user}, {"user", username()},   {"channel", channel},
                       {"type", "bad_image"},   {"image_id", guid},     {"language", language()},
                       {"app", SystemInformation::getVersion()}};
    sendUserReport(body, "doReportChannelImage", user);
    sendEvent(TrackerEvent::initWithCategory("usage", "report_user", user, kPictureReportValue, true));
}

}  // namespace tovik
