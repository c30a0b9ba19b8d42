#pragma once

#include "testnet/Supernode.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <string>
#include <vector>

namespace tovik::testnet {

class SubscribeAnswerer;

// The supernode's relay of receipts sent to it rather than to a client (a retry
// to the recipient's alternate location): a "receipt" without a routing line,
// its body opened with the supernode's key when enciphered for it, goes down the
// pipe of the user it names in "to", signed by the supernode and naming its
// sender in "on_behalf". The sender hears success, or "no recipient" when that
// user has no pipe. Other requests are left to the answerers after it.
//
// Answers on the supernode's I/O thread; must not outlive the supernode or the
// signer. relayed() may be called from any thread.
class ReceiptRelay {
public:
    ReceiptRelay(Supernode& supernode, const SubscribeAnswerer& signer);
    ~ReceiptRelay();

    // The bodies sent on, "on_behalf" included, in order.
    std::vector<nlohmann::json> relayed() const;

    ReceiptRelay(const ReceiptRelay&) = delete;
    ReceiptRelay& operator=(const ReceiptRelay&) = delete;

private:
    std::optional<std::vector<std::vector<uint8_t>>> answer(const ReceivedRequest& request);

    Supernode& supernode_;
    const SubscribeAnswerer& signer_;
    int answererNumber_ = 0;
    mutable std::mutex mutex_;
    std::vector<nlohmann::json> relayed_;
    int relaysMade_ = 0;
};

}  // namespace tovik::testnet
