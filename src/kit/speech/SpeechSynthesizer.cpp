/*
 * Plays utterances as timed waits, one after another. speak() queues an utterance; when it gets
 * its turn it joins a process-wide list and a clock timer is set for its computed duration. When
 * the timer falls due, the next utterance starts and the finished handler is queued on the main
 * run loop.
 */
#include "kit/speech/SpeechSynthesizer.h"

#include "kit/clock/Clock.h"
#include "kit/runloop/RunLoop.h"

#include <algorithm>
#include <utility>

namespace tovik::kit {

namespace {

std::mutex spokenMutex;
std::vector<SpeechUtterance>& spokenList() {
    static std::vector<SpeechUtterance> list;
    return list;
}

double durationOf(const SpeechUtterance& utterance) {
    // Rate 0.5 is the normal pace; the rate is kept above 0 so that it never divides by zero.
    const double pace = 0.5 / std::clamp(static_cast<double>(utterance.rate), 0.05, 1.0);
    // A negative delay counts as none. Rate 1.0 gives pace 0.5, half the normal time; rate 0 is
    // raised to 0.05, pace 10.
    return std::max(0.0, utterance.preUtteranceDelaySeconds) +
           static_cast<double>(utterance.text.size()) * SpeechSynthesizer::kSecondsPerCharacter * pace;
}

}  // namespace

SpeechSynthesizer::~SpeechSynthesizer() {
    if (timer_ != 0) Clock::cancel(timer_);
}

void SpeechSynthesizer::setFinished(Finished finished) {
    std::lock_guard lock(mutex_);
    finished_ = std::move(finished);
}

void SpeechSynthesizer::speak(SpeechUtterance utterance) {
    std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(utterance));
    if (!speaking_) startNextLocked();
}

void SpeechSynthesizer::stopSpeakingImmediately() {
    uint64_t timer = 0;
    {
        std::lock_guard lock(mutex_);
        waiting_.clear();
        speaking_ = false;
        ++generation_;
        timer = std::exchange(timer_, 0);
    }
    // Outside the lock: cancel() waits for a callback in progress, and finishCurrent() takes the
    // same mutex.
    if (timer != 0) Clock::cancel(timer);
}

bool SpeechSynthesizer::isSpeaking() const {
    std::lock_guard lock(mutex_);
    return speaking_;
}

void SpeechSynthesizer::startNextLocked() {
    if (waiting_.empty()) return;
    current_ = waiting_.front();
    waiting_.erase(waiting_.begin());
    speaking_ = true;
    {
        // Taken while mutex_ is held, so code holding spokenMutex must not take mutex_.
        std::lock_guard spokenLock(spokenMutex);
        spokenList().push_back(current_);
    }
    const uint64_t generation = ++generation_;
    // The weak reference keeps a pending timer from holding the synthesizer alive; it needs an
    // object owned by a shared_ptr, or lock() yields nothing.
    timer_ = Clock::scheduleAfter(durationOf(current_), [weak = weak_from_this(), generation] {
        if (const auto self = weak.lock()) self->finishCurrent(generation);
    });
}

void SpeechSynthesizer::finishCurrent(uint64_t generation) {
    Finished finished;
    SpeechUtterance done;
    {
        std::lock_guard lock(mutex_);
        // Turns away a late timer: if generation 4 is stopped (5) and a new utterance starts (6),
        // the timer carrying 4 does nothing.
        if (generation != generation_ || !speaking_) return;
        timer_ = 0;
        speaking_ = false;
        // Copied first, because startNextLocked() overwrites current_.
        done = current_;
        finished = finished_;
        startNextLocked();
    }
    if (finished)
        RunLoop::main()->perform([finished = std::move(finished), done = std::move(done)] { finished(done); });
}

std::vector<SpeechUtterance> SpeechSynthesizer::spoken() {
    std::lock_guard lock(spokenMutex);
    return spokenList();
}

void SpeechSynthesizer::clearSpoken() {
    std::lock_guard lock(spokenMutex);
    spokenList().clear();
}

}  // namespace tovik::kit
