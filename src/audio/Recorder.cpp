/*
 * Turns the buffers of a system input queue into fixed-size PCM packets for a delegate. Public
 * calls and audio callbacks are posted to one serial queue, so the fields need no lock and calls
 * take effect in the order they were made. The path is prepareOnQueue, recordOnQueue, then
 * handleInputBuffer for each filled buffer, which collects bytes in buffer_ and sends a packet
 * whenever one is complete. The end is reached through a stop, an interruption or the queue's own
 * report, and stopped_ keeps it from being reported twice.
 */
#include "audio/Recorder.h"

#include "hub/AudioHost.h"
#include "kit/audio/AudioSession.h"
#include "kit/log/Log.h"

#include <algorithm>
#include <cstring>
#include <fmt/format.h>

namespace tovik {

using kit::audio::AudioInputQueue;
using kit::audio::AudioQueueBuffer;
using kit::audio::AudioStatus;
using kit::audio::kAudioOk;

namespace {

// Null when the holder is gone or its object is not a Recorder; the callbacks then do no more than
// log.
std::shared_ptr<Recorder> resolve(const std::weak_ptr<AudioHelperEx::EndpointRef>& context) {
    const auto holder = context.lock();
    return holder ? std::dynamic_pointer_cast<Recorder>(holder->obj()) : nullptr;
}

}  // namespace

std::shared_ptr<Recorder> Recorder::create() {
    std::shared_ptr<Recorder> recorder(new Recorder());
    // Has to be set before preparation, whose callbacks capture a weak copy of it to find the
    // recorder again.
    recorder->selfRef_ = AudioHelperEx::instance().registerAudioEndpoint(recorder);
    return recorder;
}

Recorder::~Recorder() {
    // Runs synchronously because the block uses this, which must outlive it. Blocks still waiting
    // from onQueue find their weak pointer expired and do nothing.
    runner_.runSync([this] {
        if (started_ && !stopped_) {
            TLOG_ERROR("[RCDR] - dealloc not stopped!!!");
            // Without its listener the queue cannot report a stop for a recorder that is being
            // destroyed; the delegate gets its onRecordEnd directly instead.
            if (queue_) queue_->removeRunningListener();
            stopped_ = true;
            if (auto delegate = delegateObject()) delegate->onRecordEnd();
        }
        if (queue_) queue_->dispose();
        queue_.reset();
        buffer_.clear();
    });
}

std::string Recorder::name() const { return fmt::format("Recorder<{}>", static_cast<const void*>(this)); }

void Recorder::setDelegate(std::weak_ptr<RecorderDelegate> delegate) {
    runner_.runSync([&] { delegate_ = std::move(delegate); });
}

void Recorder::onQueue(std::function<void(Recorder&)> block) {
    runner_.runAsync([weak = weak_from_this(), block = std::move(block)] {
        if (auto self = weak.lock()) block(*self);
    });
}

// Copies the field on the recorder's queue and blocks the caller until then, so work posted
// earlier, such as a preparation, is already reflected in the value.
template <class T>
T Recorder::readOnQueue(const T& field) {
    T value{};
    runner_.runSync([&] { value = field; });
    return value;
}

bool Recorder::prepared() { return readOnQueue(prepared_); }
bool Recorder::started() { return readOnQueue(started_); }
bool Recorder::stopped() { return readOnQueue(stopped_); }
std::int32_t Recorder::bufferSize() { return readOnQueue(bufferSize_); }
std::int32_t Recorder::queueBufferSize() { return readOnQueue(queueBufferSize_); }
std::int32_t Recorder::totalRecorded() { return readOnQueue(totalRecorded_); }
std::int32_t Recorder::totalSent() { return readOnQueue(totalSent_); }

void Recorder::prepareWithChannels(std::int32_t channels, std::int32_t sampleRate, std::int32_t bufferSampleCount) {
    onQueue([=](Recorder& self) { self.prepareOnQueue(channels, sampleRate, bufferSampleCount); });
}

void Recorder::record() {
    onQueue([](Recorder& self) { self.recordOnQueue(); });
}

void Recorder::stop() {
    onQueue([](Recorder& self) { self.stopOnQueue(); });
}

void Recorder::flush() {
    onQueue([](Recorder& self) { self.flushOnQueue(); });
}

// Leaves prepared_ false, so later record and stop calls return at once, while another preparation
// may still be tried.
void Recorder::failPrepare() {
    TLOG_ERROR("[RCDR] prepare2: Failed to prepare recording");
    if (queue_) queue_->dispose();
    queue_.reset();
    if (auto delegate = delegateObject()) delegate->onRecordInitError();
}

void Recorder::prepareOnQueue(std::int32_t channels, std::int32_t sampleRate, std::int32_t bufferSampleCount) {
    if (prepared_) return;
    streamDescription_ = kit::audio::PcmFormat{static_cast<double>(sampleRate), channels, 16};
    nChannels_ = channels;
    // Samples are 16-bit, so a frame is 2 bytes per channel. 320 mono samples make a packet of 640
    // bytes and queue buffers of 160; 50 mono samples make 100 bytes, whose quarter of 24 is
    // raised to 80.
    const std::int32_t frameBytes = 2 * std::max(channels, 1);
    bufferSize_ = bufferSampleCount * frameBytes;
    TLOG_INFO("[RCDR] queue buffer size: {}", bufferSize_);
    // A smaller packet than a queue buffer would overflow the accumulation buffer.
    if (bufferSize_ < kMinPacketBytes) {
        TLOG_ERROR("[RCDR] packet of {} bytes is below {} bytes", bufferSize_, kMinPacketBytes);
        failPrepare();
        return;
    }
    // A quarter packet, in whole frames, at least 80 bytes.
    queueBufferSize_ = std::max(bufferSize_ / 4 / frameBytes * frameBytes, kMinPacketBytes);
    // Two packets of room are enough: offset_ is below bufferSize_ before each copy, and a queue
    // buffer is no larger than a packet.
    buffer_.assign(static_cast<std::size_t>(2 * bufferSize_), 0);
    offset_ = 0;
    totalSent_ = 0;
    totalRecorded_ = 0;

    // The callbacks hold only weak references. The recorder owns the queue, so a strong one would
    // form a cycle and neither would be released.
    std::weak_ptr<AudioHelperEx::EndpointRef> context = selfRef_;
    AudioStatus status = kAudioOk;
    queue_ = AudioInputQueue::make(
        streamDescription_,
        [context](const std::shared_ptr<AudioQueueBuffer>& buffer) {
            if (auto recorder = resolve(context))
                recorder->handleInputBuffer(buffer);
            else
                TLOG_ERROR("[RCDR] AQInputBufferHandler recorder is already released");
        },
        AudioHost::playerRecorderRunloop(), status);
    if (!queue_) {
        failPrepare();
        return;
    }
    queue_->setMeteringEnabled(true);
    const AudioStatus listening = queue_->addRunningListener([context, queue = std::weak_ptr(queue_)](bool running) {
        auto recorder = resolve(context);
        if (!recorder) {
            TLOG_ERROR("[RCDR] AQInputPropertyChangedHandler recorder is alreeady released");
            return;
        }
        if (running) {
            recorder->handleQueueStarted();
        } else {
            if (auto audioQueue = queue.lock()) audioQueue->removeRunningListener();
            recorder->handleQueueStopped();
        }
    });
    // Not fatal: without the listener started_ stays false, and stopOnQueue then reports the end
    // itself.
    if (listening != kAudioOk) TLOG_ERROR("[RCDR] Failed to set IsRunning property listener");
    // The buffers are enqueued before the start, so the queue has somewhere to write as soon as it
    // runs. One failure fails the whole preparation.
    for (auto& buffer : buffers_) {
        if (queue_->allocateBuffer(static_cast<std::uint32_t>(queueBufferSize_), buffer) != kAudioOk ||
            queue_->enqueueBuffer(buffer) != kAudioOk) {
            failPrepare();
            return;
        }
    }
    prepared_ = true;
    if (auto delegate = delegateObject()) delegate->onRecordReady();
}

void Recorder::recordOnQueue() {
    if (!prepared_) return;
    // The session is activated before the queue starts; queueStoppedOnQueue deactivates it again.
    if (AudioHost::isSmartAudioSession()) AudioHelperEx::instance().activateAudio(true);
    TLOG_INFO("[RCDR] {} record", name());
    started_ = false;
    stopped_ = false;
    shouldStop_ = false;
    AudioStatus status = queue_->start();
    if (status == kAudioOk) return;
    AudioHelperEx& helper = AudioHelperEx::instance();
    const std::string category = helper.getAudioCategory();
    TLOG_ERROR("[RCDR] AudioQueueStart failed - RETRYING: {} category: {}", status, category);
    // The start is retried once in any case; the category is changed only if it is not already
    // PlayAndRecord.
    if (category != kit::audio::AudioSession::kCategoryPlayAndRecord) {
        TLOG_ERROR("[RCDR] AudioQueueStart failed - category is not PlayAndRecord setting PlayAndRecord");
        helper.setAudioCategoryPlayAndRecord();
    }
    status = queue_->start();
    if (status == kAudioOk) return;
    TLOG_ERROR("[RCDR] AudioQueueStart failed SECOND TIME: {}", status);
    // Marks the recording as over, so a later stop() is ignored and onRecordError is not followed
    // by onRecordEnd.
    stopped_ = true;
    if (auto delegate = delegateObject()) delegate->onRecordError();
}

void Recorder::handleInputBuffer(const std::shared_ptr<AudioQueueBuffer>& buffer) {
    onQueue([buffer](Recorder& self) {
        if (!self.prepared_ || self.stopped_) return;
        if (self.buffer_.empty()) {
            TLOG_ERROR("[RCDR] Invalid buffer!!!");
            return;
        }
        // The clamp upholds the size bound that buffer_ relies on.
        const auto n = static_cast<std::int32_t>(std::min<std::uint32_t>(buffer->byteSize, static_cast<std::uint32_t>(self.queueBufferSize_)));
        if (n > 0) {
            self.totalRecorded_ += n;
            std::memcpy(self.buffer_.data() + self.offset_, buffer->audioData.data(), static_cast<std::size_t>(n));
            self.offset_ += n;
            // One check per buffer is enough, as less than a packet remains afterwards. With
            // 100-byte packets and 80-byte buffers, the second buffer brings offset_ to 160: 100
            // bytes are sent and 60 move to the front.
            if (self.offset_ >= self.bufferSize_) {
                const std::vector<std::uint8_t> packet(self.buffer_.begin(), self.buffer_.begin() + self.bufferSize_);
                self.totalSent_ += self.bufferSize_;
                self.offset_ -= self.bufferSize_;
                std::memmove(self.buffer_.data(), self.buffer_.data() + self.bufferSize_, static_cast<std::size_t>(self.offset_));
                if (auto delegate = self.delegateObject()) delegate->onSetData(packet);
            }
        }
        // The buffer goes back to the queue for reuse. Once a stop is requested it is not
        // returned, though its data has still been taken in above.
        if (!self.shouldStop_ && self.queue_) self.queue_->enqueueBuffer(buffer);
    });
}

void Recorder::handleQueueStarted() {
    onQueue([](Recorder& self) {
        // A stop made before the queue ran has already reported the end, so a late start must not
        // be announced after it.
        if (self.stopped_ || self.started_) return;
        if (auto delegate = self.delegateObject()) delegate->onRecordStart();
        self.started_ = true;
    });
}

void Recorder::handleQueueStopped() {
    onQueue([](Recorder& self) { self.queueStoppedOnQueue(); });
}

// Shared by the queue's own stop report and by interruptions; whichever comes second returns at
// the check.
void Recorder::queueStoppedOnQueue() {
    if (stopped_) return;
    stopped_ = true;
    started_ = false;
    // Comes before onRecordEnd, so the delegate has the last, padded packet when it learns of the
    // end.
    flushOnQueue();
    if (auto delegate = delegateObject()) delegate->onRecordEnd();
    if (AudioHost::isSmartAudioSession()) AudioHelperEx::instance().activateAudio(false);
    TLOG_INFO("[RCDR] Total recorded: {}, send: {}", totalRecorded_, totalSent_);
}

void Recorder::stopOnQueue() {
    if (!prepared_) return;
    if (stopped_) {
        TLOG_ERROR("[RCDR] second stop in a row");
        return;
    }
    TLOG_INFO("[RCDR] {} stop", name());
    shouldStop_ = true;
    queue_->flush();
    queue_->stop(false);
    // A running recording ends later, when the listener reports that the queue has stopped, and
    // buffers arriving until then still count. One that has not started is ended here, and a later
    // report is ignored because stopped_ is set.
    if (!started_) {
        stopped_ = true;
        if (auto delegate = delegateObject()) delegate->onRecordEnd();
    }
}

void Recorder::flushOnQueue() {
    // With nothing held, no packet of pure silence is sent.
    if (offset_ < 1) return;
    TLOG_INFO("[RCDR] Unsent data: {}", offset_);
    if (buffer_.empty()) {
        TLOG_INFO("[RCDR] Flush - buffer is nil");
        return;
    }
    // With 640-byte packets and 200 bytes held, 440 zero bytes are added. totalSent_ grows by the
    // full 640, so it can exceed totalRecorded_.
    std::fill(buffer_.begin() + offset_, buffer_.begin() + bufferSize_, 0);
    const std::vector<std::uint8_t> packet(buffer_.begin(), buffer_.begin() + bufferSize_);
    totalSent_ += bufferSize_;
    offset_ = 0;
    if (auto delegate = delegateObject()) delegate->onSetData(packet);
}

float Recorder::level() {
    float result = -100.0f;
    runner_.runSync([&] {
        if (!queue_ || stopped_) return;
        std::vector<kit::audio::LevelMeter> levels;
        if (queue_->currentLevels(levels) != kAudioOk) return;
        // Takes the loudest channel, with -100 as the floor.
        for (const auto& level : levels) result = std::max(result, level.averagePower);
    });
    return result;
}

void Recorder::onAudioInterruption() {
    onQueue([](Recorder& self) {
        TLOG_INFO("[RCDR] {} Audio interrupted, stop recording", self.name());
        // Ends the recording without waiting for the queue's report. Before the start there is
        // nothing to end, and the interruption is only logged.
        if (self.started_) self.queueStoppedOnQueue();
    });
}

void Recorder::onAudioInterruptionEnded() {
    onQueue([](Recorder& self) { TLOG_INFO("[RCDR] {} Audio interruption ended, do nothing", self.name()); });
}

}  // namespace tovik
