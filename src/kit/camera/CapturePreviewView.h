#pragma once

#include <memory>

#include "kit/camera/CaptureSession.h"
#include "kit/ui/ImageView.h"

namespace tovik::kit {

// The live picture of a capture session, fitted into the view on black. With its
// connection off the picture freezes on the last frame shown. Main thread only;
// made with std::make_shared.
class CapturePreviewView : public ui::ImageView, public FrameConsumer {
public:
    CapturePreviewView();
    ~CapturePreviewView() override;

    void setSession(const std::shared_ptr<CaptureSession>& session);
    const std::shared_ptr<CaptureSession>& session() const { return session_; }
    // Freezing, as the camera does while a still is taken.
    void setConnectionEnabled(bool enabled);
    bool isConnectionEnabled() const { return enabled_; }

    void frameArrived(const std::shared_ptr<const Image>& frame) override;

private:
    std::shared_ptr<CaptureSession> session_;
    bool enabled_ = true;
};

}  // namespace tovik::kit
