#include "kit/net/UdpSocket.h"

#include "kit/net/NetService.h"

#include <asio/ip/udp.hpp>
#include <asio/bind_executor.hpp>
#include <asio/post.hpp>
#include <asio/strand.hpp>

#include <future>

namespace tovik::kit::net {

namespace {

constexpr size_t kLargestDatagram = 65536;

SocketError errorOf(const asio::error_code& code) { return SocketError{SocketError::Kind::System, code.value(), code.message()}; }

}  // namespace

struct UdpSocket::Impl {
    asio::strand<asio::io_context::executor_type> strand{ioContext().get_executor()};
    asio::ip::udp::socket socket{ioContext()};
    asio::ip::udp::resolver resolver{ioContext()};
    std::vector<uint8_t> receiveBuffer = std::vector<uint8_t>(kLargestDatagram);
    asio::ip::udp::endpoint sender;
};

std::shared_ptr<UdpSocket> UdpSocket::create(std::weak_ptr<UdpSocketDelegate> delegate,
                                             std::shared_ptr<DispatchQueue> delegateQueue) {
    return std::shared_ptr<UdpSocket>(new UdpSocket(std::move(delegate), std::move(delegateQueue)));
}

UdpSocket::UdpSocket(std::weak_ptr<UdpSocketDelegate> delegate, std::shared_ptr<DispatchQueue> delegateQueue)
    : impl_(std::make_unique<Impl>()), delegateQueue_(std::move(delegateQueue)), delegate_(std::move(delegate)) {}

UdpSocket::~UdpSocket() = default;

void UdpSocket::setDelegate(std::weak_ptr<UdpSocketDelegate> delegate) {
    std::lock_guard lock(delegateMutex_);
    delegate_ = std::move(delegate);
}

void UdpSocket::toDelegate(std::function<void(UdpSocketDelegate&, UdpSocket&)> call) {
    delegateQueue_->async([self = shared_from_this(), call = std::move(call)] {
        std::shared_ptr<UdpSocketDelegate> delegate;
        {
            std::lock_guard lock(self->delegateMutex_);
            delegate = self->delegate_.lock();
        }
        if (delegate) call(*delegate, *self);
    });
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
        if (closed_) {
            failure = SocketError{SocketError::Kind::Refused, 0, "the socket is closed"};
            return;
        }
        if (impl_->socket.is_open()) {
            failure = SocketError{SocketError::Kind::Refused, 0, "the socket is bound already"};
            return;
        }
        asio::error_code code;
        impl_->socket.open(asio::ip::udp::v4(), code);
        if (!code) impl_->socket.bind(asio::ip::udp::endpoint(asio::ip::udp::v4(), static_cast<uint16_t>(port)), code);
        if (code) {
            asio::error_code ignored;
            impl_->socket.close(ignored);
            failure = errorOf(code);
            return;
        }
        localPort_ = impl_->socket.local_endpoint(code).port();
    });
    if (failure && error) *error = *failure;
    return !failure;
}

bool UdpSocket::beginReceiving(SocketError* error) {
    std::optional<SocketError> failure;
    runOnStrand([&] {
        if (closed_ || !impl_->socket.is_open()) {
            failure = SocketError{SocketError::Kind::Refused, 0, "the socket is not bound"};
            return;
        }
        if (receiving_) return;
        receiving_ = true;
        receiveNext();
    });
    if (failure && error) *error = *failure;
    return !failure;
}

void UdpSocket::receiveNext() {
    impl_->socket.async_receive_from(
        asio::buffer(impl_->receiveBuffer), impl_->sender,
        asio::bind_executor(impl_->strand, [self = shared_from_this()](const asio::error_code& code, size_t count) {
            if (self->closed_) return;
            if (code) {
                // An ICMP answer to an earlier datagram of ours is no reason to stop.
                if (code == asio::error::connection_refused) return self->receiveNext();
                return self->closeWith(errorOf(code));
            }
            std::vector<uint8_t> data(self->impl_->receiveBuffer.begin(),
                                      self->impl_->receiveBuffer.begin() + static_cast<std::ptrdiff_t>(count));
            std::string host = self->impl_->sender.address().to_string();
            int port = self->impl_->sender.port();
            self->toDelegate([data = std::move(data), host = std::move(host), port](UdpSocketDelegate& delegate,
                                                                                    UdpSocket& socket) mutable {
                delegate.onReceived(socket, std::move(data), host, port);
            });
            self->receiveNext();
        }));
}

void UdpSocket::send(std::vector<uint8_t> data, const std::string& host, int port, long tag) {
    auto payload = std::make_shared<std::vector<uint8_t>>(std::move(data));
    auto sendTo = [self = shared_from_this(), payload, tag](const asio::ip::udp::endpoint& target) {
        self->impl_->socket.async_send_to(
            asio::buffer(*payload), target,
            asio::bind_executor(self->impl_->strand, [self, payload, tag](const asio::error_code& code, size_t) {
                if (code)
                    self->toDelegate([tag, error = errorOf(code)](UdpSocketDelegate& delegate, UdpSocket& socket) {
                        delegate.onNotSent(socket, tag, error);
                    });
                else
                    self->toDelegate([tag](UdpSocketDelegate& delegate, UdpSocket& socket) { delegate.onSent(socket, tag); });
            }));
    };
    asio::post(impl_->strand, [self = shared_from_this(), host, port, tag, sendTo] {
        auto notSent = [&](std::string why) {
            self->toDelegate([tag, why](UdpSocketDelegate& delegate, UdpSocket& socket) {
                delegate.onNotSent(socket, tag, SocketError{SocketError::Kind::Refused, 0, why});
            });
        };
        if (self->closed_ || !self->impl_->socket.is_open()) return notSent("the socket is not bound");
        if (port < 1 || port > 65535) return notSent("invalid port " + std::to_string(port));
        asio::error_code code;
        asio::ip::address address = asio::ip::make_address(host, code);
        if (!code) {
            if (!address.is_v4()) return notSent("not an IPv4 address: " + host);
            return sendTo(asio::ip::udp::endpoint(address, static_cast<uint16_t>(port)));
        }
        self->impl_->resolver.async_resolve(
            asio::ip::udp::v4(), host, std::to_string(port),
            asio::bind_executor(self->impl_->strand, [self, tag, host, sendTo](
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
                sendTo(found.begin()->endpoint());
            }));
    });
}

void UdpSocket::close() {
    runOnStrand([this] { closeWith(std::nullopt); });
}

void UdpSocket::closeWith(std::optional<SocketError> error) {
    if (closed_.exchange(true)) return;
    asio::error_code ignored;
    impl_->resolver.cancel();
    impl_->socket.close(ignored);
    toDelegate([error = std::move(error)](UdpSocketDelegate& delegate, UdpSocket& socket) {
        delegate.onClosed(socket, error);
    });
}

std::string UdpSocket::localHost() const { return localPort_ < 0 ? std::string() : std::string("0.0.0.0"); }

void UdpSocket::performWithDescriptor(const std::function<void(int descriptor, bool ipv4)>& block) {
    runOnStrand([&] { block(impl_->socket.is_open() ? impl_->socket.native_handle() : -1, true); });
}

}  // namespace tovik::kit::net
