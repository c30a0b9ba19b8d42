#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tovik {
class ProtocolParser;
class RsaKeyPair;
}

namespace tovik::testnet {

// Where the supernode listens. Port 0 lets the system choose; a negative TLS port
// leaves TLS off. TLS needs a PEM chain (server first) and its PEM key.
struct SupernodeOptions {
    // As udpPort: the UDP port gets the TCP port's number.
    static constexpr int kSameAsTcp = -1;

    std::string host = "127.0.0.1";
    int udpPort = 0;
    int tcpPort = 0;
    int tlsPort = -1;
    // Further plain TCP listeners, each on its own port (0: one the system chooses).
    std::vector<int> moreTcpPorts;
    std::string certificateChainFile;
    std::string privateKeyFile;
};

// A request the supernode received: a text packet of content type json, or a
// picture upload of content type "image/jpeg".
struct ReceivedRequest {
    bool viaPipe = false;          // TCP (the pipe or a connection of its own), else UDP
    std::string connectionId;
    std::string confirmationId;
    std::string to;                // the routing line's targets, "" without one
    std::string body;              // "" when enciphered to a key other than the supernode's
    std::vector<uint8_t> packet;   // the whole text packet as received
    // A picture upload ("image/jpeg"): its "cmd" header line; the body is then the
    // JPEG bytes, deciphered.
    bool picture = false;
    std::string command;
    std::string uid;               // the "id" header line: the message's own id
    std::string sender;            // the "un" header line, "" without one
    // The TCP connection that carried it, as sendToOtherPipesOf() names it; 0 for a datagram.
    std::uintptr_t connection = 0;
};

// The supernode's transport side on the loopback: UDP and TCP (plain and TLS)
// listeners that answer the way the client expects of its supernode: requests are
// confirmed (or answered with a reply carrying the same ids), supernode
// keep-alives answered ("SN" over UDP, a snka packet through the pipe), relay
// keep-alives ("RL...") echoed, packets with a routing line recorded, voice
// counted per message id. Switches delay, drop or duplicate answers, route or
// withhold keep-alive answers, withhold relay echoes, repeat pushes, split TCP
// writes into chunks, close the pipes (all, or all but the newest) and break
// one user's pipe (breakPipeOf).
//
// It runs its own I/O thread; delays run on kit::Clock, so under the manual clock
// the test moves them. Every operation may be called from any thread.
class Supernode {
public:
    enum class Answer {
        Confirm,  // a "confirm" packet with the request's ids
        Reply,    // a json reply with the request's ids and the reply body
        Nothing,
    };

    explicit Supernode(SupernodeOptions options = {});
    ~Supernode();

    // Binds and starts listening; false with the reason on failure.
    bool start(std::string* error = nullptr);
    void stop();

    int udpPort() const { return udpPort_; }
    int tcpPort() const { return tcpPort_; }
    int tlsPort() const { return tlsPort_; }
    // The plain TCP ports: tcpPort() first, then those of moreTcpPorts in order.
    std::vector<int> tcpPorts() const;
    const std::string& host() const { return options_.host; }

    // --- Switches ---
    void setAnswer(Answer answer) { answer_ = answer; }
    void setReplyBody(std::string body);
    // Seconds (on kit::Clock) before each answer goes out.
    void setAnswerDelay(double seconds) { answerDelay_ = seconds; }
    // The next count requests get no answer.
    void dropNextRequests(int count) { dropNext_ = count; }
    void setDuplicateAnswers(bool duplicate) { duplicate_ = duplicate; }
    // TCP writes go out in pieces of this many bytes, gapMilliseconds apart (real
    // time, so that the client reads them as separate chunks); 0: whole.
    void setWriteChunks(size_t bytes, int gapMilliseconds = 20);
    // Closes every TCP connection it accepted.
    void closePipes();
    // Closes every TCP connection but the one accepted last (the pipe in use).
    void closeStalePipes();

