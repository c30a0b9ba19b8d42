/*
 * Runs a capture session of its own and passes the QR texts in its frames to a delegate. Both the
 * reader and its preview are consumers of that session, which holds them weakly. Each frame is
 * queued by frameArrived and searched later by scan.
 */
#include "kit/camera/QrCodeReader.h"

#include "kit/camera/QrCode.h"
#include "kit/dispatch/DispatchQueue.h"

namespace tovik::kit {

std::shared_ptr<QrCodeReader> QrCodeReader::make(CaptureDevice::Position position) {
    std::shared_ptr<QrCodeReader> reader(new QrCodeReader(position));
    reader->preview_->setSession(reader->session_);
    // Needs a reader already owned by a shared_ptr, so it cannot move into the constructor.
    reader->session_->addConsumer(reader);
    return reader;
}

void QrCodeReader::start() {
    // A restart keeps the camera already added.
    if (session_->inputs().empty()) {
        if (auto camera = CaptureDevice::deviceAt(position_)) session_->addInput(camera);
    }
    session_->startRunning();
}

void QrCodeReader::stop() { session_->stopRunning(); }

void QrCodeReader::frameArrived(const std::shared_ptr<const Image>& frame) {
    std::weak_ptr<QrCodeReader> weak = weak_from_this();
    DispatchQueue::main()->async([weak, frame] {
        // The reader may have been stopped or destroyed since the frame was queued.
        if (auto reader = weak.lock(); reader && reader->isRunning()) reader->scan(frame);
    });
}

void QrCodeReader::scan(const std::shared_ptr<const Image>& frame) {
    lastScanned_ = frame;
    // The axes scale separately: on a 640 x 480 frame x doubles and y stays.
    double sx = frame->pixelWidth() / kScanReference.width;
    double sy = frame->pixelHeight() / kScanReference.height;
    Rect pixels{scanRect.x() * sx, scanRect.y() * sy, scanRect.width() * sx, scanRect.height() * sy};
    for (const std::string& text : QrCode::decode(*frame, pixels)) {
        // The delegate may stop the reader at the first code it takes.
        auto listener = delegate.lock();
        if (listener == nullptr || !isRunning()) break;
        listener->captureResult(*this, text);
    }
}

}  // namespace tovik::kit
