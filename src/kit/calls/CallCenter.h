#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tovik::kit {
class DispatchQueue;
}

namespace tovik::kit::calls {

// A phone call the system knows: ringing or dialling (neither connected nor
// ended), connected, or ended.
struct Call {
    std::string id;
    bool connected = false;
    bool ended = false;
};

// The phone calls of the system: a fresh reading of those in progress, and a
// callback on a queue the caller names each time one changes. The default one
// sees no calls. Any thread.
class CallCenter {
public:
    using ChangeHandler = std::function<void(const Call&)>;
    virtual ~CallCenter() = default;

    // The installed test one, else the default.
    static std::shared_ptr<CallCenter> make();
    // Tests: make() answers this one until it is uninstalled (nullptr).
    static void install(std::shared_ptr<CallCenter> center);

    // The calls that have not been forgotten, ended ones included.
    virtual std::vector<Call> calls() const = 0;
    void setChangeHandler(ChangeHandler handler, std::shared_ptr<DispatchQueue> queue);

protected:
    // Queues the handler with the changed call.
    void callChanged(const Call& call);

private:
    mutable std::mutex mutex_;
    ChangeHandler handler_;  // under mutex_
    std::shared_ptr<DispatchQueue> queue_;  // under mutex_
};

// Calls that tests start, answer and end. Any thread.
class FakeCallCenter : public CallCenter {
public:
    static std::shared_ptr<FakeCallCenter> install();

    // A call rings (incoming) or dials.
    void startCall(const std::string& id);
    void answerCall(const std::string& id);
    // Ended: declined, hung up; it stays in the reading as ended.
    void endCall(const std::string& id);
    // Reports the call again, unchanged.
    void repeatChange(const std::string& id);

    std::vector<Call> calls() const override;

private:
    void update(const std::string& id, const std::function<void(Call&)>& change);

    mutable std::mutex callsMutex_;
    std::vector<Call> calls_;  // under callsMutex_
};

}  // namespace tovik::kit::calls
