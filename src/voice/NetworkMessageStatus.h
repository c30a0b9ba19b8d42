#pragma once

#include "requests/NetworkDialogue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

class ContextSx;
class HistoryItem;
class TovikClient;

// The status codes of the "receipt" command. This client sends only Received.
enum ReceiptStatus : int32_t {
    ReceiptStatusReceived = 1,
    ReceiptStatusViewed = 2,
    ReceiptStatusErrorFatal = 3,
    ReceiptStatusErrorResend = 4,
};

// "receipt" commands to the senders of incoming entries: one context per receipt,
// to the contact's valid locations, or on a retry to its alternate location over
// TCP, enciphered for that supernode. Each context reports its own outcome to the
// hub (a single receipt or a batch, by the status type), exactly once: a receipt that cannot
// be sent, for want of a key or a connection, is reported as failed like one that
// was refused, and it never ends the other receipts of the request.
//
// Runs on its request thread "Tovik_NetworkMessageStatus"; the outcomes are called
// there and the hub moves its work to the client queue.
class NetworkMessageStatus : public NetworkDialogue {
public:
    static constexpr int32_t kSingle = 1;
    static constexpr int32_t kBatch = 2;

    // statusType: kSingle or kBatch; any other reports nothing.
    NetworkMessageStatus(std::shared_ptr<TovikClient> client, int32_t statusType);

    // YES when a context was added: without a contact, a body for the kind or a
    // usable location, nothing is added.
    bool add(const std::shared_ptr<HistoryItem>& item, const std::shared_ptr<Contact>& contact, int32_t itemType,
             int32_t status, const std::string& serverId, double time, bool retrying);
    int getContextCount() const;
    // Hands one receipt's outcome to the hub's completion for the status type.
    void onComplete(bool success, const std::shared_ptr<ContextSx>& context, const std::optional<std::string>& error);

    // The name sent in "for": "audio", "alert", "image" or "location"; none for
    // any other kind.
    static std::optional<std::string> getTypeName(int32_t kind);
    // The six-member body; none for a kind without a name. time: seconds since
    // 1970 (server-corrected).
    static std::optional<std::vector<uint8_t>> getStatus(const std::shared_ptr<Contact>& contact, int32_t kind,
                                                        int32_t status, const std::string& serverId, double time);
    static std::string statusToProtocolString(int32_t status);

    std::optional<std::vector<uint8_t>> getMessage(const std::shared_ptr<Context>& context) override;
    int64_t getTimeout() const override;
    void onConnectError(const std::shared_ptr<Context>& context) override;
    void onSendError(const std::shared_ptr<Context>& context) override;
    void onReadError(const std::shared_ptr<Context>& context) override;
    bool onReadComplete(const std::shared_ptr<Context>& context) override;

private:
    // The failed context's outcome, with the request left running for the others.
    void reportFailure(const char* step, const std::shared_ptr<Context>& context);

    const int32_t nst_;
    // The hub the request was made for, beside client(): this request asks it for more.
    const std::shared_ptr<TovikClient> hub_;
};

}  // namespace tovik
