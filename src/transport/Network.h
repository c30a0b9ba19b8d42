#pragma once

#include <string>

namespace tovik {

// The device's own addresses as the client gives them to the supernode. No state;
// any thread.
class Network {
public:
    // The IPv4 address of the last Wi-Fi interface in list order, else of the last
    // cellular one, else the empty text (Linux reading: kit/net/Interfaces.h).
    static std::string getLocalIpAddress();
};

}  // namespace tovik
