#include "kit/net/NetService.h"

#include "kit/ThreadName.h"

#include <asio/executor_work_guard.hpp>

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

}  // namespace

asio::io_context& ioContext() {
    // Made once and never destroyed: sockets may still be closing while the process
    // exits, and their handlers must find the context alive.
    static Service* service = [] {
        auto* made = new Service;
        made->thread.detach();
        return made;
    }();
    return service->context;
}

}  // namespace tovik::kit::net
