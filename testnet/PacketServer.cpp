#include "testnet/PacketServer.h"

#include "protocol/ProtocolParser.h"

#include <asio.hpp>

#include <atomic>
#include <mutex>
#include <thread>

namespace tovik::testnet {

struct PacketServer::Impl {
    std::function<std::optional<std::vector<uint8_t>>(ProtocolParser&, const std::vector<uint8_t>&)> handler;
    asio::io_context context;
    asio::executor_work_guard<asio::io_context::executor_type> work{context.get_executor()};
    asio::ip::tcp::acceptor acceptor{context};
    std::thread thread;
    std::atomic<int> port{0};
    std::atomic<int64_t> packets{0};
    std::mutex sessionsMutex;
    std::vector<std::weak_ptr<asio::ip::tcp::socket>> sessions;

    void accept();
};

namespace {

// One accepted connection: feeds a parser exactly what it asks for, so that the
// bytes of the next packet stay for the next parser.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(PacketServer::Impl& server, std::shared_ptr<asio::ip::tcp::socket> socket)
        : server_(server), socket_(std::move(socket)) {}

    void readNext() {
        socket_->async_read_some(asio::buffer(buffer_), [self = shared_from_this()](const asio::error_code& code,
                                                                                    size_t count) {
            if (code) return;
            self->pending_.insert(self->pending_.end(), self->buffer_.begin(), self->buffer_.begin() + count);
            self->consume();
            self->readNext();
        });
    }

private:
    void consume() {
        while (!pending_.empty()) {
            const auto want = static_cast<size_t>(std::max<int64_t>(parser_->getMissingLength(), 1));
            const size_t take = std::min(want, pending_.size());
            parser_->write(pending_, 0, static_cast<int64_t>(take));
            packet_.insert(packet_.end(), pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(take));
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(take));
            if (parser_->isFailed()) {
                parser_ = std::make_unique<ProtocolParser>();
                packet_.clear();
                continue;
            }
            if (!parser_->isDone()) continue;
            ++server_.packets;
            auto reply = server_.handler(*parser_, packet_);
            parser_ = std::make_unique<ProtocolParser>();
            packet_.clear();
            if (reply) {
                auto data = std::make_shared<std::vector<uint8_t>>(std::move(*reply));
                asio::async_write(*socket_, asio::buffer(*data), [data, self = shared_from_this()](auto, auto) {});
            }
        }
    }

    PacketServer::Impl& server_;
    std::shared_ptr<asio::ip::tcp::socket> socket_;
    std::array<uint8_t, 4096> buffer_{};
    std::vector<uint8_t> pending_;
    // The bytes of the packet the parser holds, as received.
    std::vector<uint8_t> packet_;
    std::unique_ptr<ProtocolParser> parser_ = std::make_unique<ProtocolParser>();
};

}  // namespace

void PacketServer::Impl::accept() {
    auto socket = std::make_shared<asio::ip::tcp::socket>(context);
    acceptor.async_accept(*socket, [this, socket](const asio::error_code& code) {
        if (code) return;
        {
            std::lock_guard lock(sessionsMutex);
            sessions.push_back(socket);
        }
        std::make_shared<Session>(*this, socket)->readNext();
        accept();
    });
}

PacketServer::PacketServer(Handler handler) : impl_(std::make_unique<Impl>()) {
    impl_->handler = [handler = std::move(handler)](ProtocolParser& packet, const std::vector<uint8_t>&) {
        return handler(packet);
    };
}

PacketServer::PacketServer(RawHandler handler) : impl_(std::make_unique<Impl>()) {
    impl_->handler = [handler = std::move(handler)](ProtocolParser&, const std::vector<uint8_t>& packet) {
        return handler(packet);
    };
}

PacketServer::~PacketServer() { stop(); }

bool PacketServer::start() {
    asio::error_code code;
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    impl_->acceptor.open(endpoint.protocol(), code);
    if (!code) impl_->acceptor.bind(endpoint, code);
    if (!code) impl_->acceptor.listen(asio::socket_base::max_listen_connections, code);
    if (code) return false;
    impl_->port = impl_->acceptor.local_endpoint().port();
    impl_->accept();
    impl_->thread = std::thread([this] { impl_->context.run(); });
    return true;
}

void PacketServer::stop() {
    if (!impl_->thread.joinable()) return;
    asio::post(impl_->context, [this] {
        asio::error_code ignored;
        impl_->acceptor.close(ignored);
        std::lock_guard lock(impl_->sessionsMutex);
        for (auto& weak : impl_->sessions)
            if (auto socket = weak.lock()) socket->close(ignored);
    });
    impl_->work.reset();
    impl_->thread.join();
}

int PacketServer::port() const { return impl_->port; }

std::string PacketServer::address() const { return "TCP 127.0.0.1:" + std::to_string(port()); }

int64_t PacketServer::packets() const { return impl_->packets; }

}  // namespace tovik::testnet
