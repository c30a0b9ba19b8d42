#pragma once

#include "requests/NetworkDialogueSupernodeOverTcp.h"

#include <optional>
#include <string>

namespace tovik {

// Tells the current supernode the user's status and capabilities
// ("status_update") over the pipe. success() is set by a good reply only.
class NetworkStatusUpdate : public NetworkSimple {
public:
    // status is a ContactStatus; a nil custom status is sent as the empty text.
    NetworkStatusUpdate(std::shared_ptr<RequestClient> client, int status,
                        const std::optional<std::string>& customStatus);

    // The JSON body: status word and text, connection rank, language, device id,
    // picture support, platform, protocol version, feature flags, codec names, and
    // the user's public key and own profile stamp where there are such.
    std::vector<uint8_t> generateStatusMessage(int status, const std::optional<std::string>& customStatus) const;

    int64_t getTimeout() const override;
};

}  // namespace tovik
