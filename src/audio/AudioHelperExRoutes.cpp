// Where the sound goes when the platform reports a route change.
#include "audio/AudioHelperEx.h"
#include "config/TovikConfig.h"
#include "hub/Tovik.h"
#include "kit/log/Log.h"
#include "kit/ui/NotificationCenter.h"

namespace tovik {

using kit::audio::AudioPort;
using kit::audio::AudioRoute;
using kit::audio::AudioSession;

namespace {

constexpr const char* kNoPort = "None";

// The type of the last port of the list, or "None".
std::string lastPortType(const std::vector<AudioPort>& ports) { return ports.empty() ? kNoPort : ports.back().type; }

// Reason 3, a category change, is left out, so a report that comes from setting the category does
// not set it again.
bool reappliesCategory(unsigned reason) { return reason == 1 || reason == 2 || reason == 7; }

}  // namespace

std::string AudioHelperEx::routeChangeReason(int reason) {
    switch (reason) {
        case 0: return "Unknown";
        case 1: return "NewDeviceAvailable";
        case 2: return "OldDeviceUnavailable";
        case 3: return "CategoryChange";
        case 4: return "Override";
        case 6: return "WakeFromSleep";
        case 7: return "NoSuitableRouteForCategory";
        case 8: return "RouteConfigurationChange";
        default: return "???";
    }
}

// Runs on the manager's queue and waits, which is why capturing the arguments by reference holds.
// The nested runSync in parseRouteChange then runs inline. Parsing comes first, so that observers
// of the notification find speakerActive_ and the override flag already updated.
void AudioHelperEx::audioSessionRouteChanged(unsigned reason, const std::optional<AudioRoute>& previousRoute) {
    runner_.runSync([&] {
        parseRouteChange(previousRoute, reason);
        if (!Tovik::getClient()->background()) kit::ui::NotificationCenter::defaultCenter().post("audioRouteChanged");
        if (reappliesCategory(reason)) setAudioCategoryWithRecord(true);
        setMaxMicGain();
    });
}

// Reads the new route from the session itself; only the old one comes from the caller. The reason
// adjusts mixing and the override flag, then the new output alone picks the branch that sets the
// speaker.
void AudioHelperEx::parseRouteChange(const std::optional<AudioRoute>& previousRoute, unsigned reason) {
    runner_.runSync([&] {
        using namespace kit::audio::port;
        TovikConfig& config = *TovikConfig::get();
        const AudioRoute route = AudioSession::shared().currentRoute();
        const std::string newInput = lastPortType(route.inputs);
        const std::string newOutput = lastPortType(route.outputs);
        // Without a previous route both old ports are "None", so a new speaker output counts as a
        // move to the speaker.
        const std::string oldInput = previousRoute ? lastPortType(previousRoute->inputs) : kNoPort;
        const std::string oldOutput = previousRoute ? lastPortType(previousRoute->outputs) : kNoPort;
        const bool newAllowed = isAllowedAudio(newOutput) || isAllowedAudio(newInput);
        const bool oldAllowed = isAllowedAudio(oldOutput) || isAllowedAudio(oldInput);
        // While the route chooser is visible, a change is taken as the user's choice and written
        // to the configuration.
        const bool chooserShown = Tovik::getApp().isRouteViewVisible();

        TLOG_INFO("[AH-EX]->(PRC) Old: {} New: {} Reason: {} AudioSessionActive: {}", oldOutput, newOutput,
                  routeChangeReason(static_cast<int>(reason)), isAudioSessionActive() ? "Yes" : "No");

        if (reason == 1) {
            if (newOutput == kHeadphones) configureMixWithOthers();
        } else if (reason == 2) {
            // Once an allowed device was part of the old route, an earlier choice of the speaker
            // over it no longer holds.
            if (oldAllowed)
                letAllowedAudioOverrideSpeaker_ = true;
            else if (oldOutput == kHeadphones)
                configureMixWithOthers();
        } else if (reason == 3) {
            if (oldAllowed) letAllowedAudioOverrideSpeaker_ = true;
        }

        if (newOutput == kBuiltInSpeaker) {
            if (oldOutput != kBuiltInSpeaker && chooserShown) {
                letAllowedAudioOverrideSpeaker_ = false;
                config.setUseReceiver(false);
                config.setUseSpeaker(true);
            }
            speakerActive_ = true;
        } else if (newOutput == kBuiltInReceiver) {
            if (oldOutput == kBuiltInReceiver) {
                // Nothing moved.
            } else if (configurationChange_.load()) {
                // A pending configuration change takes the configured output, ahead of the chooser
                // and any allowed input.
                activateSpeaker(config.getUseSpeaker(), false);
            } else if (chooserShown) {
                TLOG_INFO("[AH-EX]->(PRC) New route is Receiver, old route was speaker - change and update config");
                config.setUseReceiver(true);
                activateSpeaker(false, true);
            } else if (const auto input = getAllowedAudioInput()) {
                // An allowed input is present, so it becomes the preferred one and the speaker
                // setting stays as it is.
                if (AudioSession::shared().setPreferredInput(*input))
                    TLOG_INFO("[AH-EX]->(PRC) Failed to set preferredInput {}", input->type);
            } else {
                TLOG_INFO("[AH-EX]->(PRC) New route is Receiver Not by user");
                // Goes back to the speaker unless the receiver is configured: getUseReceiver()
                // false gives activateSpeaker(true, false).
                activateSpeaker(!config.getUseReceiver(), false);
            }
        } else if (newOutput == kHeadphones) {
            activateSpeaker(false, false);
        } else if (chooserShown) {
            activateSpeaker(false, true);
            config.setUseReceiver(false);
        } else if (newAllowed) {
            activateSpeaker(false, false);
        } else {
            // Also reached with no outputs: "None" matches no port above, so without the chooser
            // or an allowed input the speaker is turned on.
            activateSpeaker(true, false);
        }
        // Cleared last, because the receiver branch reads it; whatever the output, one parsed
        // route change uses it up.
        configurationChange_ = false;
    });
}

}  // namespace tovik
