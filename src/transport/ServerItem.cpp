/*
 * Orders queued operations by connection id, matches them by confirmation id and guards the
 * subscription that several threads may read or replace. Sorting and searching both end in
 * compareWithId, so a search by id follows the order the items were sorted in.
 */
#include "transport/ServerItem.h"

#include "foundation/Text.h"

namespace tovik {

ServerItem::ServerItem(std::shared_ptr<Subscription> subscription, std::string connectionId,
                       std::optional<std::string> confirmationId)
    : subscription_(std::move(subscription)),
      connectionId_(std::move(connectionId)),
      confirmationId_(std::move(confirmationId)) {}

const Comparator<ServerItem::Pointer>& ServerItem::getCompareBlock() {
    static const Comparator<Pointer> compare = [](const Pointer& left, const Pointer& right) {
        // Equal pointers include two nulls, so a null right below means that left is set; a null
        // left is left to compareWithId.
        if (left == right) return 0;
        if (!right) return 1;
        return compareWithId(left, right->connectionId_);
    };
    return compare;
}

int ServerItem::compareWithId(const Pointer& item, const std::string& connectionId) {
    if (!item) return -1;
    const int order = item->connectionId_.compare(connectionId);
    // string::compare promises only a sign, which is reduced here to -1, 0 or 1.
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

bool ServerItem::isConfirmationId(const std::optional<std::string>& confirmationId) const {
    // Two missing ids do not match: both must be present.
    return confirmationId && confirmationId_ && text::equalsIgnoreCase(*confirmationId, *confirmationId_);
}

std::shared_ptr<Subscription> ServerItem::subscription() const {
    std::lock_guard lock(syncObj_);
    return subscription_;
}

void ServerItem::setSubscription(std::shared_ptr<Subscription> subscription) {
    std::lock_guard lock(syncObj_);
    subscription_ = std::move(subscription);
}

}  // namespace tovik
