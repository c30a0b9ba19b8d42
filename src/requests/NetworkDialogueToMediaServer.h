#pragma once

#include "requests/NetworkDialogue.h"

namespace tovik {

// The base of the picture requests: the media servers holding a picture are tried
// one at a time, in order, over TCP connections of the request's own with the TLS
// setting and realm of the current supernode location; a server that cannot be
// reached, refuses the send or does not answer gives way to the next. The packet
// is signed, neither compressed nor enciphered. The subclass sets success.
class NetworkDialogueToMediaServer : public NetworkDialogue {
public:
    NetworkDialogueToMediaServer(std::shared_ptr<RequestClient> client, const std::vector<std::string>& mediaServers);

    // Replaces the servers still to try with the parsed TCP forms of the texts.
    void addServerAddresses(const std::vector<std::string>& servers);
    // Starts a context for the next server, if any is left.
    void addContext();
    std::vector<std::shared_ptr<NetworkAddress>> serverAddresses() const;
    std::vector<uint8_t> packetData() const;
    void setPacketData(std::vector<uint8_t> data);

    std::shared_ptr<TovikConnection> createConnection(const std::shared_ptr<Context>& context) override;
    std::optional<std::vector<uint8_t>> getMessage(const std::shared_ptr<Context>& context) override;
    int64_t getTimeout() const override;
    void onConnectError(const std::shared_ptr<Context>& context) override;
    void onSendError(const std::shared_ptr<Context>& context) override;
    void onReadError(const std::shared_ptr<Context>& context) override;
    // Records the failure and moves on to the next server; the request does not fail.
    void onContextError(const std::shared_ptr<Context>& context, const std::string& info);

private:
    mutable std::mutex fieldsMutex_;
    std::vector<uint8_t> packetData_;
    std::vector<std::shared_ptr<NetworkAddress>> serverAddresses_;
};

}  // namespace tovik