    // How supernode keep-alives that come through the pipe are answered.
    enum class KeepAliveRoute {
        Pipe,       // a snka packet through the pipe
        ClientUdp,  // "SN" alone, to the client's UDP port on the pipe's peer host
        Nothing,
    };
    // delaySeconds (on kit::Clock) come on top of the answer delay.
    void setKeepAliveAnswer(KeepAliveRoute route, int clientUdpPort = 0, double delaySeconds = 0);
    // NO: relay keep-alives ("RL...") are not echoed.
    void setRelayEcho(bool echo) { relayEcho_ = echo; }
    // Every packet pushed with sendDatagram or sendToPipe goes out once more this
    // many seconds (on kit::Clock) later; 0: once only.
    void setPushRepeatDelay(double seconds) { pushRepeatDelay_ = seconds; }

    // Scripted answers: called on the I/O thread for every json request, routed ones
    // included, and every picture upload, before the switches above (which leave a
    // picture upload unanswered). A TCP connection that carried an upload is the
    // upload's own, never a pipe. Packets it returns go back to the sender in
    // order (delay, drop and duplicate switches apply); an empty list answers nothing;
    // nullopt leaves the request to the next answerer, and after the last to the
    // switches (routed ones: no answer).
    using RequestAnswerer =
        std::function<std::optional<std::vector<std::vector<uint8_t>>>(const ReceivedRequest& request)>;
    // Replaces every answerer with this one (nullptr: none).
    void setRequestAnswerer(RequestAnswerer answerer);
    // Asks this one after those added before; the number removes it again.
    int addRequestAnswerer(RequestAnswerer answerer);
    void removeRequestAnswerer(int number);
    // Called on the I/O thread with the user's lower-case name when the last pipe of
    // that user's clients ends (closed by the client or by the supernode); the
    // number removes it again, and a removed one is never called after that.
    using PipesClosed = std::function<void(const std::string& username)>;
    int addPipesClosedListener(PipesClosed listener);
    void removePipesClosedListener(int number);
    // Called with the user's name as the packet gave it when a connection became
    // that user's pipe by its subscription or fast reconnect: once the answers to
    // it are written (on the I/O thread, or the clock's when answers are delayed),
    // so that what the pipe carries for the user comes after them. The number
    // removes it as the one above.
    using PipeOpened = PipesClosed;
    int addPipeOpenedListener(PipeOpened listener);
    void removePipeOpenedListener(int number);
    // Bodies enciphered to this pair's public key are read with it; those
    // enciphered to any other key stay closed.
    void setKeyPair(std::shared_ptr<RsaKeyPair> keys);
    // A json reply to the request: its connection and confirmation ids, the extra
    // header lines in order, then the body.
    static std::vector<uint8_t> replyTo(const ReceivedRequest& request, const std::string& body,
                                        const std::vector<std::pair<std::string, std::string>>& extraHeaders = {});
    // The same for a request a PacketServer read.
    static std::vector<uint8_t> replyTo(const ProtocolParser& request, const std::string& body,
                                        const std::vector<std::pair<std::string, std::string>>& extraHeaders = {});

