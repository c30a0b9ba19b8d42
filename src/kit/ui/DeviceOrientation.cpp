#include "kit/ui/DeviceOrientation.h"

#include <map>

#include "kit/ui/NotificationCenter.h"
#include "kit/ui/Window.h"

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
    // The application's interface turns with the device, where its screens allow; lying
    // flat or unknown leaves it as it was. Turned to the left, the device's top edge is
    // on the right of the person.
    static const std::map<int, InterfaceOrientation> kInterfaceOf{{1, InterfaceOrientation::Portrait},
                                                                  {2, InterfaceOrientation::PortraitUpsideDown},
                                                                  {3, InterfaceOrientation::LandscapeRight},
                                                                  {4, InterfaceOrientation::LandscapeLeft}};
    const auto turned = kInterfaceOf.find(orientation);
    if (turned == kInterfaceOf.end()) return;
    if (auto window = Window::keyWindow()) window->rotateInterface(turned->second);
}

}  // namespace tovik::kit::ui
