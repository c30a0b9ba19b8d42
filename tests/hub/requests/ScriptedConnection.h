/*
 * Answers a request's network calls from memory and keeps what the request sent, so a test needs
 * no sockets. Replies queued by the test are popped one per read and written into the parser that
 * the request passes in. The packet builder uses the ids that the scripted connection gives
 * itself, cid-1 and rid-1, so a reply carries the ids of the connection it arrives on. The
 * recording request creates such connections and notes each hook it overrides before it hands
 * control to the base class or to a test's callback. Locks guard the queue and the logs, as a
 * request may work on another thread.
 */
#pragma once

#include "requests/NetworkDialogue.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "transport/NetworkResult.h"
#include "transport/TovikConnection.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tovik::testing {

// A connection whose answers the test scripts: connect and send results, whether
// the send has finished or failed, and the packets that reads deliver (one per
// read; none queued: the read is in progress). Records what was sent.
class ScriptedConnection : public TovikConnection {
public:
    // These settings and the callback below are read without the mutex, so set them before the
    // request starts to run.
    int connectResult = NetworkResult::NR_Success;
    int sendResult = NetworkResult::NR_Success;
    bool sendFinished = true;
    bool sendFailed = false;
    bool readFailed = false;
    int readResult = NetworkResult::NR_Success;
    // Called inside each read before it delivers.
    std::function<void()> duringRead;

    void queueReply(std::vector<uint8_t> packet) {
        std::lock_guard lock(mutex_);
        replies_.push_back(std::move(packet));
    }
    std::vector<std::vector<uint8_t>> sent() const {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    int disconnects() const { return disconnects_; }
    int reads() const { return reads_; }
    // The time-out the last read was given.
    double lastReadTimeout() const { return lastReadTimeout_; }

    bool isTcp() const override { return false; }
    // The address is ignored, and the connection id is set even when connectResult is a failure.
    int connect(const std::shared_ptr<NetworkAddress>&) override {
        setConnectionId("cid-1");
        return connectResult;
    }
    // Keeps the length of the list, or -1 for a null list; 0 means an empty list or no call yet.
    int connectAddresses(const Addresses* addresses) override {
        connectedAddresses = addresses ? addresses->size() : -1;
        return connect(nullptr);
    }
    void detach() override {}
    void disconnect() override { ++disconnects_; }
    std::optional<std::string> createConfirmationId() override {
        setConfirmationId("rid-1");
        return "rid-1";
    }
    // The data is recorded before the result is returned, so a send scripted to fail still shows
    // up in sent().
    int send(const std::vector<uint8_t>& data, bool) override {
        std::lock_guard lock(mutex_);
        sent_.push_back(data);
        return sendResult;
    }
    int readWithParser(ProtocolParser* parser) override {
        // Runs before the lock is taken, so the callback may call queueReply; with an empty queue
        // this same read then delivers that packet. Under the lock the call would deadlock, as the
        // mutex is not recursive.
        if (duringRead) duringRead();
        std::lock_guard lock(mutex_);
        ++reads_;
        lastReadTimeout_ = timeout();
        // A scripted failure comes ahead of the queue: the replies stay in it, and the read has
        // already been counted.
        if (readResult != NetworkResult::NR_Success) return readResult;
        if (replies_.empty()) return NetworkResult::NR_InProgress;
        const auto packet = std::move(replies_.front());
        replies_.pop_front();
        // With a null parser the packet is dropped, yet the read still succeeds.
        if (parser) parser->write(packet, 0, static_cast<int64_t>(packet.size()));
        return NetworkResult::NR_Success;
    }
    bool isOpened() const override { return true; }
    // Turns false again once the last queued packet has been popped.
    bool isReadFinished() const override {
        std::lock_guard lock(mutex_);
        return !replies_.empty();
    }
    bool isSendFinished() const override { return sendFinished; }
    bool isReadFailed() const override { return readFailed; }
    bool isSendFailed() const override { return sendFailed; }

    int64_t connectedAddresses = 0;

private:
    mutable std::mutex mutex_;
    std::deque<std::vector<uint8_t>> replies_;
    std::vector<std::vector<uint8_t>> sent_;
    // Atomic because the getters read these without the lock.
    std::atomic<int> disconnects_{0};
    std::atomic<int> reads_{0};
    std::atomic<double> lastReadTimeout_{0};
};

// A parser that has read the packet.
inline std::unique_ptr<ProtocolParser> parsedPacket(const std::vector<uint8_t>& packet) {
    auto parser = std::make_unique<ProtocolParser>();
    parser->write(packet, 0, static_cast<int64_t>(packet.size()));
    return parser;
}

// A JSON reply packet as a supernode sends it.
inline std::vector<uint8_t> jsonReply(const nlohmann::json& body, const std::string& from = "vozudove1") {
    const std::string text = body.dump();
    const std::vector<uint8_t> data(text.begin(), text.end());
    auto packet = *TovikProtocol::getCommandHeader(data, from, "cid-1", "rid-1", false, "", std::nullopt);
    packet.insert(packet.end(), data.begin(), data.end());
    return packet;
}

// A request over scripted connections that records the order of its hooks.
class RecordingDialogue : public NetworkDialogue {
public:
    using NetworkDialogue::NetworkDialogue;
    using NetworkDialogue::addContext;

