#pragma once

#include <functional>
#include <mutex>
#include <utility>

namespace tovik::testnet {

template <typename Signature>
class ReplaceableCallback;

// A callback that one thread may replace (or clear) while others call it: each call
// runs under the callback's own lock, and set() waits for a call in progress, so
// that once set() returns the one it replaced is not called any more and whatever
// that one reached may go. Calls are one at a time; the callee must not set() it.
template <typename Result, typename... Args>
class ReplaceableCallback<Result(Args...)> {
public:
    using Function = std::function<Result(Args...)>;

    void set(Function function) {
        std::lock_guard lock(mutex_);
        function_ = std::move(function);
    }

    // The callback's answer; without one, a value-initialized Result.
    Result operator()(Args... args) {
        std::lock_guard lock(mutex_);
        if (!function_) return Result();
        return function_(std::forward<Args>(args)...);
    }

private:
    std::mutex mutex_;
    Function function_;
};

}  // namespace tovik::testnet
