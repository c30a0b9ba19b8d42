#pragma once

#include "foundation/Signaler.h"
#include "transport/ConnectionUdp.h"
#include "transport/Server.h"

#include <atomic>
#include <memory>
#include <thread>

namespace tovik {

// The transport connection a request makes by default: it wakes the request's run
// loop whenever the transport reports progress (a send written or confirmed, a
// reply queued, a failure), so that the loop's next pass comes at once instead of
// after its wait. The callbacks come from the transport: on the sending thread
// (the first pass), the receiving queue (a reply) or the engine thread.
class WakingConnectionUdp : public ConnectionUdp {
public:
    explicit WakingConnectionUdp(std::weak_ptr<Signaler> wake) : wake_(std::move(wake)) {}

    int send(const std::vector<uint8_t>& data, bool confirmDelivery) override {
        sendingThread_ = std::this_thread::get_id();
        const int result = ConnectionUdp::send(data, confirmDelivery);
        sendingThread_ = std::thread::id();
        return result;
    }
    // A pipe send completes when written (through onTcpSendComplete) and again when
    // its reply confirms it: only the first changes anything the loop looks at.
    // Two that meet may both wake the loop, never neither, so the test needs no
    // lock of its own. A pipe write completes within the loop's own send call, which
    // sees it when the call returns: a wake then would only bring an empty pass.
    void onSendComplete() override {
        const bool news = !isSendFinished();
        ConnectionUdp::onSendComplete();
        if (news && sendingThread_.load() != std::this_thread::get_id()) wake();
    }
    void onSendError(int result) override {
        ConnectionUdp::onSendError(result);
        wake();
    }
    void onReadComplete(const std::shared_ptr<ProtocolParser>& packet) override {
        ConnectionUdp::onReadComplete(packet);
        wake();
    }
    void onReadError(int result) override {
        ConnectionUdp::onReadError(result);
        wake();
    }

private:
    void wake() {
        if (auto signal = wake_.lock()) signal->eventNotifyEx();
        // The request's thread may wait reading the pipe (NetworkDialogue) rather than
        // on the signal.
        if (isViaPipe())
            if (const auto pipe = Server::get()->socketTcpPipe()) pipe->wakeReceivingWaiter();
    }

    const std::weak_ptr<Signaler> wake_;
    std::atomic<std::thread::id> sendingThread_;
};

}  // namespace tovik
