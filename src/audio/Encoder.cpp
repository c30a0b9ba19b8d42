#include "audio/Encoder.h"

#include "kit/log/Log.h"

namespace tovik {

Encoder::Encoder() : recorder_(Recorder::create()) {}

void Encoder::setSampleRate(std::int32_t sampleRate) {
    if (acceptsSampleRate(sampleRate)) sampleRate_.store(sampleRate);
}

void Encoder::setListener(std::weak_ptr<EncoderListener> listener) {
    std::lock_guard lock(listenerMutex_);
    listener_ = std::move(listener);
}

std::shared_ptr<EncoderListener> Encoder::listener() const {
    std::lock_guard lock(listenerMutex_);
    return listener_.lock();
}

void Encoder::onSetData(const std::vector<std::uint8_t>&) {}

void Encoder::onRecordReady() {
    if (auto target = listener()) target->onEncoderReady();
}

void Encoder::onRecordStart() {
    if (auto target = listener()) target->onEncoderStart();
}

void Encoder::onRecordEnd() {
    if (auto target = listener()) target->onEncoderStop();
}

void Encoder::onRecordError() {
    if (auto target = listener()) target->onEncoderErrorMicrophoneDevice();
}

void Encoder::onRecordInitError() {
    TLOG_ERROR("Failed to start recording");
    if (auto target = listener()) target->onEncoderErrorMicrophoneDevice();
}

}  // namespace tovik
