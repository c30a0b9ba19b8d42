// Sends with resends until confirmed, reads with their buffers, cancel and
// detach, delivery confirmations in both directions, and the random ids.
#include "transport/Server.h"

#include "kit/log/Log.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"

#include <fmt/format.h>
#include <openssl/rand.h>

#include <array>

#include <cmath>

namespace tovik {

namespace {

// The item with exactly this connection id, and where it is or would go.
template <class Q>
std::pair<ServerItem::Pointer, int64_t> lookUp(const Q& queue, const std::string& connectionId) {
    std::pair<ServerItem::Pointer, int64_t> found{nullptr, 0};
    queue.read([&](const std::vector<ServerItem::Pointer>& items) {
        found.second = container_detail::lowerBound(items, connectionId, ServerItem::compareWithId);
        const auto index = static_cast<size_t>(found.second);
        if (index < items.size() && items[index]->connectionId() == connectionId) found.first = items[index];
    });
    return found;
}

}  // namespace

std::string Server::generateUniqueId() {
    // A call of the generator costs thousands of instructions (its state's checks and
    // a pass of its cipher) whatever it draws, and every request takes two ids: each
    // thread draws them 256 at a time. Should the generator fail, the ids are 0.
    struct Batch {
        std::array<uint32_t, 256> values{};
        size_t used = 256;
    };
    thread_local Batch batch;
    if (batch.used == batch.values.size()) {
        if (RAND_bytes(reinterpret_cast<unsigned char*>(batch.values.data()), int(sizeof batch.values)) != 1)
            batch.values.fill(0);
        batch.used = 0;
    }
    return fmt::format("{:08x}", batch.values[batch.used++]);
}

bool Server::sendWithConnectionId(const std::string& connectionId, const std::optional<std::string>& confirmationId,
                                  const std::vector<std::shared_ptr<NetworkAddress>>* addresses,
                                  const std::vector<uint8_t>& data, std::shared_ptr<Subscription> subscription,
                                  bool /*confirmDelivery*/, int64_t timeoutSeconds) {
    auto q = queues();
    if (connectionId.empty() || !subscription || isCancelled() || !q) return false;
    std::shared_ptr<QAsyncSocket> pipe = socketTcpPipe();
    std::shared_ptr<kit::net::UdpSocket> udp = openUdpSocket();
    std::shared_ptr<ServerSend> send;
    {
        std::lock_guard lock(q->send);
        auto [existing, index] = lookUp(q->send, connectionId);
        if (existing) {
            TLOG_ERROR("[SVR] Multiple send operations over the same connection");
            return false;
        }
        send = std::make_shared<ServerSend>(std::move(subscription), connectionId, confirmationId);
        send->prepare(timeoutSeconds, data, addresses, std::move(pipe), std::move(udp));
        q->send.insert(send, index);
    }
    {
        std::lock_guard lock(q->read);
        auto [existing, index] = lookUp(q->read, connectionId);
        if (existing) {
            std::static_pointer_cast<ServerRead>(existing)->resetTimeout();
        } else {
            q->read.insert(std::make_shared<ServerRead>(nullptr, connectionId, ServerRead::kDefaultTimeout), index);
        }
    }
    // The first pass goes out on this thread, once the read is there for the reply:
    // the engine thread would only have been woken to make it. It is woken for what
    // only it does: failing a send that cannot go anywhere, arming the resend chain.
    send->send(stopping_);
    if (!send->valid() || !resendChainArmed_) queueProcessEvent();
    return true;
}

bool Server::readWithConnectionId(const std::string& connectionId, std::shared_ptr<Subscription> subscription,
                                  int64_t timeoutSeconds) {
    auto q = queues();
    if (connectionId.empty() || !subscription || isCancelled() || !q) return false;
    TLOG_VERBOSE("[SVR] readWithConnectionId: {} queueRead size: {}", connectionId, q->read.size());
    std::lock_guard lock(q->read);
    auto [existing, index] = lookUp(q->read, connectionId);
    if (!existing) {
        q->read.insert(std::make_shared<ServerRead>(std::move(subscription), connectionId, timeoutSeconds), index);
        return true;
    }
    auto read = std::static_pointer_cast<ServerRead>(existing);
    read->setTimeout(timeoutSeconds);
    read->resetTimeout();
    // Handed over under the read queue's lock, on the caller's thread: the one
    // place where the engine calls an owner with a lock held.
    for (const auto& packet : read->takeBufferedOrSubscribe(subscription)) subscription->onReadComplete(packet);
    return true;
}

bool Server::cancel(const std::string& connectionId) {
    return forSendAndRead(connectionId, [](SendQueue& queue, const ServerItem::Pointer&, int64_t index) {
        queue.removeAtIndex(index);
    });
}

bool Server::detach(const std::string& connectionId) {
    return forSendAndRead(connectionId, [](SendQueue&, const ServerItem::Pointer& item, int64_t) {
        item->setSubscription(nullptr);
    });
}

bool Server::forSendAndRead(const std::string& connectionId,
                            const std::function<void(SendQueue&, const ServerItem::Pointer&, int64_t)>& act) {
    auto q = queues();
    if (!q) return false;
    for (SendQueue* queue : {&q->send, &q->read}) {
        std::lock_guard lock(*queue);
        auto [existing, index] = lookUp(*queue, connectionId);
        if (existing) act(*queue, existing, index);
    }
    return true;
}

std::shared_ptr<ServerRead> Server::findRead(const std::string& connectionId) const {
    auto q = queues();
    if (!q) return nullptr;
    std::lock_guard lock(q->read);
    return std::static_pointer_cast<ServerRead>(lookUp(q->read, connectionId).first);
}

void Server::processSendRequests() {
    auto q = queues();
    if (!q) return;
    int64_t index = 0;
    while (!isCancelled() && !stopping_) {
        std::shared_ptr<ServerSend> item;
        bool failed = false;
        {
            std::lock_guard lock(q->send);
            if (index >= q->send.size()) break;
            item = std::static_pointer_cast<ServerSend>(q->send.getAtIndex(index));
            failed = item->isFailed();
            if (failed) q->send.removeAtIndex(index);
        }
        if (failed) {
            item->reportError();
            continue;
        }
        item->send(stopping_);
        ++index;
    }
}

void Server::processReadRequests() {
    auto q = queues();
    if (!q) return;
    // A read fails by whole seconds (a read call sets its time-out and its birth
    // together, which never fails it at once): within one second a scan finds
    // nothing new.
    const double second = std::floor(kit::Clock::nowSinceReferenceDate());
    if (second == lastReadScanSecond_) return;
    lastReadScanSecond_ = second;
    int64_t index = 0;
    while (!isCancelled() && !stopping_) {
        std::shared_ptr<ServerRead> item;
        {
            std::lock_guard lock(q->read);
            if (index >= q->read.size()) break;
            item = std::static_pointer_cast<ServerRead>(q->read.getAtIndex(index));
            if (!item->isFailed()) {
                ++index;
                continue;
            }
            q->read.removeAtIndex(index);
        }
        item->reportError();
    }
}

void Server::processDelivery(ProtocolParser& parser, bool /*useSmartMode*/) {
    auto q = queues();
    std::string connectionId = parser.connectionId();
    std::string confirmationId = parser.confirmationId();
    if (!q || connectionId.empty() || confirmationId.empty()) return;
    std::shared_ptr<ServerSend> confirmed;
    {
        std::lock_guard lock(q->send);
        auto [existing, index] = lookUp(q->send, connectionId);
        if (existing && existing->isConfirmationId(confirmationId)) {
            confirmed = std::static_pointer_cast<ServerSend>(existing);
            q->send.removeAtIndex(index);
        }
    }
    if (confirmed) confirmed->reportSuccess();
}

void Server::confirmDelivery(ServerInput& input) {
    std::shared_ptr<kit::net::UdpSocket> udp = openUdpSocket();
    if (!udp || input.isFromPipe() || isCancelled()) return;
    const auto& parser = input.parser();
    std::string connectionId = parser->connectionId();
    std::string confirmationId = parser->confirmationId();
    if (connectionId.empty() || confirmationId.empty()) return;
    std::shared_ptr<NetworkAddress> relay;
    {
        std::lock_guard lock(engineSync_);
        relay = addrRl_;
    }
    auto isTarget = [&relay](const NetworkAddress* address) {
        return address && address->isValidClientAddress() && !address->tcp() && !(relay && *address == *relay);
    };
    const NetworkAddress* sender = input.senderAddress();
    const NetworkAddress* contact = input.contactAddress().get();
    bool senderIsTarget = isTarget(sender);
    bool contactIsTarget = isTarget(contact);
    if (!senderIsTarget && !contactIsTarget) return;
    std::optional<std::vector<uint8_t>> packet = TovikProtocol::getConfirm(connectionId, confirmationId);
    if (!packet) return;
    if (senderIsTarget) {
        TLOG_VERBOSE("[SVR] confirmDelivery address0: {}:{}", sender->host(), sender->port());
        udp->send(*packet, sender->host(), sender->port(), kConfirmTag);
    }
    if (contactIsTarget && (!senderIsTarget || !(*sender == *contact))) {
        TLOG_VERBOSE("[SVR] confirmDelivery address1: {}:{}", contact->host(), contact->port());
        udp->send(*packet, contact->host(), contact->port(), kConfirmTag);
    }
}

}  // namespace tovik
