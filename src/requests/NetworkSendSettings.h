#pragma once

#include "requests/NetworkDialogueSupernodeOverTcp.h"

namespace tovik {

// Sends the push and keep-alive settings again to the current supernode: a
// "subscribe" that keeps every subscription and carries only settings. The
// keep-alive figures are the built-in supernode and relay time-outs of the
// current network type. success() is set by a good reply only.
class NetworkSendSettings : public NetworkDialogueSupernodeOverTcp {
public:
    explicit NetworkSendSettings(std::shared_ptr<RequestClient> client);

    // The JSON body.
    std::vector<uint8_t> generateMessage() const;
};

}  // namespace tovik
