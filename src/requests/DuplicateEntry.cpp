#include "requests/DuplicateEntry.h"

#include "foundation/Text.h"
#include "kit/clock/Clock.h"

namespace tovik {

namespace {
// The folded key behind its length, so that no key and field can pass for another pair.
std::string prefixedIdentity(const std::string& foldedKey) {
    return std::to_string(foldedKey.size()) + ':' + foldedKey;
}
}  // namespace

DuplicateEntry::DuplicateEntry(std::string key)
    : key_(std::move(key)), timestamp_(kit::Clock::nowSinceReferenceDate()) {}

std::string DuplicateEntry::identity() const { return text::foldCase(key_); }

std::function<bool(const DuplicateEntry&, const DuplicateEntry&)> DuplicateEntry::getCb() {
    return [](const DuplicateEntry& a, const DuplicateEntry& b) { return a.timestamp() > b.timestamp(); };
}

DuplicateChannelInviteEntry::DuplicateChannelInviteEntry(std::string channelName, std::string inviter)
    : DuplicateEntry(std::move(channelName)), channelInviteFrom_(std::move(inviter)) {}

std::string DuplicateChannelInviteEntry::identity() const {
    return prefixedIdentity(DuplicateEntry::identity()) + text::foldCase(channelInviteFrom_);
}

DuplicateAlertEntry::DuplicateAlertEntry(std::string contactName, int32_t alertId)
    : DuplicateEntry(std::move(contactName)), alertId_(alertId) {}

std::string DuplicateAlertEntry::identity() const {
    return prefixedIdentity(DuplicateEntry::identity()) + std::to_string(alertId_);
}

}  // namespace tovik
