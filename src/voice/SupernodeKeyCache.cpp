/*
 * Answers from a small list of records, and on a miss fetches while holding the lock, then
 * refreshes the record in place or appends a new one. A null `fetch` behaves like a fetch that
 * fails.
 */
#include "voice/SupernodeKeyCache.h"

#include "kit/clock/Clock.h"

#include <algorithm>

namespace tovik {

SupernodeKeyCache::SupernodeKeyCache(KeyFetch fetch) : fetch_(std::move(fetch)) {}

std::shared_ptr<RsaKeyPublic> SupernodeKeyCache::getSupernodePublicKey(const std::string& host,
                                                                       bool fromNetworkAddress) {
    std::lock_guard lock(mutex_);
    auto record = std::find_if(arraySupernodeKeys_.begin(), arraySupernodeKeys_.end(),
                               [&](const SuperNodePublicKey& entry) { return entry.name == host; });
    if (record != arraySupernodeKeys_.end() && record->publicKey &&
        kit::Clock::nowSinceReferenceDate() - record->timeRetrieved < kMaximumAgeSeconds) {
        return record->publicKey;
    }
    auto key = fetch_ ? fetch_(host, fromNetworkAddress) : nullptr;
    if (!key) return nullptr;
    const double now = kit::Clock::nowSinceReferenceDate();
    // The iterator found before the fetch is still good here: the lock was held throughout and
    // nothing was added since.
    if (record != arraySupernodeKeys_.end()) {
        record->publicKey = key;
        record->timeRetrieved = now;
        return key;
    }
    arraySupernodeKeys_.push_back({host, key, now});
    // A 101st record drops the one fetched longest ago; on equal times min_element takes the
    // earlier one in the list.
    if (arraySupernodeKeys_.size() > kMaximumRecords) {
        arraySupernodeKeys_.erase(std::min_element(
            arraySupernodeKeys_.begin(), arraySupernodeKeys_.end(),
            [](const auto& a, const auto& b) { return a.timeRetrieved < b.timeRetrieved; }));
    }
    return key;
}

}  // namespace tovik
