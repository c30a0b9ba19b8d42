/*
 * Gives a user a UDP socket on the loopback and moves what arrives for him towards him. Datagrams
 * enter through a receive loop on the I/O thread, piped packets through the router set on the
 * supernode. Both paths consult the replaceable callbacks where these apply, then meet in forward,
 * which picks datagram or pipe and applies the link's delays and losses. Voice changes between its
 * binary datagram form and its text pipe form on the way. mutex_ guards the two relay maps, and a
 * relay's own mutex guards its keep-alive address.
 */
#include "testnet/ClientRelays.h"
#include "testnet/UserNames.h"

#include "kit/ThreadName.h"
#include "kit/clock/Clock.h"
#include "wire/AudioPacketHeader.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "testnet/Supernode.h"

#include <asio.hpp>

#include <algorithm>
#include <cctype>
#include <thread>

namespace tovik::testnet {

namespace {

constexpr const char* kLoopback = "127.0.0.1";
constexpr size_t kMaxDatagram = 65536;

bool isRelayKeepAlive(const std::vector<uint8_t>& data) { return data.size() >= 2 && data[0] == 'R' && data[1] == 'L'; }

bool isTextPacket(const std::vector<uint8_t>& data) {
    return data.size() > 2 && data[0] == 'Q' && data[1] == 'M' && data[2] == '\n';
}

// A voice packet in the pipe's form: a text packet whose header names audio content.
bool isPipeVoice(const std::vector<uint8_t>& data) {
    if (!isTextPacket(data)) return false;
    static const std::string kHeaderEnd = "\n\n", kAudio = "\nct:a\n";
    // The search stops at the first blank line, so a payload that happens to contain "\nct:a\n"
    // does not turn a text packet into voice.
    const auto end = std::search(data.begin(), data.end(), kHeaderEnd.begin(), kHeaderEnd.end());
    return std::search(data.begin(), end, kAudio.begin(), kAudio.end()) != end;
}

// A voice datagram in the form a pipe carries it (the text header of a TCP audio
// packet, the payload behind it); nullopt for another datagram. The binary
// header names no packet duration: the pipe form's is 0.
std::optional<std::vector<uint8_t>> pipeAudioOf(const std::vector<uint8_t>& datagram, const std::string& relay) {
    // The header has a fixed size, so the length is checked before decode reads it. The declared
    // content length must then match the rest exactly: a datagram one byte longer or shorter is
    // refused.
    if (datagram.size() < AudioPacketHeader::kSize) return std::nullopt;
    const auto header = AudioPacketHeader::decode(datagram.data());
    if (!header.isAcceptable() || header.contentLength != datagram.size() - AudioPacketHeader::kSize) return std::nullopt;
    const auto routed = TovikProtocol::getTcpAudioHeaderWithAddressString(relay, header.messageId, header.packetId, 0,
                                                                          header.contentLength);
    auto piped = routed ? Supernode::unrouted(*routed) : std::nullopt;
    if (piped) piped->insert(piped->end(), datagram.begin() + AudioPacketHeader::kSize, datagram.end());
    return piped;
}

// A voice packet in the pipe's form as the datagram it stands for (the binary header,
// the payload behind it); nullopt for another packet.
std::optional<std::vector<uint8_t>> datagramAudioOf(const std::vector<uint8_t>& piped) {
    ProtocolParser parser;
    parser.write(piped, 0, static_cast<int64_t>(piped.size()));
    // The whole packet went in as one write, so a parser that is not done by now was given an
    // incomplete packet, which is refused like a failed one.
    if (!parser.isDone() || parser.isFailed() || parser.contentType() != ContentTypeAudio) return std::nullopt;
    const auto payload = parser.getBodyCopy();
    if (!payload || payload->empty()) return std::nullopt;
    auto datagram = TovikProtocol::getUdpAudioHeaderWithMessageId(parser.messageId(), parser.packetId(),
                                                                  static_cast<int64_t>(payload->size()));
    datagram.insert(datagram.end(), payload->begin(), payload->end());
    return datagram;
}

}  // namespace

struct ClientRelays::Impl {
    asio::io_context context;
    // Keeps run() from returning while nothing is pending, as before the first relay is opened.
    asio::executor_work_guard<asio::io_context::executor_type> work{context.get_executor()};
    std::thread thread;
};

struct ClientRelays::Relay {
    explicit Relay(asio::io_context& context) : socket(context) {}
    std::string owner;
    std::string hostAndPort;
    asio::ip::udp::socket socket;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(kMaxDatagram);
    asio::ip::udp::endpoint sender;
    LinkShaper shaper;
    std::mutex mutex;
    // Where the owner's relay keep-alives came from.
    std::optional<asio::ip::udp::endpoint> keepAliveSender;

