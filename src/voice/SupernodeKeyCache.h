#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tovik {

class RsaKeyPublic;

// Public keys of supernodes, by supernode name or by address text, so that a key is
// fetched from the login server at most once every 300 seconds per name or address.
// The hub owns one for the life of the process (TovikClient::getSupernodePublicKey).
//
// Any thread. The lock is held across the blocking fetch, so that concurrent
// look-ups of a stale or unknown key make one fetch, not one each.
class SupernodeKeyCache {
public:
    // Fetches a key, blocking: by address text (fromNetworkAddress YES) or by
    // supernode name; nullptr when none can be had.
    using KeyFetch = std::function<std::shared_ptr<RsaKeyPublic>(const std::string& text, bool fromNetworkAddress)>;

    static constexpr double kMaximumAgeSeconds = 300.0;
    static constexpr size_t kMaximumRecords = 100;

    explicit SupernodeKeyCache(KeyFetch fetch);

    // The key cached for the text when it was fetched less than 300 s ago (on
    // kit::Clock), else a fresh one from the fetch, which then replaces it. nullptr
    // when the fetch fails: a failed fetch is not cached, and a stale key is not
    // answered, so the next look-up tries again.
    std::shared_ptr<RsaKeyPublic> getSupernodePublicKey(const std::string& host, bool fromNetworkAddress);

    SupernodeKeyCache(const SupernodeKeyCache&) = delete;
    SupernodeKeyCache& operator=(const SupernodeKeyCache&) = delete;

private:
    struct SuperNodePublicKey {
        std::string name;
        std::shared_ptr<RsaKeyPublic> publicKey;
        double timeRetrieved = 0;  // seconds since the reference date
    };

    const KeyFetch fetch_;
    std::mutex mutex_;
    std::vector<SuperNodePublicKey> arraySupernodeKeys_;
};

}  // namespace tovik
