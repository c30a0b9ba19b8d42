#pragma once

#include "foundation/ContainerElement.h"
#include "transport/Subscription.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tovik {

// The base of the engine's queued operations: the connection id they are sorted by,
// the confirmation id of a send, and the owner to report to (held strongly until
// the operation ends or the owner detaches). The ids never change; the
// subscription is read and changed under the item's lock.
class ServerItem {
public:
    using Pointer = std::shared_ptr<ServerItem>;

    ServerItem(std::shared_ptr<Subscription> subscription, std::string connectionId,
               std::optional<std::string> confirmationId);
    virtual ~ServerItem() = default;

    // The order of the send and read queues: by connection id, case-sensitive
    // ordinal; a missing key (nil) sorts first.
    static const Comparator<Pointer>& getCompareBlock();
    // Where the item stands in that order against an item of the connection id: for
    // searches by id, which then build no item for the key.
    static int compareWithId(const Pointer& item, const std::string& connectionId);

    // Both set and equal without regard to case.
    bool isConfirmationId(const std::optional<std::string>& confirmationId) const;

    const std::string& connectionId() const { return connectionId_; }
    const std::optional<std::string>& confirmationId() const { return confirmationId_; }
    std::shared_ptr<Subscription> subscription() const;
    void setSubscription(std::shared_ptr<Subscription> subscription);

    ServerItem(const ServerItem&) = delete;
    ServerItem& operator=(const ServerItem&) = delete;

protected:
    mutable std::recursive_mutex syncObj_;
    std::shared_ptr<Subscription> subscription_;

private:
    const std::string connectionId_;
    const std::optional<std::string> confirmationId_;
};

}  // namespace tovik
