#include "kit/net/UdpSocket.h"

#include "kit/ThreadName.h"
#include "kit/net/NetService.h"
#include "kit/net/ReceivingThread.h"

#include <asio/bind_executor.hpp>
#include <asio/ip/udp.hpp>
#include <asio/post.hpp>
#include <asio/strand.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <future>
#include <thread>

namespace tovik::kit::net {

namespace {

constexpr size_t kLargestDatagram = 65536;
// Datagrams read at most before they go to the delegate together.
constexpr size_t kReceiveBatch = 64;
constexpr const char* kReceiverThreadName = "kit.net.udp";

SocketError errorOf(const asio::error_code& code) { return SocketError{SocketError::Kind::System, code.value(), code.message()}; }

SocketError systemError(int number) { return errorOf(asio::error_code(number, asio::system_category())); }

SocketError refusal(std::string why) { return SocketError{SocketError::Kind::Refused, 0, std::move(why)}; }

}  // namespace

// Name resolution and the close run on the kit's I/O thread, serialized by the strand.
struct UdpSocket::Impl {
    asio::strand<asio::io_context::executor_type> strand{ioContext().get_executor()};
    asio::ip::udp::resolver resolver{ioContext()};
};

std::shared_ptr<UdpSocket> UdpSocket::create(std::weak_ptr<UdpSocketDelegate> delegate,
                                             std::shared_ptr<DispatchQueue> delegateQueue) {
    return std::shared_ptr<UdpSocket>(new UdpSocket(std::move(delegate), std::move(delegateQueue)));
}

UdpSocket::UdpSocket(std::weak_ptr<UdpSocketDelegate> delegate, std::shared_ptr<DispatchQueue> delegateQueue)
    : impl_(std::make_unique<Impl>()), delegateQueue_(std::move(delegateQueue)), delegate_(std::move(delegate)) {}

UdpSocket::~UdpSocket() {
    // A receiving socket lives until its thread has seen the close, so only a socket
    // that never received can still be open here.
    if (descriptor_ >= 0) ::close(descriptor_);
}

void UdpSocket::setDelegate(std::weak_ptr<UdpSocketDelegate> delegate) {
    std::lock_guard lock(delegateMutex_);
    delegate_ = std::move(delegate);
}

void UdpSocket::toDelegate(Call call) {
    std::lock_guard lock(stateMutex_);
    toDelegateLocked(std::move(call));
}

void UdpSocket::toDelegateLocked(Call call) {
    receiver_.handOver(std::move(call), *delegateQueue_,
                       [self = shared_from_this()](std::vector<Call>& calls) { self->callDelegate(calls); });
}

void UdpSocket::callDelegate(std::vector<Call>& calls) {
    Receiver::callDelegate(*delegateQueue_, delegateMutex_, delegate_, *this, calls);
}

void UdpSocket::runOnStrand(const std::function<void()>& block) {
    if (impl_->strand.running_in_this_thread()) return block();
    std::promise<void> done;
    asio::post(impl_->strand, [&block, &done] {
        block();
        done.set_value();
    });
    done.get_future().wait();
}

bool UdpSocket::bind(int port, SocketError* error) {
    std::optional<SocketError> failure;
    runOnStrand([&] {
        std::lock_guard lock(stateMutex_);
        if (closed_) {
            failure = refusal("the socket is closed");
            return;
        }
        if (descriptor_ >= 0) {
            failure = refusal("the socket is bound already");
            return;
        }
        int descriptor = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (descriptor < 0) {
            failure = systemError(errno);
            return;
        }
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_ANY);
        any.sin_port = htons(static_cast<uint16_t>(port));
        socklen_t length = sizeof any;
        if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&any), sizeof any) < 0 ||
            ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&any), &length) < 0) {
            failure = systemError(errno);
            ::close(descriptor);
            return;
        }
        localPort_ = ntohs(any.sin_port);
        descriptor_ = descriptor;
    });
    if (failure && error) *error = *failure;
    return !failure;
}

bool UdpSocket::beginReceiving(SocketError* error) {
    std::optional<SocketError> failure;
    runOnStrand([&] {
        std::lock_guard lock(stateMutex_);
        if (closed_ || descriptor_ < 0) {
            failure = refusal("the socket is not bound");
            return;
        }
        if (receiver_.running()) return;
        if (!receiver_.open()) {
            failure = systemError(errno);
            return;
        }
        // The thread holds the socket until it has made the last call after the close.
        std::thread([self = shared_from_this()] { self->receiveLoop(); }).detach();
    });
    if (failure && error) *error = *failure;
    return !failure;
}

