#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/camera/CaptureDevice.h"
#include "kit/graphics/Image.h"

namespace tovik::kit {

class StillImageOutput;

// Something that shows or reads the frames of a session.
class FrameConsumer {
public:
    virtual ~FrameConsumer() = default;
    virtual void frameArrived(const std::shared_ptr<const Image>& frame) = 0;
};

// A capture from one camera to still outputs and frame consumers (previews, code
// readers). While it runs with a camera that kit::Permissions lets it use, every
// picture of kit::CameraFrames reaches its consumers, the one there is at the start
// first; without the permission it sees nothing. Main thread only.
class CaptureSession : public std::enable_shared_from_this<CaptureSession> {
public:
    static constexpr const char* kPresetPhoto = "photo";

    ~CaptureSession();

    std::string sessionPreset = kPresetPhoto;

    // One camera at a time.
    bool canAddInput(const std::shared_ptr<CaptureDevice>& device) const;
    void addInput(const std::shared_ptr<CaptureDevice>& device);
    void removeInput(const std::shared_ptr<CaptureDevice>& device);
    const std::vector<std::shared_ptr<CaptureDevice>>& inputs() const { return inputs_; }

    bool canAddOutput(const std::shared_ptr<StillImageOutput>& output) const;
    void addOutput(const std::shared_ptr<StillImageOutput>& output);
    void removeOutput(const std::shared_ptr<StillImageOutput>& output);
    const std::vector<std::shared_ptr<StillImageOutput>>& outputs() const { return outputs_; }

    void addConsumer(const std::shared_ptr<FrameConsumer>& consumer);
    void removeConsumer(const FrameConsumer* consumer);

    void startRunning();
    void stopRunning();
    bool isRunning() const { return observer_ != 0; }
    // The picture the session sees: the cameras' current one while it runs with a
    // camera it may use, else nullptr.
    std::shared_ptr<const Image> frame() const;

private:
    bool mayCapture() const;
    void deliver(const std::shared_ptr<const Image>& frame);

    std::vector<std::shared_ptr<CaptureDevice>> inputs_;
    std::vector<std::shared_ptr<StillImageOutput>> outputs_;
    std::vector<std::weak_ptr<FrameConsumer>> consumers_;
    int observer_ = 0;
};

// The link from a session to a still output.
struct CaptureConnection {
    bool enabled = true;
    // The turn of the still, as the platform numbers video orientations (1 portrait).
    int videoOrientation = 1;
    double videoScaleAndCropFactor = 1;
    bool automaticallyAdjustsVideoMirroring = true;
};

// Still JPEG pictures from a session. A capture marks the output capturing at once
// (capturingStillImageChanged tells), then on a later main-loop pass takes the
// session's picture, zoomed into its middle by the connection's factor (1 to the
// camera's largest), ends the capturing mark and hands the JPEG bytes over. Without
// a picture the completion gets no bytes and no error; without an active connection
// it gets an error. Main thread only.
class StillImageOutput : public std::enable_shared_from_this<StillImageOutput> {
public:
    using Completion = std::function<void(std::optional<std::vector<uint8_t>> jpeg, const std::string& error)>;
    static constexpr int kJpegQuality = 90;

    CaptureConnection& connection() { return connection_; }
    // In a running session with a camera.
    bool isConnectionActive() const;
    // The session's camera's largest zoom; 1 without one.
    double videoMaxScaleAndCropFactor() const;
    bool isCapturingStillImage() const { return capturing_; }
    std::function<void(bool capturing)> capturingStillImageChanged;

    void captureStillImageAsynchronously(Completion completion);

private:
    friend class CaptureSession;
    void setCapturing(bool capturing);

    std::weak_ptr<CaptureSession> session_;
    CaptureConnection connection_;
    bool capturing_ = false;
};

}  // namespace tovik::kit
