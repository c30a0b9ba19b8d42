#include "transport/NetworkInfoImpl.h"

namespace tovik {

std::string NetworkInfoImpl::connectionTypeName() { return "WiFi"; }

std::string NetworkInfoImpl::cellularProvider() { return ""; }

}  // namespace tovik
