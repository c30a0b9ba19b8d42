#pragma once

#include <functional>
#include <memory>

#include "kit/dispatch/DispatchQueue.h"
#include "kit/ui/ImagePickerController.h"

namespace tovik {

// The answer to a permission question that was still open when a screen wanted the camera
// or the library: once granted, the screen's opener runs again on the main queue, as long
// as the screen still lives.
template <typename Screen, typename Result>
std::function<void(bool)> openAgainOnGrant(const std::shared_ptr<Screen>& asking, Result (Screen::*opener)()) {
    return [screen = std::weak_ptr<Screen>(asking), opener](bool granted) {
        if (!granted) return;
        kit::DispatchQueue::main()->async([screen, opener] {
            if (const auto alive = screen.lock()) ((*alive).*opener)();
        });
    };
}

// A picker over the source that reports to the delegate, or null when the device has no
// such source.
std::shared_ptr<kit::ui::ImagePickerController> makeImagePicker(
    kit::ui::ImagePickerController::SourceType source, bool allowsEditing,
    const std::shared_ptr<kit::ui::ImagePickerControllerDelegate>& delegate);

}  // namespace tovik
