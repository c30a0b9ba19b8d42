#include "kit/audio/AudioSession.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace tovik::kit::audio {

AudioSession& AudioSession::shared() {
    static auto* session = new AudioSession();
    return *session;
}

AudioSession::AudioSession() {
    const AudioPort microphone{port::kBuiltInMicrophone, "Built-In Microphone"};
    route_ = AudioRoute{{microphone}, {{port::kBuiltInReceiver, "Receiver"}}};
    availableInputs_ = {microphone};
}

std::optional<SessionError> AudioSession::attemptLocked(Call call, std::string text) {
    calls_.push_back(std::move(text));
    int& left = refusals_[static_cast<std::size_t>(call)];
    if (left <= 0) return std::nullopt;
    --left;
    return SessionError{-50, "refused: " + calls_.back()};
}

std::string AudioSession::category() const {
    std::lock_guard lock(mutex_);
    return category_;
}

int AudioSession::categoryOptions() const {
    std::lock_guard lock(mutex_);
    return options_;
}

std::optional<SessionError> AudioSession::setCategory(const std::string& category, int options) {
    std::lock_guard lock(mutex_);
    if (auto error = attemptLocked(Call::SetCategory, fmt::format("setCategory {} {}", category, options))) return error;
    category_ = category;
    options_ = options;
    return std::nullopt;
}

std::optional<SessionError> AudioSession::setActive(bool active) {
    std::lock_guard lock(mutex_);
    if (auto error = attemptLocked(Call::SetActive, fmt::format("setActive {}", active ? 1 : 0))) return error;
    active_ = active;
    return std::nullopt;
}

bool AudioSession::isActive() const {
    std::lock_guard lock(mutex_);
    return active_;
}

std::optional<SessionError> AudioSession::setPreferredIOBufferDuration(double seconds) {
    std::lock_guard lock(mutex_);
    return attemptLocked(Call::SetPreferredIOBufferDuration, fmt::format("setPreferredIOBufferDuration {}", seconds));
}

std::optional<SessionError> AudioSession::overrideOutputAudioPort(PortOverride override) {
    std::lock_guard lock(mutex_);
    const char* name = override == PortOverride::Speaker ? "Speaker" : "None";
    if (auto error = attemptLocked(Call::OverrideOutput, fmt::format("overrideOutputAudioPort {}", name))) return error;
    override_ = override;
    return std::nullopt;
}

AudioSession::PortOverride AudioSession::portOverride() const {
    std::lock_guard lock(mutex_);
    return override_;
}

AudioRoute AudioSession::currentRoute() const {
    std::lock_guard lock(mutex_);
    AudioRoute route = route_;
    if (override_ == PortOverride::Speaker)
        for (AudioPort& output : route.outputs)
            if (output.type == port::kBuiltInReceiver) output = AudioPort{port::kBuiltInSpeaker, "Speaker"};
    return route;
}

std::vector<AudioPort> AudioSession::availableInputs() const {
    std::lock_guard lock(mutex_);
    return availableInputs_;
}

std::optional<SessionError> AudioSession::setPreferredInput(const AudioPort& input) {
    std::lock_guard lock(mutex_);
    if (auto error = attemptLocked(Call::SetPreferredInput, fmt::format("setPreferredInput {}", input.type))) return error;
    preferredInput_ = input;
    return std::nullopt;
}

std::optional<AudioPort> AudioSession::preferredInput() const {
    std::lock_guard lock(mutex_);
    return preferredInput_;
}

bool AudioSession::isInputAvailable() const {
    std::lock_guard lock(mutex_);
    return inputAvailable_;
}

bool AudioSession::isInputGainSettable() const {
    std::lock_guard lock(mutex_);
    return inputGainSettable_;
}

std::optional<SessionError> AudioSession::setInputGain(float gain) {
    std::lock_guard lock(mutex_);
    if (auto error = attemptLocked(Call::SetInputGain, fmt::format("setInputGain {}", gain))) return error;
    if (gain < 0.0f || gain > 1.0f) return SessionError{-50, "input gain out of range"};
    inputGain_ = gain;
    return std::nullopt;
}

float AudioSession::inputGain() const {
    std::lock_guard lock(mutex_);
    return inputGain_;
}

float AudioSession::outputVolume() const {
    std::lock_guard lock(mutex_);
    return outputVolume_;
}

void AudioSession::setOutputVolume(float volume) {
    std::lock_guard lock(mutex_);
    outputVolume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

int AudioSession::addObserver(Observer observer) {
    std::lock_guard lock(mutex_);
    const int id = nextObserver_++;
    observers_[id] = std::move(observer);
    return id;
}

void AudioSession::removeObserver(int id) {
    std::lock_guard lock(mutex_);
    observers_.erase(id);
}

void AudioSession::post(const SessionNotification& notification) {
    std::vector<Observer> observers;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, observer] : observers_) observers.push_back(observer);
    }
    for (const Observer& observer : observers) observer(notification);
}

void AudioSession::setRoute(AudioRoute route) {
    std::lock_guard lock(mutex_);
    route_ = std::move(route);
}

void AudioSession::setAvailableInputs(std::vector<AudioPort> inputs) {
    std::lock_guard lock(mutex_);
    availableInputs_ = std::move(inputs);
}

void AudioSession::setInputAvailable(bool available) {
    std::lock_guard lock(mutex_);
    inputAvailable_ = available;
}

void AudioSession::setInputGainSettable(bool settable) {
    std::lock_guard lock(mutex_);
    inputGainSettable_ = settable;
}

void AudioSession::refuseNext(Call call, int times) {
    std::lock_guard lock(mutex_);
    refusals_[static_cast<std::size_t>(call)] += times;
}

std::vector<std::string> AudioSession::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

void AudioSession::clearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

}  // namespace tovik::kit::audio
