#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tovik::kit {

// One text to speak, at a rate from 0 (slowest) to 1, after a short delay.
struct SpeechUtterance {
    std::string text;
    float rate = 0.5f;
    double preUtteranceDelaySeconds = 0;
};

// Speaks utterances one after another. The desktop build has no voice: it records
// each utterance as spoken and lets it last as long as speaking it would
// (kit::Clock time: the delay, then kSecondsPerCharacter at rate 0.5, shorter at
// higher rates), so that tests on the manual clock decide when it ends. The
// finished callback runs on the main run loop for an utterance that ended by
// itself, never for one that was stopped. Safe from any thread.
class SpeechSynthesizer : public std::enable_shared_from_this<SpeechSynthesizer> {
public:
    static constexpr double kSecondsPerCharacter = 0.08;
    using Finished = std::function<void(const SpeechUtterance&)>;

    ~SpeechSynthesizer();

    void setFinished(Finished finished);
    void speak(SpeechUtterance utterance);
    // Ends the utterance speaking now and drops those waiting.
    void stopSpeakingImmediately();
    bool isSpeaking() const;

    // Every utterance that began, process-wide, oldest first (tests and the window).
    static std::vector<SpeechUtterance> spoken();
    static void clearSpoken();

private:
    void startNextLocked();
    void finishCurrent(uint64_t generation);

    mutable std::mutex mutex_;
    Finished finished_;
    std::vector<SpeechUtterance> waiting_;
    bool speaking_ = false;
    SpeechUtterance current_;
    uint64_t generation_ = 0;
    uint64_t timer_ = 0;
};

}  // namespace tovik::kit
