#include "hub/Tovik.h"

#include "kit/device/Device.h"

namespace tovik {

int Tovik::iOsMajorVersion() { return kit::Device::facts().platformMajorVersion; }

}  // namespace tovik
