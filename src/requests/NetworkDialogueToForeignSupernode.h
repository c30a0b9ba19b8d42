#pragma once

#include "requests/NetworkDialogue.h"

namespace tovik {

// The base of requests to one supernode named by its address, over a TCP (or
// TLS, as the address says) connection of the request's own: a signed header and
// the JSON body in clear. The subclass sets the body and decides success.
class NetworkDialogueToForeignSupernode : public NetworkDialogue {
public:
    NetworkDialogueToForeignSupernode(std::shared_ptr<RequestClient> client, std::shared_ptr<NetworkAddress> supernode,
                                      bool isVoIP = false);

    bool isVoIP() const { return isVoIP_; }
    std::vector<uint8_t> packetData() const;
    void setPacketData(std::vector<uint8_t> data);

    std::optional<std::vector<uint8_t>> getMessage(const std::shared_ptr<Context>& context) override;
    std::shared_ptr<TovikConnection> createConnection(const std::shared_ptr<Context>& context) override;
    int64_t getTimeout() const override;

private:
    const bool isVoIP_;
    mutable std::mutex dataMutex_;
    std::vector<uint8_t> packetData_;
};

}  // namespace tovik
