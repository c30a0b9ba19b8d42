#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace tovik {

class NetworkAddress;
class ProtocolParser;
class TovikConnection;

// One destination of a request: where to send, the connection and reply parser
// made for it, its phase flags and its reply deadline. The request's thread drives
// it; the flags and the deadline are atomic and connection and parser sit under a
// lock of their own, so stop() and the log text are safe from any thread.
class Context {
public:
    // A nil address means the current supernode over the transport's pipe.
    explicit Context(std::shared_ptr<NetworkAddress> address);
    virtual ~Context() = default;

    bool error() const { return error_; }
    void setError(bool value) { error_ = value; }
    bool finished() const { return finished_; }
    void setFinished(bool value) { finished_ = value; }
    bool requestSent() const { return requestSent_; }
    void setRequestSent(bool value) { requestSent_ = value; }
    bool sending() const { return sending_; }
    void setSending(bool value) { sending_ = value; }
    bool reading() const { return reading_; }
    void setReading(bool value) { reading_ = value; }
    bool readIssued() const { return readIssued_; }
    void setReadIssued(bool value) { readIssued_ = value; }
    // The reply deadline in whole seconds since 2001-01-01.
    double timeout() const { return timeout_; }
    void setTimeout(double value) { timeout_ = value; }

    std::shared_ptr<NetworkAddress> address() const;
    void setAddress(std::shared_ptr<NetworkAddress> address);
    std::shared_ptr<TovikConnection> conn() const;
    void setConn(std::shared_ptr<TovikConnection> conn);
    std::shared_ptr<ProtocolParser> parser() const;
    void setParser(std::shared_ptr<ProtocolParser> parser);

    // Disconnects the connection, if any, and drops it and the parser.
    void stop();
    // For logs: the address, the phase flags and the reply's length (never its body,
    // which may carry keys and tokens).
    virtual std::string toString() const;

    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

private:
    std::atomic<bool> error_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> requestSent_{false};
    std::atomic<bool> sending_{false};
    std::atomic<bool> reading_{false};
    std::atomic<bool> readIssued_{false};
    std::atomic<double> timeout_{0};
    mutable std::mutex mutex_;
    std::shared_ptr<NetworkAddress> address_;
    std::shared_ptr<TovikConnection> conn_;
    std::shared_ptr<ProtocolParser> parser_;
};

}  // namespace tovik
