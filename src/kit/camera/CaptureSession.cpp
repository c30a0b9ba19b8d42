/*
 * Routes pictures from CameraFrames to frame consumers and still captures. startRunning registers
 * an observer, whose id doubles as the running flag, and each picture then passes through deliver.
 * Running, camera and permission are checked anew for every picture, so a change in them counts
 * from the next one. The session owns its cameras and outputs, but holds consumers weakly, and
 * outputs point back to it weakly.
 */
#include "kit/camera/CaptureSession.h"

#include <algorithm>

#include "kit/camera/CameraFrames.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/permissions/Permissions.h"

namespace tovik::kit {

CaptureSession::~CaptureSession() {
    if (observer_ != 0) CameraFrames::removeObserver(observer_);
}

bool CaptureSession::canAddInput(const std::shared_ptr<CaptureDevice>& device) const {
    return device != nullptr && inputs_.empty();
}

void CaptureSession::addInput(const std::shared_ptr<CaptureDevice>& device) {
    if (!canAddInput(device)) return;
    inputs_.push_back(device);
    // A session started without a camera has delivered nothing yet, so its consumers get the
    // current picture now instead of waiting for the next. A null frame is ignored by deliver.
    if (isRunning()) deliver(frame());
}

void CaptureSession::removeInput(const std::shared_ptr<CaptureDevice>& device) {
    inputs_.erase(std::remove(inputs_.begin(), inputs_.end(), device), inputs_.end());
}

bool CaptureSession::canAddOutput(const std::shared_ptr<StillImageOutput>& output) const {
    // An output belongs to one session at a time; it is free again once that session is destroyed,
    // even without removeOutput.
    return output != nullptr && output->session_.expired();
}

void CaptureSession::addOutput(const std::shared_ptr<StillImageOutput>& output) {
    if (!canAddOutput(output)) return;
    output->session_ = weak_from_this();
    outputs_.push_back(output);
}

void CaptureSession::removeOutput(const std::shared_ptr<StillImageOutput>& output) {
    auto found = std::find(outputs_.begin(), outputs_.end(), output);
    if (found == outputs_.end()) return;
    output->session_.reset();
    outputs_.erase(found);
}

void CaptureSession::addConsumer(const std::shared_ptr<FrameConsumer>& consumer) {
    if (consumer == nullptr) return;
    consumers_.push_back(consumer);
    if (auto picture = frame()) consumer->frameArrived(picture);
}

void CaptureSession::removeConsumer(const FrameConsumer* consumer) {
    std::erase_if(consumers_, [&](const std::weak_ptr<FrameConsumer>& c) {
        auto held = c.lock();
        // Entries whose consumer has died are swept out along with the one asked for.
        return held == nullptr || held.get() == consumer;
    });
}

void CaptureSession::startRunning() {
    if (isRunning()) return;
    // A strong pointer here would let the registration keep the session alive, and its destructor
    // would never remove the observer.
    std::weak_ptr<CaptureSession> weak = weak_from_this();
    observer_ = CameraFrames::addObserver([weak](const std::shared_ptr<const Image>& picture) {
        if (auto session = weak.lock()) session->deliver(picture);
    });
    // Must follow the assignment of observer_: frame() and deliver() both see nothing while the
    // session is not running.
    deliver(frame());
}

void CaptureSession::stopRunning() {
    if (!isRunning()) return;
    CameraFrames::removeObserver(observer_);
    observer_ = 0;
}

bool CaptureSession::mayCapture() const {
    return isRunning() && !inputs_.empty() &&
           Permissions::status(Permissions::Kind::Camera) == Permissions::Status::Authorized;
}

std::shared_ptr<const Image> CaptureSession::frame() const {
    return mayCapture() ? CameraFrames::current() : nullptr;
}

void CaptureSession::deliver(const std::shared_ptr<const Image>& picture) {
    if (picture == nullptr || !mayCapture()) return;
    // A consumer may add or remove consumers from frameArrived, which would upset a loop over
    // consumers_. The strong copies also keep each one alive until the round ends, so one removed
    // midway still gets this picture.
    std::vector<std::shared_ptr<FrameConsumer>> held;
    for (const auto& consumer : consumers_)
        if (auto c = consumer.lock()) held.push_back(c);
    for (const auto& consumer : held) consumer->frameArrived(picture);
}

bool StillImageOutput::isConnectionActive() const {
    auto session = session_.lock();
    return session != nullptr && session->isRunning() && !session->inputs().empty();
}

double StillImageOutput::videoMaxScaleAndCropFactor() const {
    auto session = session_.lock();
    if (session == nullptr || session->inputs().empty()) return 1;
    return std::max(1.0, session->inputs().front()->maxScaleAndCropFactor());
}

void StillImageOutput::setCapturing(bool capturing) {
    capturing_ = capturing;
    if (capturingStillImageChanged) capturingStillImageChanged(capturing);
}

void StillImageOutput::captureStillImageAsynchronously(Completion completion) {
    // Permission is not part of this test: without it the capture goes ahead and ends with neither
    // bytes nor an error text.
    if (!connection_.enabled || !isConnectionActive()) {
        DispatchQueue::main()->async([completion] { completion(std::nullopt, "The capture connection is not active"); });
        return;
    }
    setCapturing(true);
    std::weak_ptr<StillImageOutput> weak = weak_from_this();
    DispatchQueue::main()->async([weak, completion] {
        auto output = weak.lock();
        // When the output is gone before this pass, the completion is never called.
        if (output == nullptr) return;
        auto session = output->session_.lock();
        auto picture = session ? session->frame() : nullptr;
        std::optional<std::vector<uint8_t>> jpeg;
        if (picture != nullptr) {
            // Read on this pass, so a factor changed after the request still counts. The upper
            // bound is at least 1, which std::clamp needs to have its bounds in order.
            double factor = std::clamp(output->connection_.videoScaleAndCropFactor, 1.0,
                                       output->videoMaxScaleAndCropFactor());
            std::shared_ptr<const Image> still = picture;
            if (factor > 1) {
                Size size = picture->size();
                Size zoomed{size.width / factor, size.height / factor};
                // With factor 2 a 320 x 480 picture is cropped to 160 x 240 from (80, 120), then
                // enlarged to 320 x 480 again. If the crop yields nothing, the whole picture is
                // used.
                auto middle = picture->cropped({(size.width - zoomed.width) / 2, (size.height - zoomed.height) / 2,
                                                zoomed.width, zoomed.height});
                if (middle) still = middle->resized(size, picture->scale());
            }
            jpeg = still->jpegData(kJpegQuality);
        }
        // Ended before the completion runs, so that the completion finds the output idle and can
        // start another capture.
        output->setCapturing(false);
        completion(std::move(jpeg), "");
    });
}

}  // namespace tovik::kit
