#pragma once

#include "kit/net/SocketError.h"

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace tovik::kit::net {

// Host names to addresses for the TCP sockets. Every lookup runs on a worker of the
// global queues of its own, never on the I/O thread and never queued behind another
// lookup: a name server that takes seconds over one name (an unreachable service's
// host, say) holds up no connect to another name or to an address. Any thread.
class NameLookup {
public:
    // The numeric addresses of a name in the order the system gave them, or why
    // there are none.
    using Result = std::variant<std::vector<std::string>, SocketError>;
    using Resolver = std::function<Result(const std::string& host)>;

    // Calls done with the result on a worker thread.
    static void lookUp(const std::string& host, std::function<void(Result)> done);

    // The system's lookup (getaddrinfo for TCP), blocking.
    static Result resolveWithSystem(const std::string& host);
    // Replaces the system's lookup; an empty one restores it. For tests.
    static void setResolverForTesting(Resolver resolver);
};

}  // namespace tovik::kit::net
