#pragma once

#include <asio/io_context.hpp>

namespace tovik::kit::net {

// The one I/O context behind every socket of the kit, run by one thread of its
// own ("kit.net") for the life of the process. Socket handlers run there, each
// socket serialized by its own strand; they never block and never call out of the
// kit: delegate callbacks are handed to the socket's delegate queue.
asio::io_context& ioContext();

}  // namespace tovik::kit::net
