#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tovik::kit::net {

// Stand-in for the platform's reachability and telephony queries. By default a
// network is reachable over Wi-Fi when a non-loopback interface has an IPv4
// address, and there is no radio or carrier (a desktop); tests switch it.
// Any thread.
class Reachability {
public:
    enum class Status { NotReachable, WiFi, Cellular };
    struct Carrier {
        std::string name;
        std::string isoCountryCode;
    };

    static Status currentStatus();
    // The radio access technology name as the platform gives it (with its
    // "CTRadioAccessTechnology" prefix), none without telephony.
    static std::optional<std::string> radioAccessTechnology();
    static std::optional<Carrier> carrier();

    // Called on the changing thread after the status or the radio technology a
    // switch sets differs from the one before. The number removes it again.
    using Listener = std::function<void()>;
    static uint64_t addListener(Listener listener);
    static void removeListener(uint64_t number);

    static void setStatusForTesting(std::optional<Status> status);
    static void setRadioAccessTechnologyForTesting(std::optional<std::string> technology);
    static void setCarrierForTesting(std::optional<Carrier> carrier);
};

}  // namespace tovik::kit::net
