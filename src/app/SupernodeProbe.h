#pragma once

#include <string>

namespace tovik {

// The client's check of its way to a supernode (the test network in the README's
// run, until sign-in arrives): starts the transport engine, installs the pipe to
// the supernode's TCP port, sends one request over UDP and one through the pipe,
// logs each round trip and stops the engine. Runs on the calling thread, which it
// blocks; answers whether both requests were confirmed.
class SupernodeProbe {
public:
    static constexpr double kTimeoutSeconds = 5;

    // address: "host:port", the supernode's UDP and TCP port.
    static bool run(const std::string& address);
};

}  // namespace tovik
