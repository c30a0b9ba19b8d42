#pragma once

namespace tovik {

// The result codes of every connection and socket operation.
struct NetworkResult {
    static constexpr int NR_Error = -1;               // bad argument, or the state after a reset
    static constexpr int NR_Success = 0;
    static constexpr int NR_InProgress = 1;           // the outcome arrives later
    static constexpr int NR_UnknownServerError = 2;   // no destination or socket
    static constexpr int NR_NetworkError = 3;         // busy, refused, or a failed TCP read
    static constexpr int NR_ConnectionError = 4;      // the TCP connection was not made
    static constexpr int NR_ServerError = 5;          // reserved
    static constexpr int NR_ProxyUnavailable = 6;     // reserved
    static constexpr int NR_ProxyAuthError = 7;       // reserved
};

}  // namespace tovik
