#pragma once

#include <memory>
#include <thread>

namespace httplib {
class Server;
}

namespace tovik::testnet {

// One of the test network's web servers listening on 127.0.0.1 at a port the system
// picks, answering on a thread of its own. The server comes with its routes.
class HttpListener {
public:
    HttpListener() = default;
    ~HttpListener();
    HttpListener(const HttpListener&) = delete;
    HttpListener& operator=(const HttpListener&) = delete;

    // Binds and serves until stop(); false, holding nothing, when the server is not
    // valid (a TLS identity it could not load), cannot bind, or one already listens.
    bool start(std::unique_ptr<httplib::Server> server);
    void stop();
    bool listening() const { return server_ != nullptr; }
    int port() const { return port_; }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace tovik::testnet
