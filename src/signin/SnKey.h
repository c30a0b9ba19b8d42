#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tovik {

class RsaKeyPublic;

// One cached supernode key: the key (none records that the last fetch failed), the
// supernode's host and when the entry was made (seconds since 1970, kit::Clock).
class SnKey {
public:
    static constexpr double kMaximumAgeSeconds = 300;

    SnKey(std::shared_ptr<RsaKeyPublic> key, std::string name);

    const std::shared_ptr<RsaKeyPublic>& get() const { return key_; }
    const std::string& name() const { return name_; }
    double ts() const { return ts_; }
    // Older than 300 s, for a key and a recorded failure alike.
    bool isOld() const;

private:
    std::shared_ptr<RsaKeyPublic> key_;
    std::string name_;
    double ts_;
};

// Supernode keys by host (case ignored), sorted by host, so that a host's key, or a
// failure to fetch it, is asked for at most once every 300 s. Any thread; the lock
// is never held during a fetch, so a slow fetch blocks only the thread that asked.
class SnKeyCache {
public:
    using Fetch = std::function<std::shared_ptr<RsaKeyPublic>(const std::string& host)>;

    explicit SnKeyCache(Fetch fetch) : fetch_(std::move(fetch)) {}

    std::shared_ptr<RsaKeyPublic> get(const std::string& host);

    SnKeyCache(const SnKeyCache&) = delete;
    SnKeyCache& operator=(const SnKeyCache&) = delete;

private:
    // The first entry whose host is not below the host.
    std::vector<SnKey>::iterator lowerBound(const std::string& host);

    const Fetch fetch_;
    std::mutex mutex_;
    std::vector<SnKey> keys_;
};

}  // namespace tovik