void UdpSocket::receiveLoop() {
    setCurrentThreadName(kReceiverThreadName);
    std::vector<uint8_t> buffer(kLargestDatagram);
    bool failed = false;
    for (;;) {
        std::vector<Call> calls;
        int descriptor;
        {
            std::lock_guard lock(stateMutex_);
            calls = receiver_.takeCalls();
            descriptor = failed ? -1 : descriptor_;
            if (calls.empty() && descriptor_ < 0) {
                // Closed, and every call made.
                receiver_.end();
                return;
            }
            if (calls.empty()) receiver_.waitBegins(descriptor);
        }
        if (!calls.empty()) {
            callDelegate(calls);
            continue;
        }
        // While the wait lasts the system holds the socket, port and all: the close
        // signals the wake descriptor and waits for the wait to end.
        if (!receiver_.wait(descriptor, stateMutex_)) continue;
        std::optional<SocketError> failure;
        {
            std::lock_guard lock(stateMutex_);
            calls = receiver_.takeCalls();
            while (descriptor_ >= 0 && calls.size() < kReceiveBatch) {
                sockaddr_in from{};
                socklen_t fromLength = sizeof from;
                ssize_t count = ::recvfrom(descriptor_, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                           reinterpret_cast<sockaddr*>(&from), &fromLength);
                if (count < 0) {
                    // An ICMP answer to an earlier datagram of ours is no reason to stop.
                    if (errno == ECONNREFUSED) continue;
                    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) failure = systemError(errno);
                    break;
                }
                char host[INET_ADDRSTRLEN] = {};
                ::inet_ntop(AF_INET, &from.sin_addr, host, sizeof host);
                calls.push_back([data = std::vector<uint8_t>(buffer.begin(), buffer.begin() + count),
                                 host = std::string(host), port = static_cast<int>(ntohs(from.sin_port))](
                                    UdpSocketDelegate& delegate, UdpSocket& socket) mutable {
                    delegate.onReceived(socket, std::move(data), host, port);
                });
            }
        }
        if (!calls.empty()) callDelegate(calls);
        if (failure) {
            failed = true;
            asio::post(impl_->strand, [self = shared_from_this(), failure] { self->closeWith(failure); });
        }
    }
}

void UdpSocket::send(std::vector<uint8_t> data, const std::string& host, int port, long tag) {
    auto notSent = [this, tag](SocketError error) {
        toDelegate([tag, error = std::move(error)](UdpSocketDelegate& delegate, UdpSocket& socket) {
            delegate.onNotSent(socket, tag, error);
        });
    };
    if (closed_) return notSent(refusal("the socket is not bound"));
    if (port < 1 || port > 65535) return notSent(refusal("invalid port " + std::to_string(port)));
    asio::error_code code;
    asio::ip::address address = asio::ip::make_address(host, code);
    if (!code) {
        if (!address.is_v4()) return notSent(refusal("not an IPv4 address: " + host));
        return sendToAddress(data, address.to_v4().to_uint(), port, tag);
    }
    // A name: resolved on the I/O thread, then sent from there.
    auto payload = std::make_shared<std::vector<uint8_t>>(std::move(data));
    asio::post(impl_->strand, [self = shared_from_this(), payload, host, port, tag] {
        self->impl_->resolver.async_resolve(
            asio::ip::udp::v4(), host, std::to_string(port),
            asio::bind_executor(self->impl_->strand, [self, payload, host, port, tag](
                                                         const asio::error_code& resolveCode,
                                                         asio::ip::udp::resolver::results_type found) {
                if (self->closed_) return;
                if (resolveCode || found.empty()) {
                    SocketError error = resolveCode ? errorOf(resolveCode)
                                                    : SocketError{SocketError::Kind::System, 0, "no address for " + host};
                    return self->toDelegate([tag, error](UdpSocketDelegate& delegate, UdpSocket& socket) {
                        delegate.onNotSent(socket, tag, error);
                    });
                }
                self->sendToAddress(*payload, found.begin()->endpoint().address().to_v4().to_uint(), port, tag);
            }));
    });
}

void UdpSocket::sendToAddress(const std::vector<uint8_t>& payload, uint32_t ipv4, int port, long tag) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    target.sin_addr.s_addr = htonl(ipv4);
    std::optional<SocketError> failure;
    // The outcome is queued under the lock that the receiving thread reads under, so
    // it comes before a datagram that answers this one.
    std::lock_guard lock(stateMutex_);
    if (descriptor_ < 0)
        failure = refusal("the socket is not bound");
    else if (::sendto(descriptor_, payload.data(), payload.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                      reinterpret_cast<const sockaddr*>(&target), sizeof target) < 0)
        failure = systemError(errno);
    if (failure)
        toDelegateLocked([tag, error = std::move(*failure)](UdpSocketDelegate& delegate, UdpSocket& socket) {
            delegate.onNotSent(socket, tag, error);
        });
    else
        toDelegateLocked([tag](UdpSocketDelegate& delegate, UdpSocket& socket) { delegate.onSent(socket, tag); });
}

void UdpSocket::close() {
    runOnStrand([this] { closeWith(std::nullopt); });
}

void UdpSocket::closeWith(std::optional<SocketError> error) {
    if (closed_.exchange(true)) return;
    impl_->resolver.cancel();
    std::unique_lock lock(stateMutex_);
    const int descriptor = descriptor_;
    descriptor_ = -1;
    receiver_.wake();
    // The port is free only once no wait of the receiving thread holds the socket.
    receiver_.awaitNoWait(lock);
    if (descriptor >= 0) ::close(descriptor);
    // The receiving thread, if still there, makes this last call and ends.
    toDelegateLocked([error = std::move(error)](UdpSocketDelegate& delegate, UdpSocket& socket) {
        delegate.onClosed(socket, error);
    });
}

std::string UdpSocket::localHost() const { return localPort_ < 0 ? std::string() : std::string("0.0.0.0"); }

void UdpSocket::performWithDescriptor(const std::function<void(int descriptor, bool ipv4)>& block) {
    // On the strand, where the close runs: the descriptor stays open meanwhile.
    runOnStrand([&] {
        int descriptor;
        {
            std::lock_guard lock(stateMutex_);
            descriptor = descriptor_;
        }
        block(descriptor, true);
    });
}

}  // namespace tovik::kit::net
