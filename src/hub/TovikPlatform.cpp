#include "hub/Tovik.h"

#include "foundation/LeadingInteger.h"
#include "kit/device/Device.h"

namespace tovik {

int Tovik::iOsMajorVersion() {
    static const int version = leadingInteger(kit::Device::facts().systemVersion).value_or(0);
    return version;
}

}  // namespace tovik
