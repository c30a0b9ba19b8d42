/*
 * Runs a supplied HTTP server on a loopback port chosen by the system, with its own thread between
 * start and stop.
 */
#include "testnet/HttpListener.h"

#include <httplib.h>

namespace tovik::testnet {

HttpListener::~HttpListener() { stop(); }

bool HttpListener::start(std::unique_ptr<httplib::Server> server) {
    if (server_ || !server || !server->is_valid()) return false;
    const int port = server->bind_to_any_port("127.0.0.1");
    if (port <= 0) return false;
    server_ = std::move(server);
    port_ = port;
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::yield();
    return true;
}

void HttpListener::stop() {
    if (!server_) return;
    // Ends listen_after_bind(), so the join can return; the server is freed only afterwards.
    server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
}

}  // namespace tovik::testnet
