#pragma once

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tovik::test {

// Holds a handler's answer back: the handler calls hold(), the test waits until
// the request has arrived and does what it must meanwhile; release() or the end
// of the server lets the answer go.
class HeldAnswer {
public:
    // In the handler: note the arrival and wait for release().
    void hold() {
        std::unique_lock lock(mutex_);
        arrived_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
    }
    void waitUntilArrived() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return arrived_; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool arrived_ = false;
    bool released_ = false;
};

// A cpp-httplib server on 127.0.0.1 with a port the system picks, serving on its
// own thread from construction until destruction. Register handlers on server()
// before the requests that need them.
//
// One worker answers the requests in turn: the library's own workers race with each
// other inside it (its code shares data between two requests without a lock the
// thread checker sees), which no handler of ours touches. Each answer closes its
// connection, so a request never waits behind another client's idle keep-alive.
class LocalHttpServer {
public:
    LocalHttpServer() {
        server_.new_task_queue = [] { return new httplib::ThreadPool(1); };
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (port_ > 0 && !server_.is_running()) std::this_thread::yield();
    }
    ~LocalHttpServer() {
        held_.release();
        server_.stop();
        thread_.join();
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    httplib::Server& server() { return server_; }
    int port() const { return port_; }
    // "127.0.0.1:port".
    std::string authority() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string url(const std::string& path) const { return "http://" + authority() + path; }
    // The one held answer a test may use; released before the server stops.
    HeldAnswer& held() { return held_; }

private:
    HeldAnswer held_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace tovik::test
