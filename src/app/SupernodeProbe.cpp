#include "app/SupernodeProbe.h"

#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "protocol/TovikProtocol.h"
#include "transport/ConnectionUdp.h"
#include "transport/NetworkResult.h"
#include "transport/QAsyncSocket.h"
#include "transport/Server.h"

#include <thread>

namespace tovik {

namespace {

// Sends one request on the connection and waits for its confirmation.
bool confirmed(const std::shared_ptr<NetworkAddress>& target, const char* way) {
    auto connection = std::make_shared<ConnectionUdp>();
    connection->connect(target);
    std::optional<std::string> confirmationId = connection->createConfirmationId();
    std::string body = R"({"command":"ping"})";
    auto packet = TovikProtocol::getCommandHeader(std::vector<uint8_t>(body.begin(), body.end()), "tovik",
                                                  connection->connectionId().value_or(""),
                                                  confirmationId.value_or(""), false, "", std::string());
    if (!packet) return false;
    packet->insert(packet->end(), body.begin(), body.end());
    double started = kit::Clock::monotonic();
    if (connection->send(*packet, true) == NetworkResult::NR_NetworkError) return false;
    while (!connection->isSendFinished() && !connection->isSendFailed())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    bool done = connection->isSendFinished();
    if (done)
        TLOG_INFO("[App] Supernode confirmed a request over {} in {:.1f} ms", way,
                  (kit::Clock::monotonic() - started) * 1000);
    else
        TLOG_ERROR("[App] Supernode did not confirm a request over {}", way);
    connection->disconnect();
    return done;
}

}  // namespace

bool SupernodeProbe::run(const std::string& address) {
    auto udp = std::make_shared<NetworkAddress>(address);
    if (!udp->isValidClientAddress()) {
        TLOG_ERROR("[App] Not a supernode address: {}", address);
        return false;
    }
    udp->setRank(40);
    auto server = Server::get();
    server->startWithUsername("tovik", {}, nullptr, 0, false, std::nullopt, false, false);
    auto pipe = QAsyncSocket::create(server);
    NetworkAddress tcp(*udp, true);
    bool ok = pipe->connectTo(tcp, kTimeoutSeconds);
    if (ok) {
        server->setSocketTcpPipe(pipe);
        ok = confirmed(udp, "UDP") && confirmed(nullptr, "the pipe");
    } else {
        TLOG_ERROR("[App] Cannot reach the supernode's TCP port at {}", tcp.toString(true));
    }
    server->stop();
    return ok;
}

}  // namespace tovik
