#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/graphics/Geometry.h"

namespace tovik::kit {

// A camera of the device. The desktop has none: tests and the window script which
// cameras there are and what they can do (setCameras), and every camera sees the
// frames of kit::CameraFrames. Settings change only between lockForConfiguration()
// and unlockForConfiguration(); outside it they are refused with a warning, and a
// script can make the lock itself fail. Main thread only.
class CaptureDevice {
public:
    enum class Position { Unspecified = 0, Back = 1, Front = 2 };
    enum class FlashMode { Off = 0, On = 1, Auto = 2 };
    enum class FocusMode { Locked = 0, AutoFocus = 1, ContinuousAutoFocus = 2 };
    enum class ExposureMode { Locked = 0, AutoExpose = 1, ContinuousAutoExposure = 2 };

    // What a scripted camera can do.
    struct Features {
        Position position = Position::Back;
        bool hasFlash = false;
        bool focusPointOfInterestSupported = true;
        bool exposurePointOfInterestSupported = true;
        std::vector<FocusMode> focusModes{FocusMode::Locked, FocusMode::AutoFocus, FocusMode::ContinuousAutoFocus};
        std::vector<ExposureMode> exposureModes{ExposureMode::Locked, ExposureMode::AutoExpose,
                                                ExposureMode::ContinuousAutoExposure};
        // The largest zoom of a still, as a factor.
        double maxScaleAndCropFactor = 4;
        // The configuration lock fails, with this text, when it is not empty.
        std::string lockError;
    };

    explicit CaptureDevice(Features features) : features_(std::move(features)) {}

    // The scripted cameras; by default a back camera with a flash and a front one.
    static std::vector<std::shared_ptr<CaptureDevice>> devices();
    // The first camera at the position, or nullptr.
    static std::shared_ptr<CaptureDevice> deviceAt(Position position);
    // For tests and the window: the cameras there are (none: no camera at all).
    static void setCameras(const std::vector<Features>& cameras);
    // For tests: the default cameras again.
    static void resetCameras();

    Position position() const { return features_.position; }
    bool hasFlash() const { return features_.hasFlash; }
    bool isFocusPointOfInterestSupported() const { return features_.focusPointOfInterestSupported; }
    bool isExposurePointOfInterestSupported() const { return features_.exposurePointOfInterestSupported; }
    bool isFocusModeSupported(FocusMode mode) const;
    bool isExposureModeSupported(ExposureMode mode) const;
    double maxScaleAndCropFactor() const { return features_.maxScaleAndCropFactor; }

    // false, with the reason in error, when the script makes the lock fail.
    bool lockForConfiguration(std::string* error = nullptr);
    void unlockForConfiguration() { locked_ = false; }
    bool isLocked() const { return locked_; }

    FlashMode flashMode() const { return flashMode_; }
    FocusMode focusMode() const { return focusMode_; }
    ExposureMode exposureMode() const { return exposureMode_; }
    // (0,0) top left to (1,1) bottom right of the picture in the camera's own turn.
    Point focusPointOfInterest() const { return focusPoint_; }
    Point exposurePointOfInterest() const { return exposurePoint_; }
    void setFlashMode(FlashMode mode);
    void setFocusMode(FocusMode mode);
    void setExposureMode(ExposureMode mode);
    void setFocusPointOfInterest(Point point);
    void setExposurePointOfInterest(Point point);

private:
    bool mayChange(const char* what) const;

    Features features_;
    bool locked_ = false;
    FlashMode flashMode_ = FlashMode::Off;
    FocusMode focusMode_ = FocusMode::ContinuousAutoFocus;
    ExposureMode exposureMode_ = ExposureMode::ContinuousAutoExposure;
    Point focusPoint_{0.5, 0.5};
    Point exposurePoint_{0.5, 0.5};
};

}  // namespace tovik::kit
