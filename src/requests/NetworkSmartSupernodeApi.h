#pragma once

#include "requests/NetworkDialogueSupernodeOverTcp.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace tovik {

// One contact-list edit carried to the current supernode over the pipe, for
// accounts whose contact list the supernode edits. Only the eleven edit commands
// of verifyCommand() are ever sent: any other command data leaves the request
// without a body, so nothing goes out and the request fails with "connect error"
// (the refusal is logged with the command's name). Waits 20 s for the reply.
//
// Threads: as every request.
class NetworkSmartSupernodeApi : public NetworkDialogueSupernodeOverTcp {
public:
    NetworkSmartSupernodeApi(std::shared_ptr<RequestClient> client, const nlohmann::json& commandData);

    // YES for the eleven edit commands the supernode takes; NO for any other or none.
    static bool verifyCommand(const std::optional<std::string>& command);

    // Nothing for a refused command, so that the engine sends nothing.
    std::optional<std::vector<uint8_t>> getMessage(const std::shared_ptr<Context>& context) override;
    int64_t getTimeout() const override;
};

}  // namespace tovik
