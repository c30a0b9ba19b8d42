// What the client asks of the application shell that needs no shell to answer.
#include "hub/ApplicationShell.h"

#include "foundation/Text.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/crash/CrashReporter.h"
#include "kit/log/Log.h"
#include "kit/net/Reachability.h"
#include "ptt/PTTController.h"

#include <string_view>

namespace tovik {

using kit::net::Reachability;

bool ApplicationShell::isConnected() { return Reachability::currentStatus() != Reachability::Status::NotReachable; }

int ApplicationShell::radioTechnologyRank() const {
    return rankFromRadioTechnology(Reachability::radioAccessTechnology().value_or(""));
}

int ApplicationShell::rankFromRadioTechnology(const std::string& technology) {
    if (technology.empty()) TLOG_INFO("[QAD]->rankFromRadioTechnology: Empty Technology string");
    constexpr std::string_view kPrefix = "CTRadioAccessTechnology";
    std::string_view name = technology;
    if (text::startsWithIgnoreCase(name, kPrefix)) name.remove_prefix(kPrefix.size());
    const auto is = [name](std::string_view technologyName) { return text::equalsIgnoreCase(name, technologyName); };
    const int rank = is("GPRS") || is("Edge") || is("CDMA1x") ? 0 : is("LTE") ? 40 : 20;
    TLOG_INFO("[QAD] rankFromRadioTechnology: {} rank: {}", technology, rank);
    return rank;
}

void ApplicationShell::sendException(const std::exception& exception, const std::string& error) {
    kit::crash::CrashReporter::log(error + " (" + exception.what() + ")");
}

void ApplicationShell::onPttDown(const std::string& source) {
    PTTController::instance().pttDown(source, [] { Tovik::getClient()->onMessageStateChanged(); });
}

void ApplicationShell::onPttUp(const std::string& source) {
    PTTController::instance().pttUp(source, [] { Tovik::getClient()->onMessageStateChanged(); });
}

void ApplicationShell::onPttToggle(const std::string& source) {
    PTTController::instance().pttToggle(source, [] { Tovik::getClient()->onMessageStateChanged(); });
}

const std::shared_ptr<WatchKitManager>& ApplicationShell::getWatchKitManager() const {
    static const auto* none = new std::shared_ptr<WatchKitManager>();  // never destroyed
    return *none;
}

}  // namespace tovik
