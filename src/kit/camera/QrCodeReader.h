#pragma once

#include <memory>
#include <string>

#include "kit/camera/CapturePreviewView.h"
#include "kit/camera/CaptureSession.h"
#include "kit/graphics/Geometry.h"

namespace tovik::kit {

class QrCodeReader;

class QrCodeReaderDelegate {
public:
    virtual ~QrCodeReaderDelegate() = default;
    virtual void captureResult(QrCodeReader& reader, const std::string& text) = 0;
};

// A camera capture that reads QR codes: while it runs, each frame of its camera is
// searched inside the scan rectangle, on a later main-loop pass, and every code
// text found goes to the delegate. Main thread only; made with make().
class QrCodeReader : public FrameConsumer, public std::enable_shared_from_this<QrCodeReader> {
public:
    // The scan rectangle is given on a picture of this size, whatever the camera's.
    static constexpr Size kScanReference{320, 480};

    static std::shared_ptr<QrCodeReader> make(CaptureDevice::Position position = CaptureDevice::Position::Back);

    Rect scanRect{0, 0, kScanReference.width, kScanReference.height};
    std::weak_ptr<QrCodeReaderDelegate> delegate;

    void start();
    void stop();
    bool isRunning() const { return session_->isRunning(); }
    // The live picture, for the screen to place.
    const std::shared_ptr<CapturePreviewView>& preview() const { return preview_; }
    // The last frame searched, or nullptr.
    std::shared_ptr<const Image> lastScannedImage() const { return lastScanned_; }

    void frameArrived(const std::shared_ptr<const Image>& frame) override;

private:
    explicit QrCodeReader(CaptureDevice::Position position) : position_(position) {}
    void scan(const std::shared_ptr<const Image>& frame);

    CaptureDevice::Position position_;
    std::shared_ptr<CaptureSession> session_ = std::make_shared<CaptureSession>();
    std::shared_ptr<CapturePreviewView> preview_ = std::make_shared<CapturePreviewView>();
    std::shared_ptr<const Image> lastScanned_;
};

}  // namespace tovik::kit
