#pragma once

#include "foundation/Queue.h"
#include "requests/Context.h"

#include <cstdint>
#include <vector>

namespace tovik {

class Contact;
class HistoryItem;

// A status context of the voice message engine: one history entry for one
// contact, which may name several addresses. It holds the item and the contact but
// does not own them. Driven by the request's thread; accessors are locked.
class ContextSx : public Context {
public:
    using Addresses = Queue<std::shared_ptr<NetworkAddress>>;

    ContextSx(std::shared_ptr<HistoryItem> item, std::shared_ptr<Contact> contact, int itemType,
              std::vector<uint8_t> data, bool supernodeEncode);

    // The first address stays in address(); a second moves both into addresses()
    // and clears address(); later ones are appended to the list. Nil adds nothing.
    void addAddress(const std::shared_ptr<NetworkAddress>& address);
    // The list once a second address came, else nullptr.
    std::shared_ptr<Addresses> addresses() const;

    bool encodeForSuperNode() const { return encodeForSuperNode_; }
    void setEncodeForSuperNode(bool value) { encodeForSuperNode_ = value; }
    bool retrying() const { return retrying_; }
    void setRetrying(bool value) { retrying_ = value; }
    int itemType() const { return itemType_; }
    void setItemType(int value) { itemType_ = value; }
    std::shared_ptr<Contact> contact() const;
    std::shared_ptr<HistoryItem> historyItem() const;
    std::vector<uint8_t> data() const;
    std::string serverId() const;
    void setServerId(std::string serverId);

    // The address, else the address list, else "nil".
    std::string toString() const override;

private:
    std::atomic<bool> encodeForSuperNode_;
    std::atomic<bool> retrying_{false};
    std::atomic<int> itemType_;
    mutable std::mutex mutex_;
    std::shared_ptr<Contact> contact_;
    std::shared_ptr<HistoryItem> historyItem_;
    std::vector<uint8_t> data_;
    std::string serverId_;
    std::shared_ptr<Addresses> addresses_;
};

}  // namespace tovik