    // A datagram goes on as one while the owner's address is known.
    std::optional<asio::ip::udp::endpoint> datagramTarget(const Supernode& supernode) {
        {
            std::lock_guard lock(mutex);
            if (keepAliveSender) return keepAliveSender;
        }
        const auto named = supernode.datagramSenderOf(owner);
        if (!named) return std::nullopt;
        asio::error_code code;
        const auto address = asio::ip::make_address(named->first, code);
        if (code) return std::nullopt;
        return asio::ip::udp::endpoint(address, static_cast<uint16_t>(named->second));
    }
};

ClientRelays::ClientRelays(Supernode& supernode) : supernode_(supernode), impl_(std::make_unique<Impl>()) {
    impl_->thread = std::thread([this] {
        kit::setCurrentThreadName("testnet-relay");
        impl_->context.run();
    });
    supernode_.setPipeRouter(
        [this](const std::vector<uint8_t>& packet, const std::vector<std::string>& targets) { return onRouted(packet, targets); });
}

ClientRelays::~ClientRelays() {
    // The order matters. The router goes first, to end the flow of piped packets; then alive_, so
    // that delayed sends find it gone and do nothing; then the sockets are closed on the thread
    // that receives on them. The join comes before the members are destroyed.
    supernode_.setPipeRouter(nullptr);
    alive_.reset();
    asio::post(impl_->context, [this] {
        std::lock_guard lock(mutex_);
        asio::error_code ignored;
        for (auto& [name, relay] : relays_) relay->socket.close(ignored);
        impl_->context.stop();
    });
    impl_->thread.join();
}

std::string ClientRelays::locationOf(const std::string& username) {
    const std::string name = lowerCase(username);
    std::shared_ptr<Relay> relay;
    {
        // Held from the lookup to the registration, so two simultaneous first asks for a user open
        // one relay. A failure registers nothing, and a later ask tries again.
        std::lock_guard lock(mutex_);
        if (auto found = relays_.find(name); found != relays_.end())
            return "UDP " + found->second->hostAndPort + " " + std::to_string(kRelayRank);
        relay = std::make_shared<Relay>(impl_->context);
        asio::error_code code;
        relay->socket.open(asio::ip::udp::v4(), code);
        if (!code) relay->socket.bind({asio::ip::make_address(kLoopback), 0}, code);
        if (code) return "";
        relay->owner = name;
        relay->hostAndPort = std::string(kLoopback) + ":" + std::to_string(relay->socket.local_endpoint(code).port());
        relays_[name] = relay;
        owners_[relay->hostAndPort] = name;
    }
    // The loop's function refers to itself weakly, since a strong reference would form a cycle
    // that is never freed. The relay is held weakly too, so a pending receive does not prolong its
    // life.
    auto receive = std::make_shared<std::function<void()>>();
    *receive = [this, weakRelay = std::weak_ptr<Relay>(relay), weakReceive = std::weak_ptr<std::function<void()>>(receive)] {
        auto self = weakRelay.lock();
        if (!self) return;
        self->socket.async_receive_from(asio::buffer(self->buffer), self->sender,
                                        [this, weakRelay, next = weakReceive.lock()](const asio::error_code& code, size_t count) {
                                            auto target = weakRelay.lock();
                                            // Closing the socket ends the loop here; another
                                            // receive error just skips the delivery and listens
                                            // again.
                                            if (code == asio::error::operation_aborted || !target || !next) return;
                                            if (!code)
                                                onDatagram(target, {target->buffer.begin(), target->buffer.begin() + count},
                                                           target->sender.address().to_string(), target->sender.port());
                                            (*next)();
                                        });
    };
    // The pending receive holds the loop's function while the socket is open.
    asio::post(impl_->context, [receive] { (*receive)(); });
    return "UDP " + relay->hostAndPort + " " + std::to_string(kRelayRank);
}

std::string ClientRelays::ownerOf(const std::string& hostAndPort) const {
    std::lock_guard lock(mutex_);
    const auto found = owners_.find(hostAndPort);
    return found == owners_.end() ? std::string() : found->second;
}

std::shared_ptr<ClientRelays::Relay> ClientRelays::relayOf(const std::string& username) const {
    std::lock_guard lock(mutex_);
    const auto found = relays_.find(lowerCase(username));
    return found == relays_.end() ? nullptr : found->second;
}

void ClientRelays::setFaults(const std::string& username, LinkFaults faults) {
    // Opens the relay if the user has none yet, so faults can be set before anybody asks for the
    // location. counts, by contrast, opens nothing.
    locationOf(username);
    if (auto relay = relayOf(username)) relay->shaper.setFaults(faults);
}

LinkShaper::Counts ClientRelays::counts(const std::string& username) const {
    const auto relay = relayOf(username);
    return relay ? relay->shaper.counts() : LinkShaper::Counts{};
}

// Runs on the I/O thread. The checks go from keep-alive to held text to voice for the store, and
// what none of them takes is forwarded. Text that is not held goes on without being offered to the
// store taker.
void ClientRelays::onDatagram(const std::shared_ptr<Relay>& relay, std::vector<uint8_t> data, std::string host, int port) {
    if (isRelayKeepAlive(data)) {
        asio::error_code code;
        const asio::ip::udp::endpoint sender(asio::ip::make_address(host, code), static_cast<uint16_t>(port));
        if (code) return;
        {
            std::lock_guard lock(relay->mutex);
            relay->keepAliveSender = sender;
        }
        // The echo goes straight back through the relay's socket, past the shaper, so the link's
        // faults do not touch it.
        relay->socket.send_to(asio::buffer(data), sender, 0, code);
        return;
    }
    if (isTextPacket(data) && held_(relay->owner)) {
        const std::string line = "QM\nto:" + relay->hostAndPort + "\n";
        std::vector<uint8_t> routed(line.begin(), line.end());
        routed.insert(routed.end(), data.begin() + 3, data.end());
        return supernode_.takeDatagram(std::move(routed), {std::move(host), port});
    }
    if (!isTextPacket(data))
        if (const auto voice = pipeAudioOf(data, relay->hostAndPort); voice && takenForStore(relay->owner, *voice))
            return;
    forward(relay, std::move(data), false);
}

void ClientRelays::setHeld(std::function<bool(const std::string& owner)> held) { held_.set(std::move(held)); }

void ClientRelays::setStoreTaker(StoreTaker taker) { storeTaker_.set(std::move(taker)); }

void ClientRelays::setVoiceElsewhere(VoiceElsewhere taker) { voiceElsewhere_.set(std::move(taker)); }

bool ClientRelays::takenElsewhere(const std::string& target, const std::vector<uint8_t>& packet) {
    if (!isPipeVoice(packet)) return false;
    const auto datagram = datagramAudioOf(packet);
    return datagram && voiceElsewhere_(target, *datagram);
}

bool ClientRelays::takenForStore(const std::string& owner, const std::vector<uint8_t>& packet) {
    return storeTaker_(owner, packet);
}

bool ClientRelays::onRouted(const std::vector<uint8_t>& packet, const std::vector<std::string>& targets) {
    bool taken = false;
    for (const auto& target : targets) {
        const std::string owner = ownerOf(target);
        if (owner.empty()) {
            // The call must stand before "|| taken": the other way round, a first target that took
            // the packet would keep the later ones from getting it.
            taken = takenElsewhere(target, packet) || taken;
            continue;
        }
        if (takenForStore(owner, packet)) {
            taken = true;
            continue;
        }
        const auto relay = relayOf(owner);
        if (!relay) continue;
        // Voice goes on to an owner who keeps his relay alive as a datagram, as it does
        // out of TCP mode; to one without, and every text packet, down his pipe.
        const auto datagram = isPipeVoice(packet) ? datagramAudioOf(packet) : std::nullopt;
        const bool viaPipe = !datagram || !relay->datagramTarget(supernode_);
        taken = forward(relay, viaPipe ? packet : *datagram, viaPipe) || taken;
    }
    return taken;
}

bool ClientRelays::forward(const std::shared_ptr<Relay>& relay, std::vector<uint8_t> packet, bool viaPipe) {
    // The address is looked up again here. If it has gone since onRouted chose a datagram, the
    // packet takes the pipe with viaPipe still false, and sendDownPipe turns it back into the
    // pipe's voice form.
    const auto target = viaPipe ? std::nullopt : relay->datagramTarget(supernode_);
    if (!target) {
        // The last leg is the owner's pipe, a TCP stream: it loses nothing.
        const double delay = relay->shaper.nextOnStream(kit::Clock::now());
        later(delay, [this, relay, packet = std::move(packet), viaPipe] { sendDownPipe(*relay, packet, viaPipe); });
        return true;
    }
    // The list holds one delay per copy: an empty one is a loss and returns false, while {0, 0.05}
    // sends one copy now and another 50 ms later.
    const auto copies = relay->shaper.next();
    for (double delay : copies) {
        later(delay, [this, relay, packet, endpoint = *target] {
            // Moves the send to the I/O thread, which receives on this socket, because later may
            // run this on another thread.
            asio::post(impl_->context, [relay, packet, endpoint] {
                asio::error_code ignored;
                relay->socket.send_to(asio::buffer(packet), endpoint, 0, ignored);
            });
        });
    }
    return !copies.empty();
}

void ClientRelays::later(double delay, std::function<void()> send) {
    // Without a delay the send runs before later returns. A delayed one holds alive_ weakly, so a
    // waiting timer does not keep it alive and sends nothing once the destructor has dropped it.
    if (delay <= 0) return send();
    kit::Clock::scheduleAfter(delay, [alive = std::weak_ptr<int>(alive_), send = std::move(send)] {
        if (alive.lock()) send();
    });
}

// What came through a pipe goes down a pipe as it is; a datagram as a text packet,
// or a voice packet in the pipe's form.
void ClientRelays::sendDownPipe(Relay& relay, const std::vector<uint8_t>& packet, bool viaPipe) {
    if (isTextPacket(packet)) {
        supernode_.sendToPipeOf(relay.owner, packet);
    } else if (!viaPipe) {
        // A datagram that is neither text nor acceptable voice has no pipe form: pipeAudioOf
        // returns nullopt and nothing is sent.
        if (auto voice = pipeAudioOf(packet, relay.hostAndPort)) supernode_.sendToPipeOf(relay.owner, std::move(*voice));
    }
}

}  // namespace tovik::testnet
