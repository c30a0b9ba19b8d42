#pragma once

namespace tovik::kit::net {

// Sets the IP type-of-service byte (IPPROTO_IP, IP_TOS) of an IPv4 socket's
// descriptor and reads it back, writing the outcome to the system console as
// "<kind> socket changing IP_TOS opt = <value>" or an error line. Called on the
// socket's internal queue (performWithDescriptor).
void setTypeOfService(int descriptor, int value, const char* kind);

}  // namespace tovik::kit::net
