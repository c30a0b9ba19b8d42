#include "kit/net/NetService.h"

#include "kit/ThreadName.h"

#include <asio/error.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/ssl/error.hpp>

#include <cstdlib>
#include <thread>

namespace tovik::kit::net {

namespace {

struct Service {
    asio::io_context context;
    asio::executor_work_guard<asio::io_context::executor_type> work{context.get_executor()};
    std::thread thread{[this] {
        setCurrentThreadName("kit.net");
        context.run();
    }};
};

Service* service = nullptr;

// At exit the thread stops before the static objects go (the error categories
// among them): a handler of a socket closed last, such as an aborted read, must not
// run against them.
void stopAtExit() {
    service->context.stop();
    if (service->thread.get_id() != std::this_thread::get_id()) service->thread.join();
}

}  // namespace

asio::io_context& ioContext() {
    // Made once and never destroyed: sockets may still be closing while the process
    // exits, and their posts must find the context alive.
    static Service* made = [] {
        // The categories first: their destructors then run after stopAtExit.
        asio::error::get_misc_category();
        asio::error::get_netdb_category();
        asio::error::get_addrinfo_category();
        asio::error::get_ssl_category();
        service = new Service;
        std::atexit(stopAtExit);
        return service;
    }();
    return made->context;
}

}  // namespace tovik::kit::net
