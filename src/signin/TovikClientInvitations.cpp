// The hub's invitations, channel votes and problem reports. The queued operations
// only hand their data to a worker; the others ask the service's web servers on
// the caller's thread and block it until the answer (at most the 15 s time-out).
// Every outside value goes into the URL or form escaped, so that none can change
// what is asked for.
#include "config/Customization.h"
#include "config/SystemInformation.h"
#include "config/TovikConfigKeys.h"
#include "contacts/ChannelInvitation.h"
#include "foundation/Constants.h"
#include "foundation/Version.h"
#include "hub/Command.h"
#include "hub/TovikClient.h"
#include "hub/events/NoticeEvents.h"
#include "kit/log/Log.h"
#include "wire/TovikProtocol.h"
#include "signin/AccountManager.h"
#include "signin/HubWebRequest.h"
#include "signin/InvitationAnswers.h"


namespace tovik {

namespace {

std::string activeUsername() { return AccountManager::getActiveAccount()->username(); }

// The answer's text as JSON, or nothing.
std::optional<nlohmann::json> parsed(const kit::HttpResponse& response) {
    auto json = nlohmann::json::parse(response.bodyText(), nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    return json;
}

kit::HttpResponse getJson(const std::string& url, const char* errorLine) {
    auto request = HubWebRequest::make(url);
    request.headers.emplace_back("Content-Type", "application/json");
    auto response = kit::HttpClient::send(request);
    if (!response.received()) TLOG_ERROR("[QC] {} error: {}", errorLine, response.error);
    return response;
}

}  // namespace

// --- Queued operations (any thread) ---

void TovikClient::inviteUsersToChannel(const std::string& channelName, const std::optional<std::vector<std::string>>& users) {
    if (channelName.empty() || !users || users->empty()) return;
    CommandValue::Dictionary data{{TovikConfigKeys::cSchannelname(), channelName},
                                  {"invitedusers", CommandValue::texts(*users)}};
    queueCommand(std::make_shared<Command>(InternalCommandId::CHANNEL_INVITATION, CommandValue(std::move(data))));
}

void TovikClient::channelVote(const std::string& channelName, const std::string& vid, const std::string& action) {
    if (channelName.empty() || vid.empty() || action.empty()) {
        TLOG_ERROR("[QC] channelVote: {} {} {}", channelName, vid, action);
        return;
    }
    CommandValue::Dictionary data{{TovikConfigKeys::cSchannelname(), channelName},
                                  {TovikProtocol::vid(), vid},
                                  {TovikProtocol::action(), action}};
    queueCommand(std::make_shared<Command>(InternalCommandId::CHANNEL_VOTE, CommandValue(std::move(data))));
}

void TovikClient::submitReport(const std::optional<std::string>& reportText) {
    CommandValue::Dictionary data{{"reportText", reportText.value_or("")}};
    queueCommand(std::make_shared<Command>(InternalCommandId::SUBMIT_REPORT, CommandValue(std::move(data))));
}

// --- Web requests (the caller's thread) ---

void TovikClient::submitMiniReport(const std::optional<std::string>& reportText, const std::optional<std::string>& error) {
    std::string report = reportText.value_or("");
    sendEvent(InfoEvent::initWithType(InfoEvent::INFO_STATUS, "status.sending_report"));
    report += "\n----------------------\n" + SystemInformation::dump() + "----------------------\n\n" +
              "[-------> Non-fatal exception <-----]\n" + error.value_or("") + "\n[-----------------------------------]";
    auto request = HubWebRequest::make(getCustomization()->problemReportUrl(), "POST");
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    HubWebRequest::setBody(
        request, HubWebRequest::formBody({{"username", activeUsername()}, {"version", Version::getAppVersion()}, {"data", report}}));
    const auto response = kit::HttpClient::send(request);
    if (response.received() && response.bodyText() == "1") {
        TLOG_INFO("[QC] submitReport Success");
        sendEvent(Event::initWithType(EVENT_REPORT_SENT));
        return;
    }
    TLOG_ERROR("[QC] submitReport failed. Response:[ {} ]", response.received() ? response.bodyText() : response.error);
}

std::string TovikClient::generateInvitation(const std::vector<std::string>& recipients,
                                            const std::vector<std::shared_ptr<ChannelInvitation>>& channels) {
    nlohmann::json invitation = {{"from", activeUsername()}, {"to", recipients}, {"app", SystemInformation::getVersion()}};
    nlohmann::json list = nlohmann::json::array();
    for (const auto& channel : channels) {
        if (!channel) continue;
        nlohmann::json entry = {{TovikProtocol::name(), channel->channelName()}};
        const auto hash = channel->passwordHash().value_or("");
        if (!hash.empty()) entry[TovikProtocol::passwordHashLong()] = hash;
        list.push_back(std::move(entry));
    }
    if (!list.empty()) invitation[TovikProtocol::channels()] = std::move(list);

    auto request = HubWebRequest::make(Constants::generateInviteUrl(), "POST");
    request.headers.emplace_back("Content-Type", "application/json");
    HubWebRequest::setBody(request, invitation.dump());
    const auto response = kit::HttpClient::send(request);
    if (!response.received()) TLOG_ERROR("[QC] Generate Invitation error: {}", response.error);
    const auto answer = parsed(response);
    if (!answer || !answer->is_object()) return "";
    const auto code = answer->find(TovikProtocol::code());
    return code != answer->end() && code->is_string() ? code->get<std::string>() : "";
}

std::optional<nlohmann::json> TovikClient::getInvitationsByCode(const std::string& code) {
    return parsed(getJson(Constants::inviteInfoUrl() + "/" + HubWebRequest::escaped(code), "GetInvitationsByCode"));
}

std::optional<std::vector<std::shared_ptr<Contact>>> TovikClient::getInvitationsByEmail(const std::string& email,
                                                                                         const std::string& phone) {
    if (email.empty() && phone.empty()) return std::nullopt;
    std::string url = Constants::inviteInfoUrl() + "-all?";
    if (!email.empty()) url += "email=" + HubWebRequest::escaped(email);
    if (!email.empty() && !phone.empty()) url += "&";
    if (!phone.empty()) url += "phone=" + HubWebRequest::escaped(phone);
    return InvitationAnswers::contactsFrom(getJson(url, "GetInvitationsByEmail").bodyText());
}

std::vector<std::string> TovikClient::getChannelsFromHash(const std::vector<std::string>& hashes) {
    // The commas stay: they separate the hashes.
    std::string joined;
    for (size_t i = 0; i < hashes.size(); ++i) joined += (i == 0 ? "" : ",") + HubWebRequest::escaped(hashes[i]);
    return InvitationAnswers::channelNamesFrom(getJson(Constants::channelHashUrl() + joined, "getChannelsFromHash").bodyText());
}

}  // namespace tovik
