/*
 * Keeps one process-wide list of scripted cameras and guards the settings of each device. Lookups
 * hand out shared pointers, so a device that a session already holds outlives a replacement of the
 * list, while later lookups find the new devices. Every setter passes two gates, first the
 * configuration lock through mayChange and then the camera's features, and the old value stays
 * when either refuses. A missing lock is logged; an unsupported value is dropped silently.
 */
#include "kit/camera/CaptureDevice.h"

#include <algorithm>

#include "kit/log/Log.h"

namespace tovik::kit {

namespace {

std::vector<std::shared_ptr<CaptureDevice>> defaultCameras() {
    CaptureDevice::Features back;
    back.hasFlash = true;
    CaptureDevice::Features front;
    front.position = CaptureDevice::Position::Front;
    front.focusPointOfInterestSupported = false;
    front.maxScaleAndCropFactor = 1;
    return {std::make_shared<CaptureDevice>(back), std::make_shared<CaptureDevice>(front)};
}

std::vector<std::shared_ptr<CaptureDevice>>& cameras() {
    static std::vector<std::shared_ptr<CaptureDevice>> list = defaultCameras();
    return list;
}

}  // namespace

std::vector<std::shared_ptr<CaptureDevice>> CaptureDevice::devices() { return cameras(); }

std::shared_ptr<CaptureDevice> CaptureDevice::deviceAt(Position position) {
    // Unspecified is compared like any other value, not taken as a wildcard: it finds only a
    // camera scripted with it.
    for (const auto& device : cameras())
        if (device->position() == position) return device;
    return nullptr;
}

void CaptureDevice::setCameras(const std::vector<Features>& list) {
    cameras().clear();
    for (const Features& features : list) cameras().push_back(std::make_shared<CaptureDevice>(features));
}

void CaptureDevice::resetCameras() { cameras() = defaultCameras(); }

bool CaptureDevice::isFocusModeSupported(FocusMode mode) const {
    return std::find(features_.focusModes.begin(), features_.focusModes.end(), mode) != features_.focusModes.end();
}

bool CaptureDevice::isExposureModeSupported(ExposureMode mode) const {
    return std::find(features_.exposureModes.begin(), features_.exposureModes.end(), mode) !=
           features_.exposureModes.end();
}

bool CaptureDevice::lockForConfiguration(std::string* error) {
    // A failing lock leaves locked_ as it was, so one taken earlier still holds. Locks are not
    // counted: a single unlock ends any number of them.
    if (!features_.lockError.empty()) {
        if (error != nullptr) *error = features_.lockError;
        return false;
    }
    locked_ = true;
    return true;
}

bool CaptureDevice::mayChange(const char* what) const {
    if (!locked_) TLOG_WARN("[Camera] {} changed without the configuration lock: refused", what);
    return locked_;
}

void CaptureDevice::setFlashMode(FlashMode mode) {
    if (!mayChange("Flash mode")) return;
    if (hasFlash()) flashMode_ = mode;
}

void CaptureDevice::setFocusMode(FocusMode mode) {
    if (mayChange("Focus mode") && isFocusModeSupported(mode)) focusMode_ = mode;
}

void CaptureDevice::setExposureMode(ExposureMode mode) {
    if (mayChange("Exposure mode") && isExposureModeSupported(mode)) exposureMode_ = mode;
}

void CaptureDevice::setFocusPointOfInterest(Point point) {
    if (mayChange("Focus point") && isFocusPointOfInterestSupported()) focusPoint_ = point;
}

void CaptureDevice::setExposurePointOfInterest(Point point) {
    if (mayChange("Exposure point") && isExposurePointOfInterestSupported()) exposurePoint_ = point;
}

}  // namespace tovik::kit