    // Holds the connections in order of creation; a null one from makeConnection is returned but
    // not kept here.
    std::vector<std::shared_ptr<ScriptedConnection>> connections;
    std::function<std::shared_ptr<ScriptedConnection>()> makeConnection = [] {
        return std::make_shared<ScriptedConnection>();
    };
    std::function<std::optional<std::vector<uint8_t>>()> message = [] {
        return std::optional<std::vector<uint8_t>>(std::vector<uint8_t>{'Q', 'M'});
    };
    // Runs after the base reply check inside onReadComplete.
    std::function<void(const std::shared_ptr<Context>&)> afterRead;
    std::function<void(const std::shared_ptr<Context>&)> afterSendComplete;

    std::vector<std::string> hooks() const {
        std::lock_guard lock(hooksMutex_);
        return hooks_;
    }

    std::shared_ptr<TovikConnection> createConnection(const std::shared_ptr<Context>&) override {
        note("createConnection");
        auto conn = makeConnection();
        if (conn) connections.push_back(conn);
        return conn;
    }
    std::optional<std::vector<uint8_t>> getMessage(const std::shared_ptr<Context>&) override {
        note("getMessage");
        return message();
    }
    void onConnectError(const std::shared_ptr<Context>& context) override {
        note("onConnectError");
        NetworkDialogue::onConnectError(context);
    }
    void onSendError(const std::shared_ptr<Context>& context) override {
        note("onSendError");
        NetworkDialogue::onSendError(context);
    }
    // Unlike the error and read hooks, this one does not call the base class: only the test's
    // callback runs.
    void onSendComplete(const std::shared_ptr<Context>& context) override {
        note("onSendComplete");
        if (afterSendComplete) afterSendComplete(context);
    }
    void onReadError(const std::shared_ptr<Context>& context) override {
        note("onReadError");
        NetworkDialogue::onReadError(context);
    }
    bool onReadComplete(const std::shared_ptr<Context>& context) override {
        note("onReadComplete");
        // The base result is taken before the callback runs, so afterRead may change the context
        // or the request but not the value returned.
        const bool good = NetworkDialogue::onReadComplete(context);
        if (afterRead) afterRead(context);
        return good;
    }

private:
    void note(const std::string& hook) {
        std::lock_guard lock(hooksMutex_);
        hooks_.push_back(hook);
    }
    mutable std::mutex hooksMutex_;
    std::vector<std::string> hooks_;
};

}  // namespace tovik::testing
