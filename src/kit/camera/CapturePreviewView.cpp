/*
 * Shows a session's frames by keeping the latest one as the view's image while the connection is
 * enabled.
 */
#include "kit/camera/CapturePreviewView.h"

namespace tovik::kit {

CapturePreviewView::CapturePreviewView() {
    contentMode = ui::ContentMode::ScaleAspectFit;
    backgroundColor = Color::blackColor();
}

CapturePreviewView::~CapturePreviewView() {
    // The session's weak pointer to this view has expired by now, so removal goes by address.
    if (session_) session_->removeConsumer(this);
}

void CapturePreviewView::setSession(const std::shared_ptr<CaptureSession>& session) {
    if (session_) session_->removeConsumer(this);
    session_ = session;
    image.reset();
    // May call frameArrived at once, hence after the old image is cleared.
    if (session_) session_->addConsumer(std::dynamic_pointer_cast<FrameConsumer>(shared_from_this()));
}

void CapturePreviewView::setConnectionEnabled(bool enabled) {
    enabled_ = enabled;
    if (enabled_ && session_) {
        if (auto picture = session_->frame()) image = picture;
    }
}

void CapturePreviewView::frameArrived(const std::shared_ptr<const Image>& frame) {
    if (enabled_) image = frame;
}

}  // namespace tovik::kit
