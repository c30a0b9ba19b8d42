/*
 * Hands out the installed call centre or one without calls, and passes changes to a handler on its
 * queue. In the fake, each operation goes through update(), which edits the call under
 * callsMutex_, releases it and then reports a copy through callChanged().
 */
#include "kit/calls/CallCenter.h"

#include "kit/dispatch/DispatchQueue.h"

namespace tovik::kit::calls {
namespace {

class NoCalls : public CallCenter {
public:
    std::vector<Call> calls() const override { return {}; }
};

// Allocated once and never freed, like the pointer below, so both stay usable while other statics
// are destroyed at exit.
std::mutex& installedMutex() {
    static auto* mutex = new std::mutex();
    return *mutex;
}

std::shared_ptr<CallCenter>& installed() {
    static auto* center = new std::shared_ptr<CallCenter>();
    return *center;
}

}  // namespace

std::shared_ptr<CallCenter> CallCenter::make() {
    std::lock_guard lock(installedMutex());
    if (installed()) return installed();
    return std::make_shared<NoCalls>();
}

void CallCenter::install(std::shared_ptr<CallCenter> center) {
    std::lock_guard lock(installedMutex());
    installed() = std::move(center);
}

void CallCenter::setChangeHandler(ChangeHandler handler, std::shared_ptr<DispatchQueue> queue) {
    // Handler and queue change under one lock, so a change never pairs a new handler with an old
    // queue.
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
    queue_ = std::move(queue);
}

void CallCenter::callChanged(const Call& call) {
    ChangeHandler handler;
    std::shared_ptr<DispatchQueue> queue;
    {
        // Copied so that the lock is not held while queueing. A change already queued still goes
        // to the handler that was set when it happened.
        std::lock_guard lock(mutex_);
        handler = handler_;
        queue = queue_;
    }
    if (!handler) return;
    // Without a named queue the handler runs on the main one.
    if (!queue) queue = DispatchQueue::main();
    queue->async([handler, call] { handler(call); });
}

std::shared_ptr<FakeCallCenter> FakeCallCenter::install() {
    auto center = std::make_shared<FakeCallCenter>();
    CallCenter::install(center);
    return center;
}

void FakeCallCenter::update(const std::string& id, const std::function<void(Call&)>& change) {
    Call changed;
    {
        std::lock_guard lock(callsMutex_);
        auto it = calls_.begin();
        while (it != calls_.end() && it->id != id) ++it;
        // An unknown id is added, so answering or ending a call that was never started creates it.
        if (it == calls_.end()) it = calls_.insert(calls_.end(), Call{id});
        // Runs under callsMutex_, which is not recursive: the change must not call calls() or
        // update().
        change(*it);
        changed = *it;
    }
    callChanged(changed);
}

void FakeCallCenter::startCall(const std::string& id) {
    // Starting an id again clears both flags and keeps its place in the list: an ended call
    // becomes a ringing one.
    update(id, [](Call& call) { call = Call{call.id}; });
}

void FakeCallCenter::answerCall(const std::string& id) {
    update(id, [](Call& call) { call.connected = true; });
}

void FakeCallCenter::endCall(const std::string& id) {
    update(id, [](Call& call) { call.ended = true; });
}

void FakeCallCenter::repeatChange(const std::string& id) {
    update(id, [](Call&) {});
}

std::vector<Call> FakeCallCenter::calls() const {
    std::lock_guard lock(callsMutex_);
    return calls_;
}

}  // namespace tovik::kit::calls
