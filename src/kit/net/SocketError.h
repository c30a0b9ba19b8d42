#pragma once

#include <string>

namespace tovik::kit::net {

// Why a socket closed or an operation failed.
struct SocketError {
    enum class Kind {
        Refused,     // the operation could not start (bad argument, wrong state)
        TimedOut,    // a connect, read or write ran out of time
        PeerClosed,  // the remote peer closed the connection
        Tls,         // the TLS handshake failed or the peer was not trusted
        System,      // any other error of the operating system or the library
    };
    Kind kind = Kind::System;
    int code = 0;  // the system's error number where there is one
    std::string message;

    std::string description() const { return message; }
};

}  // namespace tovik::kit::net