    // --- Pushing to the client ---
    void sendDatagram(const std::string& host, int port, std::vector<uint8_t> data);
    // Writes to the TCP connection accepted last (the pipe); false without one.
    bool sendToPipe(std::vector<uint8_t> data);
    // Writes to the user's own pipe: the connection on which that user name (any
    // case) last subscribed, reconnected or sent a keep-alive; false without one.
    bool sendToPipeOf(const std::string& username, std::vector<uint8_t> data);
    // Whether the user holds a pipe now, one sendToPipeOf would write to.
    bool hasPipeOf(const std::string& username) const;
    // How breakPipeOf breaks a user's pipe, as a faulty middlebox or a forger on
    // the path would.
    enum class PipeFault {
        Garbage,  // unparsableBytes() go out next, between two packets
        Cut,      // nothing more goes out to the client; what he sends still arrives
    };
    // Breaks the pipe sendToPipeOf would write to; false without one.
    bool breakPipeOf(const std::string& username, PipeFault fault);
    // Bytes that no parser takes for the start of a packet: a voice header that
    // announces a payload longer than any.
    static std::vector<uint8_t> unparsableBytes();
    // A packet that came with a routing line as it goes on, without the line;
    // nullopt for a packet without one.
    static std::optional<std::vector<uint8_t>> unrouted(const std::vector<uint8_t>& packet);
    // Writes to the pipe of each client signed in as that user name (any case), but
    // not to the connection given (a request's, which hears back on its own).
    void sendToOtherPipesOf(const std::string& username, const std::vector<uint8_t>& data,
                            std::uintptr_t exceptConnection);
    // A text datagram that reached another socket of the network (a relay), taken
    // on the I/O thread as if it had come to the supernode from `sender`, which
    // hears any answer.
    void takeDatagram(std::vector<uint8_t> packet, std::pair<std::string, int> sender);
    // Where the user's datagrams last came from (a packet with its name); nullopt
    // before one.
    std::optional<std::pair<std::string, int>> datagramSenderOf(const std::string& username) const;
    // Called on the I/O thread for every TCP packet with a routing line: the packet
    // without that line and the line's entries ("host:port"), after the answerers.
    // It answers whether it took the packet on; a json request taken on is then
    // confirmed to its sender, as the sender's transport waits for.
    using PipeRouter = std::function<bool(const std::vector<uint8_t>& packet, const std::vector<std::string>& targets)>;
    void setPipeRouter(PipeRouter router);
    // Called on the I/O thread with every voice datagram that reaches the UDP side,
    // as it came (nullptr: none).
    using VoiceListener = std::function<void(const std::vector<uint8_t>& datagram)>;
    void setVoiceListener(VoiceListener listener);

    // --- What arrived ---
    std::vector<ReceivedRequest> requests() const;
    std::vector<std::vector<uint8_t>> datagrams() const;
    // Whole text packets that came through TCP with a routing line, as received.
    std::vector<std::vector<uint8_t>> routedPackets() const;
    // One voice packet of a message: its id and payload as the header framed them.
    struct VoicePacket {
        bool viaPipe = false;
        int64_t packetId = 0;
        std::vector<uint8_t> payload;
    };
    // Every voice packet of the message in arrival order, over UDP and the pipe.
    std::vector<VoicePacket> voicePackets(int32_t messageId) const;
    int64_t udpVoicePackets(int32_t messageId) const;
    int64_t pipeVoicePackets(int32_t messageId) const;
    // Packet ids of the UDP voice of a message, in arrival order.
    std::vector<int64_t> udpVoicePacketIds(int32_t messageId) const;
    int64_t confirmationsReceived() const;
    // Supernode keep-alives (snka), through the pipe or as datagrams.
    int64_t keepAlivesReceived() const;
    // TCP connections open now, and taken since the start.
    size_t tcpConnections() const;
    size_t tcpConnectionsAccepted() const;
    // Waits (real time, bounded) until the predicate holds; it is checked after
    // every event. Answers its last answer.
    bool waitUntil(const std::function<bool()>& done, double boundSeconds = 5.0) const;

    // Builds a text packet: "QM\n", the header lines in the given order, "cl", an
    // empty line and the body.
    static std::vector<uint8_t> textPacket(const std::vector<std::pair<std::string, std::string>>& headers,
                                           const std::string& body);

    Supernode(const Supernode&) = delete;
    Supernode& operator=(const Supernode&) = delete;

