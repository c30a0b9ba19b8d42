#pragma once

#include "foundation/NetworkAddress.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

// The "to:" line that names a packet's targets when it goes through the TCP pipe:
// "QM\n", "to:" and the entries joined with ",", a line feed, then the packet from
// its fourth byte on. An entry is a target's short text form, each text once, in
// target order. Hosts are taken as they stand, but a host with a control character
// would end the line early and forge header lines: such a target is refused.
// A plain value; no locks.
class PipeRoutingHeader {
public:
    static constexpr size_t kMagicLength = 3;  // "QM\n"

    // Whether a target belongs on the line: rank above 10 and a TCP address, or
    // any rank above 10 when the engine has a pipe but no open UDP socket.
    static bool qualifies(const NetworkAddress& target, bool hasUdpSocket);
    // Adds the target's entry unless present; NO (logged) when its host is unsafe.
    bool add(const NetworkAddress& target);
    bool empty() const { return entries_.empty(); }
    // Whether a packet can carry the line: longer than 2 bytes, starting "QM\n".
    static bool fits(const std::vector<uint8_t>& packet);
    // "QM\nto:" + entries + "\n", in UTF-8.
    std::vector<uint8_t> header() const;

private:
    std::vector<std::string> entries_;
};

}  // namespace tovik
