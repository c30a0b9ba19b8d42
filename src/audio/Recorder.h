#pragma once

#include "audio/AudioHelperEx.h"
#include "audio/InterruptableAudioEndpoint.h"
#include "audio/RecorderDelegate.h"
#include "foundation/QueueRunner.h"
#include "kit/audio/AudioInputQueue.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace tovik {

// Captures the microphone for one outgoing voice message and cuts it into packets of
// exactly bufferSize bytes for its delegate; the last packet is padded with silence.
// All its state lives on its own serial queue ("Recorder"), where every delegate
// operation is called; the audio queue's callbacks only hand work to it. Serves a
// single recording: prepare, record, stop, then release. Callable from any thread.
class Recorder : public InterruptableAudioEndpoint, public std::enable_shared_from_this<Recorder> {
public:
    // Packets smaller than this would let a queue buffer exceed a packet.
    static constexpr std::int32_t kMinPacketBytes = 80;
    static constexpr int kQueueBuffers = 3;

    // Made and registered with the audio session manager.
    static std::shared_ptr<Recorder> create();
    ~Recorder() override;

    void setDelegate(std::weak_ptr<RecorderDelegate> delegate);

    void prepareWithChannels(std::int32_t channels, std::int32_t sampleRate, std::int32_t bufferSampleCount);
    void record();
    void stop();
    // Delivers the bytes held as one last, zero-padded packet.
    void flush();
    // The input level in decibels; -100 when stopped, unprepared or unreadable.
    float level();

    void onAudioInterruption() override;
    void onAudioInterruptionEnded() override;

    // The audio queue's callbacks.
    void handleInputBuffer(const std::shared_ptr<kit::audio::AudioQueueBuffer>& buffer);
    void handleQueueStarted();
    void handleQueueStopped();

    // State, read on the recorder's queue.
    bool prepared();
    bool started();
    bool stopped();
    std::int32_t bufferSize();
    std::int32_t queueBufferSize();
    std::int32_t totalRecorded();
    std::int32_t totalSent();

    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

private:
    Recorder() = default;
    // Runs the block on the recorder's queue while the recorder still exists.
    void onQueue(std::function<void(Recorder&)> block);
    template <class T>
    T readOnQueue(const T& field);
    std::shared_ptr<RecorderDelegate> delegateObject() const { return delegate_.lock(); }
    void prepareOnQueue(std::int32_t channels, std::int32_t sampleRate, std::int32_t bufferSampleCount);
    void recordOnQueue();
    void stopOnQueue();
    void flushOnQueue();
    void queueStoppedOnQueue();
    void failPrepare();
    std::string name() const;

    QueueRunner runner_{std::string("Recorder")};
    std::shared_ptr<AudioHelperEx::EndpointRef> selfRef_;
    std::weak_ptr<RecorderDelegate> delegate_;
    std::shared_ptr<kit::audio::AudioInputQueue> queue_;
    std::array<std::shared_ptr<kit::audio::AudioQueueBuffer>, kQueueBuffers> buffers_;
    kit::audio::PcmFormat streamDescription_;
    std::vector<std::uint8_t> buffer_;
    bool prepared_ = false;
    bool stopped_ = false;
    bool started_ = false;
    bool shouldStop_ = false;
    std::int32_t bufferSize_ = 0;
    std::int32_t queueBufferSize_ = 0;
    std::int32_t offset_ = 0;
    std::int32_t nChannels_ = 0;
    std::int32_t totalRecorded_ = 0;
    std::int32_t totalSent_ = 0;
};

}  // namespace tovik
