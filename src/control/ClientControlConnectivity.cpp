// The control's view of the platform around the client: the network and the
// application's transitions, through the same stand-ins the shell reads.
#include "control/ClientControl.h"

#include "app/TovikAppDelegate.h"
#include "kit/net/Reachability.h"

namespace tovik {

using kit::net::Reachability;

void ClientControl::addConnectivityOps() {
    TovikAppDelegate::sharedInstance().startWatchingReachability();
    reader_.addOp("network", [this](const auto& request, const auto& reply) { setNetwork(request, reply); });
}

void ClientControl::setNetwork(const nlohmann::json& request, const Reply& reply) {
    const auto state = ControlLineReader::text(request, "state");
    const auto radio = request.find("radio");
    if (radio != request.end() && !radio->is_string()) return reply->fail("\"radio\" must be a text");
    std::optional<Reachability::Status> status;
    if (state == "up" || state == "wifi") status = Reachability::Status::WiFi;
    if (state == "mobile") status = Reachability::Status::Cellular;
    if (state == "down") status = Reachability::Status::NotReachable;
    if (state && !status) return reply->fail("\"state\" must be \"up\", \"wifi\", \"mobile\" or \"down\"");
    if (!state && radio == request.end()) return reply->fail("give \"state\" or \"radio\"");
    if (radio != request.end()) Reachability::setRadioAccessTechnologyForTesting(radio->get<std::string>());
    if (status) Reachability::setStatusForTesting(status);
    reply->succeed();
}

}  // namespace tovik
