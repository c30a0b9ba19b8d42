#include "testnet/NetworkControl.h"

#include "testnet/TestNetwork.h"

namespace tovik::testnet {

NetworkControl::NetworkControl(TestNetwork& network)
    : network_(network), loginServers_(network.loginServers(), reader_) {
    reader_.addOp("fail_command", [this](const nlohmann::json& request, const auto& reply) {
        const auto command = ControlLineReader::text(request, "command");
        const auto error = request.find("error");
        if (!command || command->empty() || error == request.end() || !(error->is_string() || error->is_null()))
            return reply->fail("\"command\" must be a text and \"error\" a text or null");
        network_.commands().failCommand(*command, error->is_null() ? std::nullopt
                                                                   : std::optional(error->get<std::string>()));
        reply->succeed();
    });
    reader_.addOp("close_pipe", [this](const nlohmann::json&, const auto& reply) {
        network_.supernode().closePipes();
        reply->succeed();
    });
    reader_.addOp("records", [this](const nlohmann::json&, const auto& reply) {
        reply->succeed(network_.records());
    });
}

}  // namespace tovik::testnet
