#pragma once

#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik::kit::audio {

// One audio port of a route: its type (the constants below) and its name.
struct AudioPort {
    std::string type;
    std::string name;
    bool operator==(const AudioPort&) const = default;
};

struct AudioRoute {
    std::vector<AudioPort> inputs;
    std::vector<AudioPort> outputs;
    bool operator==(const AudioRoute&) const = default;
};

namespace port {
inline constexpr const char* kBuiltInMicrophone = "MicrophoneBuiltIn";
inline constexpr const char* kBuiltInReceiver = "Receiver";
inline constexpr const char* kBuiltInSpeaker = "Speaker";
inline constexpr const char* kHeadphones = "Headphones";
inline constexpr const char* kHeadsetMicrophone = "MicrophoneWired";
inline constexpr const char* kLineOut = "LineOut";
inline constexpr const char* kBluetoothHFP = "BluetoothHFP";
inline constexpr const char* kBluetoothA2DP = "BluetoothA2DPOutput";
inline constexpr const char* kUSBAudio = "USBAudio";
inline constexpr const char* kCarAudio = "CarAudio";
}  // namespace port

// A refusal of the session: a code and a text for the log.
struct SessionError {
    int code = 0;
    std::string text;
};

// What the session tells its observers, on the thread that posts it.
struct SessionNotification {
    enum class Kind { Interruption, RouteChange, MediaServicesReset, SilenceSecondaryAudioHint };
    Kind kind = Kind::Interruption;
    // Interruption: 1 began, 0 ended. Secondary audio hint: 1 begin, 0 end.
    int type = 0;
    // Route change: the reason and the route before the change, when known.
    unsigned reason = 0;
    std::optional<AudioRoute> previousRoute;
};

// The process's audio session: category and options, activation, the preferred I/O
// buffer duration, the speaker override, the route with its available and preferred
// inputs, and the input gain. Nothing here reaches a sound card: a test (or a
// person's device) scripts the route, the inputs and the refusals, posts the
// notifications, and reads back the calls that were made.
// Every operation may be called from any thread.
class AudioSession {
public:
    static constexpr const char* kCategoryPlayAndRecord = "PlayAndRecord";
    static constexpr const char* kCategoryPlayback = "Playback";
    static constexpr const char* kCategorySoloAmbient = "SoloAmbient";
    static constexpr int kOptionMixWithOthers = 1;
    static constexpr int kOptionDuckOthers = 2;
    static constexpr int kOptionAllowBluetooth = 4;

    enum class PortOverride { None, Speaker };
    // The calls that can be refused.
    enum class Call { SetCategory, SetActive, SetPreferredIOBufferDuration, OverrideOutput, SetPreferredInput, SetInputGain };
    using Observer = std::function<void(const SessionNotification&)>;

    static AudioSession& shared();

    std::string category() const;
    int categoryOptions() const;
    std::optional<SessionError> setCategory(const std::string& category, int options);
    std::optional<SessionError> setActive(bool active);
    bool isActive() const;
    std::optional<SessionError> setPreferredIOBufferDuration(double seconds);
    std::optional<SessionError> overrideOutputAudioPort(PortOverride override);
    PortOverride portOverride() const;
    // The scripted route; with the speaker override its built-in receiver output
    // shows as the built-in speaker.
    AudioRoute currentRoute() const;
    std::vector<AudioPort> availableInputs() const;
    std::optional<SessionError> setPreferredInput(const AudioPort& input);
    std::optional<AudioPort> preferredInput() const;
    bool isInputAvailable() const;
    bool isInputGainSettable() const;
    std::optional<SessionError> setInputGain(float gain);
    float inputGain() const;
    // The system's output volume, 0 to 1 (a value outside is held at the limit).
    float outputVolume() const;
    void setOutputVolume(float volume);

    int addObserver(Observer observer);
    void removeObserver(int id);
    // Delivers the notification to every observer on the calling thread.
    void post(const SessionNotification& notification);

    // Scripting.
    void setRoute(AudioRoute route);
    void setAvailableInputs(std::vector<AudioPort> inputs);
    void setInputAvailable(bool available);
    void setInputGainSettable(bool settable);
    // The next `times` calls of that kind are refused.
    void refuseNext(Call call, int times = 1);
    // The calls made so far, oldest first, as "setActive 1", "setCategory PlayAndRecord 5",
    // "overrideOutputAudioPort Speaker", ... (refused ones too).
    std::vector<std::string> calls() const;
    void clearCalls();

private:
    AudioSession();
    // Records the call; the refusal when one was asked for.
    std::optional<SessionError> attemptLocked(Call call, std::string text);

    mutable std::mutex mutex_;
    std::string category_ = kCategorySoloAmbient;
    int options_ = 0;
    bool active_ = false;
    PortOverride override_ = PortOverride::None;
    AudioRoute route_;
    std::vector<AudioPort> availableInputs_;
    std::optional<AudioPort> preferredInput_;
    bool inputAvailable_ = true;
    bool inputGainSettable_ = true;
    float inputGain_ = 1.0f;
    float outputVolume_ = 0.5f;
    std::array<int, 6> refusals_{};
    std::vector<std::string> calls_;
    std::map<int, Observer> observers_;
    int nextObserver_ = 1;
};

}  // namespace tovik::kit::audio
