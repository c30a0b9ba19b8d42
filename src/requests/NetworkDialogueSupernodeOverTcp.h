#pragma once

#include "requests/NetworkDialogue.h"

namespace tovik {

// The base of the requests to the supernode the client is subscribed to: one
// context without address, so the packet travels through the transport over the
// pipe. Over a TLS pipe the packet goes in clear and unsigned; over a plain pipe
// it is enciphered for the supernode's key and signed. Each good reply and each
// failed send or read feeds the time since the connection was made into the
// connection-quality meter.
class NetworkDialogueSupernodeOverTcp : public NetworkDialogue {
public:
    explicit NetworkDialogueSupernodeOverTcp(std::shared_ptr<RequestClient> client, bool disableQos = false);

    void setNetworkData(std::vector<uint8_t> data);
    std::vector<uint8_t> packetData() const;
    bool disableQos() const { return disableQos_; }
    double timeStart() const { return timeStart_; }

    std::optional<std::vector<uint8_t>> getMessage(const std::shared_ptr<Context>& context) override;
    std::shared_ptr<TovikConnection> createConnection(const std::shared_ptr<Context>& context) override;
    int64_t getTimeout() const override;
    void onSendError(const std::shared_ptr<Context>& context) override;
    void onSendComplete(const std::shared_ptr<Context>& context) override;
    void onReadError(const std::shared_ptr<Context>& context) override;
    bool onReadComplete(const std::shared_ptr<Context>& context) override;

    // Reports the time since the connection was made as one command round trip.
    void reportQos(bool success);
    // Records the first error text only, and then fails the request.
    void onError(const std::string& text);

private:
    const bool disableQos_;
    std::atomic<double> timeStart_{0};
    mutable std::mutex dataMutex_;
    std::vector<uint8_t> packetData_;
};

// A plain request over the pipe: a body of one command name, or a body given
// whole, whose only expected answer is a reply without error.
class NetworkSimple : public NetworkDialogueSupernodeOverTcp {
public:
    NetworkSimple(std::shared_ptr<RequestClient> client, const std::string& command);
    NetworkSimple(std::shared_ptr<RequestClient> client, std::vector<uint8_t> data, bool disableQos = false);
};

}  // namespace tovik
