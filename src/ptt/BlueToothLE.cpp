#include "ptt/BlueToothLE.h"

namespace tovik {

void BlueToothLE::onCentralState(int state) {
    if (state == kCentralStateUnsupported) supported_ = false;
}

}  // namespace tovik
