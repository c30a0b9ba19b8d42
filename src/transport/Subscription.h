#pragma once

#include <memory>

namespace tovik {

class ProtocolParser;

// The owner of a queued send or read of the transport engine (ConnectionUdp). The
// engine calls these on its thread (or, for status updates, on the queue that
// drains them), never while holding one of its queue locks, except that a read
// call hands already buffered packets to the new subscription on the caller's
// thread, under the read queue's lock.
class Subscription {
public:
    virtual ~Subscription() = default;
    // A returning packet with the same id pair confirmed the send.
    virtual void onSendComplete() = 0;
    // A send pass found the pipe; the owner decides whether that completes its send.
    virtual void onTcpSendComplete() = 0;
    // The send failed: always NR_NetworkError.
    virtual void onSendError(int result) = 0;
    // One whole received packet for the read, parsed and its body extracted: the
    // owner's own copy.
    virtual void onReadComplete(const std::shared_ptr<ProtocolParser>& packet) = 0;
    // The read timed out: always NR_NetworkError.
    virtual void onReadError(int result) = 0;
};

}  // namespace tovik
