#include "signin/SnKey.h"

#include "foundation/Text.h"
#include "kit/clock/Clock.h"

#include <algorithm>

namespace tovik {

SnKey::SnKey(std::shared_ptr<RsaKeyPublic> key, std::string name)
    : key_(std::move(key)), name_(std::move(name)), ts_(kit::Clock::now()) {}

bool SnKey::isOld() const { return ts_ + kMaximumAgeSeconds < kit::Clock::now(); }

std::vector<SnKey>::iterator SnKeyCache::lowerBound(const std::string& host) {
    return std::lower_bound(keys_.begin(), keys_.end(), host, [](const SnKey& entry, const std::string& text) {
        return text::compareIgnoreCase(entry.name(), text) < 0;
    });
}

std::shared_ptr<RsaKeyPublic> SnKeyCache::get(const std::string& host) {
    {
        std::lock_guard lock(mutex_);
        const auto it = lowerBound(host);
        if (it != keys_.end() && text::equalsIgnoreCase(it->name(), host)) {
            if (!it->isOld()) return it->get();
            keys_.erase(it);
        }
    }
    auto key = fetch_(host);
    std::lock_guard lock(mutex_);
    const auto it = lowerBound(host);
    SnKey entry(key, host);
    if (it != keys_.end() && text::equalsIgnoreCase(it->name(), host)) *it = std::move(entry);
    else keys_.insert(it, std::move(entry));
    return key;
}

}  // namespace tovik
