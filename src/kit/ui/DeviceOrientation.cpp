#include "kit/ui/DeviceOrientation.h"

#include "kit/ui/NotificationCenter.h"

namespace tovik::kit::ui {

namespace {
int& current() {
    static int orientation = DeviceOrientation::kPortrait;
    return orientation;
}
}  // namespace

int DeviceOrientation::orientation() { return current(); }

void DeviceOrientation::setOrientation(int orientation) {
    if (orientation < kUnknown || orientation > kFaceDown || orientation == current()) return;
    current() = orientation;
    NotificationCenter::defaultCenter().post(kDidChangeNotification, orientation);
}

}  // namespace tovik::kit::ui