    struct Impl;
    class Session;
    // A complete packet from a datagram (sender set) or a TCP session; the
    // listeners call it on the I/O thread.
    void onPacket(const std::vector<uint8_t>& packet, const std::shared_ptr<Session>& session,
                  const std::optional<std::pair<std::string, int>>& sender);
    // A TCP session that reads no more; the listeners call it on the I/O thread.
    void onSessionEnded(const std::shared_ptr<Session>& session);

private:
    // Writes the answer, after its delay; then runs `then` (when given) on the
    // thread that wrote it.
    void answer(std::vector<uint8_t> packet, const std::shared_ptr<Session>& session,
                const std::optional<std::pair<std::string, int>>& sender, double extraDelay = 0,
                std::function<void()> then = {});
    void answerKeepAlive(const std::shared_ptr<Session>& session,
                         const std::optional<std::pair<std::string, int>>& sender);
    // Whether the packet, a subscription or fast reconnect read with the
    // supernode's own key, makes its connection its sender's pipe.
    static bool opensPipe(ProtocolParser& parser);
    using PipeListeners = std::vector<std::pair<int, PipesClosed>>;
    int addPipeListener(PipeListeners& listeners, PipesClosed listener);
    void removePipeListener(PipeListeners& listeners, int number);
    // Calls each of the listeners with the name, as removals allow.
    void tellPipeListeners(const PipeListeners& listeners, const std::vector<std::string>& usernames);
    // The session becomes the user's pipe and the listeners hear it.
    void openPipe(const std::string& username, const std::shared_ptr<Session>& session);
    // Hands a packet with a routing line to the router, without the line.
    bool routeOnward(const std::vector<uint8_t>& packet);
    void sendDatagramNow(const std::string& host, int port, std::vector<uint8_t> data);
    bool writeToLastSession(std::vector<uint8_t> data);
    bool writeToPipeOf(const std::string& username, std::vector<uint8_t> data);
    // The connection on which the user last claimed his pipe; none without one.
    std::shared_ptr<Session> pipeOf(const std::string& username) const;
    // Remembers which pipe and datagram sender belong to the packet's user.
    void notePacketOwner(const std::string& username, const std::shared_ptr<Session>& session,
                         const std::optional<std::pair<std::string, int>>& sender);
    // Runs the push again after the repeat delay, when one is set.
    void repeatPush(std::function<void()> push);
    void noteEvent();

    SupernodeOptions options_;
    std::unique_ptr<Impl> impl_;
    std::atomic<int> udpPort_{0};
    std::atomic<int> tcpPort_{0};
    std::atomic<int> tlsPort_{-1};
    std::atomic<Answer> answer_{Answer::Confirm};
    std::atomic<double> answerDelay_{0};
    std::atomic<int> dropNext_{0};
    std::atomic<bool> duplicate_{false};
    std::atomic<bool> relayEcho_{true};
    std::atomic<double> pushRepeatDelay_{0};

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::string replyBody_;
    std::vector<std::pair<int, RequestAnswerer>> answerers_;
    PipeListeners pipesClosedListeners_;
    PipeListeners pipeOpenedListeners_;
    int answerersAdded_ = 0;
    // Shared by the answering I/O thread, taken whole by a removal.
    std::shared_mutex answering_;
    std::shared_ptr<RsaKeyPair> keys_;
    size_t chunkBytes_ = 0;
    int chunkGapMilliseconds_ = 0;
    std::vector<ReceivedRequest> requests_;
    std::vector<std::vector<uint8_t>> datagrams_;
    std::vector<std::vector<uint8_t>> routed_;
    PipeRouter router_;
    VoiceListener voiceListener_;
    // Lower-case user name -> its datagram sender.
    std::map<std::string, std::pair<std::string, int>> datagramSenders_;
    std::map<int32_t, std::vector<VoicePacket>> voice_;
    int64_t confirmations_ = 0;
    int64_t keepAlives_ = 0;
    KeepAliveRoute keepAliveRoute_ = KeepAliveRoute::Pipe;
    int keepAliveClientPort_ = 0;
    double keepAliveDelay_ = 0;
    // Delayed answers run only while this lives.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tovik::testnet
