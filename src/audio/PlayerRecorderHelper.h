#pragma once

#include "audio/CodecId.h"
#include "audio/Decoder.h"
#include "audio/DecoderListener.h"
#include "audio/Encoder.h"
#include "audio/EncoderListener.h"
#include "audio/PlayerRecorderHelperDelegate.h"
#include "foundation/QueueRunner.h"
#include "kit/clock/Clock.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tovik {

// Records a short voice sample (a greeting, the microphone test) with one encoder,
// keeps every packet in the RecordedVoiceData layout and plays it back through a
// decoder, outside any voice message. Recording starts 0.6 s after the encoder is
// ready, whatever the start cue's length. The screens call from the main thread
// and enforce the time limits; reports come on the recorder's and player's queues.
class PlayerRecorderHelper : public EncoderListener,
                             public DecoderListener,
                             public std::enable_shared_from_this<PlayerRecorderHelper> {
public:
    static constexpr double kRecordStartDelaySeconds = 0.6;
    static constexpr std::int32_t kRecordingRank = 80;

    static std::shared_ptr<PlayerRecorderHelper> initWithCodec(CodecId codec);
    ~PlayerRecorderHelper() override;

    void setDelegate(std::weak_ptr<PlayerRecorderHelperDelegate> delegate);
    // A new recording in place of the last one.
    void startRecorder();
    void stopRecorder();
    void playRecordedAudio();
    void stopPlayer() { stopDecoder(); }
    bool isRecording();
    bool isPlaying();
    bool hasVoiceData();
    // Empties the data; the packets stay for playback.
    void resetVoiceData();
    std::vector<std::uint8_t> getVoiceData();
    // Frame duration times packets, / 200: the length in seconds for five-frame packets.
    float totalPlaybackTime();
    // dB: the encoder's while recording, the decoder's while playing, else -100.
    float getLevel();
    // The encoder of the last recording and the decoder of the playback, or nullptr.
    std::shared_ptr<Encoder> encoder();
    std::shared_ptr<Decoder> decoder();

    void onEncoderReady() override;
    void onEncoderStart() override;
    void onEncoderData(const PacketData& data, std::int32_t length) override;
    void onEncoderStop() override;
    void onEncoderErrorMicrophoneDevice() override { encoderError(); }
    void onEncoderErrorCodecImplementation() override { encoderError(); }

    PacketData onDecoderData(const std::shared_ptr<void>& context) override;
    void onDecoderReady(const std::shared_ptr<void>& context) override;
    void onDecoderStart(const std::shared_ptr<void>& context) override;
    void onDecoderStop(const std::shared_ptr<void>& context) override;
    void onDecoderError(const std::shared_ptr<void>&) override { decoderError(); }
    void onPlayerPlaybackError(const std::shared_ptr<void>&) override { decoderError(); }

private:
    explicit PlayerRecorderHelper(CodecId codec) : codecType_(codec) {}
    void checkStartState();
    void ensureRecorderStarted();
    void startDecoder();
    void stopDecoder();
    void closeDecoder();
    void decoderError();
    void encoderError();
    // Releases a codec object away from the lock: its recorder or player waits for
    // its own queue, which may be waiting for the lock.
    void retire(std::shared_ptr<void> object);
    std::shared_ptr<PlayerRecorderHelperDelegate> delegate();

    const CodecId codecType_;
    std::recursive_mutex lock_;  // the object's own lock; guards every field below
    bool decoderIsDecoding_ = false;
    bool encoderIsEncoding_ = false;
    bool encoderReady_ = false;
    bool decoderReady_ = false;
    bool startEncoder_ = false;
    // Stopped while the encoder was still preparing: it must not start once ready.
    bool stoppedBeforeReady_ = false;
    std::weak_ptr<PlayerRecorderHelperDelegate> delegate_;
    std::int32_t packetDuration_ = 0;
    std::size_t playPosition_ = 0;
    std::shared_ptr<Decoder> decoder_;
    std::shared_ptr<Encoder> encoder_;
    std::optional<kit::Clock::TimerId> encoderStartTimer_;
    PacketData missingPacket_;
    std::vector<std::uint8_t> codecHeader_;
    std::vector<std::uint8_t> recordedData_;
    std::optional<std::vector<PacketData>> playbackAudioData_;
    QueueRunner runner_;
};

}  // namespace tovik
