#include "kit/ui/VolumeButtons.h"

#include <atomic>

#include "kit/ui/NotificationCenter.h"

namespace tovik::kit::ui {

namespace {
std::atomic<bool> intercepting{false};
}

void VolumeButtons::setIntercepting(bool on) { intercepting = on; }

bool VolumeButtons::isIntercepting() { return intercepting; }

void VolumeButtons::press(Key key) {
    auto& center = NotificationCenter::defaultCenter();
    if (key == Key::Down) {
        center.post(kDownPressedNotification);
    } else if (intercepting) {
        center.post(kUpPressedNotification);
    }
}

void VolumeButtons::release(Key key) {
    if (key == Key::Down) NotificationCenter::defaultCenter().post(kDownReleasedNotification);
}

}  // namespace tovik::kit::ui
