// The push service's op on the network's control.
#include "testnet/NetworkControl.h"

#include "testnet/PushSender.h"
#include "testnet/TestNetwork.h"

namespace tovik::testnet {

void NetworkControl::addDevicePushOps() {
    reader_.addOp("device_push", [this](const nlohmann::json& request, const auto& reply) {
        const auto to = ControlLineReader::text(request, "to");
        // An absent kind becomes an empty text, which matches neither branch below and is refused
        // like an unknown one.
        const auto kind = ControlLineReader::text(request, "kind").value_or("");
        if (!to || to->empty()) return reply->fail("\"to\" must name a user");
        nlohmann::json payload;
        PushSender::Kind sent = PushSender::Kind::Voip;
        if (kind == "voip") {
            // The wake-up push carries no caller's details, so a "username" or "type" in the
            // request is ignored for this kind.
            payload = PushSender::checkUser();
        } else if (kind == "remote") {
            const auto sender = ControlLineReader::text(request, "username");
            const auto type = ControlLineReader::text(request, "type");
            if (!sender || sender->empty() || !type || type->empty())
                return reply->fail("a remote notification needs \"username\" and \"type\" texts");
            payload = PushSender::remoteNotification(*sender, *type);
            sent = PushSender::Kind::Remote;
        } else {
            return reply->fail("\"kind\" must be \"voip\" or \"remote\"");
        }
        std::string error;
        // The sender is made for this one push over the network's subscriptions. Port 0 stands for
        // failure, with the reason in error, so the reply is either that reason or the port used.
        const int port = PushSender(network_.subscriptions()).send(*to, sent, payload, &error);
        if (port == 0) return reply->fail(error);
        reply->succeed({{"port", port}});
    });
}

}  // namespace tovik::testnet
