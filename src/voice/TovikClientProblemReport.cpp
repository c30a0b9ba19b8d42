// The problem report: the user's text with a snapshot of the device, the
// connection, the memory, the configuration and the in-memory log, posted to the
// edition's report page. Command 103 runs it on the command thread, whether the
// user or a supernode push asked for it.
#include "hub/TovikClient.h"

#include "config/Customization.h"
#include "config/SystemInformation.h"
#include "config/TovikConfig.h"
#include "foundation/LocalLog.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/events/NoticeEvents.h"
#include "kit/ThreadName.h"
#include "kit/device/MemoryUse.h"
#include "kit/log/Log.h"
#include "signin/AccountManager.h"
#include "signin/HubWebRequest.h"
#include "transport/QualityOfService.h"

#include <fmt/format.h>

#include <algorithm>

namespace tovik {

namespace {
constexpr const char* kReportTextKey = "reportText";
constexpr const char* kSeparator = "----------------------\n";

std::string memoryLines() {
    const auto use = kit::MemoryUse::current();
    if (!use) return "";
    const float totalMb = static_cast<float>(use->physicalBytes) * (1.0f / 1048576.0f);
    return fmt::format("Resident: {} MB\nVirtual:  {} MB\nTotal:    {:.2f} MB\n", use->residentBytes >> 20,
                       use->virtualBytes >> 20, totalMb);
}
}  // namespace

void addProblemReportCommandRows(CommandDispatchTable& table) {
    table.add(InternalCommandId::SUBMIT_REPORT, [](TovikClient& hub, const CommandValue& data) {
        hub.doSubmitReport(data[kReportTextKey].asText());
    });
}

std::string TovikClient::problemReportText(const std::optional<std::string>& reportText,
                                           const std::string& configForLog) const {
    std::string report = reportText.value_or("");
    report += "\n";
    report += kSeparator;
    report += SystemInformation::dump();
    report += SystemHelper::reportLanguage();
    const auto qos = getQualityOfService();
    report += fmt::format("QoS: {}\n", qos ? qos->logString() : std::string("(null)"));
    report += fmt::format("Run Time:{:.2f} minutes\n", Tovik::getApp().timeRunning() / 60.0);
    report += fmt::format("Thread: [ {} ]\n", kit::currentThreadName());
    report += memoryLines();
    report += kSeparator;
    report += configForLog;
    report += "\n";
    report += kSeparator;
    report += "\n";
    report += LocalLog::getLog();
    return report;
}

kit::HttpRequest TovikClient::problemReportRequest(const std::string& report) const {
    const auto account = AccountManager::getActiveAccount();
    const std::string network = account ? account->network() : std::string();
    std::string username = account ? account->username() : std::string();
    if (!network.empty()) username += "." + network;
    const auto customization = getCustomization();
    auto request = HubWebRequest::make(customization->problemReportUrl(), "POST");
    request.headers.erase(std::remove_if(request.headers.begin(), request.headers.end(),
                                         [](const auto& header) { return header.first == "User-Agent"; }),
                          request.headers.end());
    request.headers.emplace_back("User-Agent", fmt::format("{}{}/{}", customization->appName(),
                                                           network.empty() ? "" : "@Vemtrix", "iOS"));
    // Each value is escaped whole, the user name's "&" and "=" included, so that
    // no text can add a field of its own.
    HubWebRequest::setBody(request, HubWebRequest::formBody({{"username", username},
                                                             {"version", Version::getAppVersionRead()},
                                                             {"data", report}}));
    return request;
}

void TovikClient::doSubmitReport(const std::optional<std::string>& reportText) {
    const std::string configForLog = TovikConfig::get()->getConfigForLog().dump();
    sendEvent(InfoEvent::initWithType(InfoEvent::INFO_STATUS, "status.sending_report"));
    const auto response = kit::HttpClient::send(problemReportRequest(problemReportText(reportText, configForLog)));
    if (response.received() && response.bodyText() == "1") {
        TLOG_INFO("[QC] submitReport Success");
        sendEvent(Event::initWithType(EVENT_REPORT_SENT));
        return;
    }
    TLOG_ERROR("[QC] submitReport failed. Response:[ {} ]", response.received() ? response.bodyText() : response.error);
    sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_REPORT_NOT_SENT));
}

}  // namespace tovik
