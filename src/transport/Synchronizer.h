#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace tovik {

// Lets a thread wait, by tag, for a callback of a socket. Tags are numbers unique
// per socket for its life, the first 10001. The socket issues and releases tags on
// its callback queue; a signal for a tag that is released (or was never issued, as
// 0 is not) is ignored. wait() blocks without a time limit: the socket guarantees
// that every awaited operation ends in a callback, and never waits on the queue
// that delivers the callbacks. Any thread.
class Synchronizer {
public:
    Synchronizer() = default;

    long nextTag();
    // Whether the tag is issued and not yet released: the one kind a wait may be for.
    bool isIssued(long tag) const;
    // Blocks while the tag's operation is awaited; returns at once for an unknown tag.
    void wait(long tag);
    void signal(long tag) { signal(tag, std::nullopt); }
    void signal(long tag, std::optional<int64_t> result);
    std::optional<int64_t> getResult(long tag) const;
    void signalAll();
    void releaseTag(long tag);

    Synchronizer(const Synchronizer&) = delete;
    Synchronizer& operator=(const Synchronizer&) = delete;

private:
    struct Waiting {
        std::condition_variable condition;
        bool flag = true;
        std::optional<int64_t> result;
    };

    mutable std::mutex mutex_;
    std::map<long, std::shared_ptr<Waiting>> tags_;
    long index_ = 10000;
};

}  // namespace tovik
