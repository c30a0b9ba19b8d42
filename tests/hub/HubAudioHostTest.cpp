// What the audio layer reads of the hub through the installed audio host.
#include "hub/AudioHost.h"

#include "config/TovikConfig.h"
#include "hub/TovikClient.h"
#include "kit/runloop/RunLoop.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

namespace tovik {
namespace {

class StateRecorder : public EventListener {
public:
    void onEvent(const std::shared_ptr<const Event>& event) override {
        if (event->type() != EVENT_MESSAGE_STATE_CHANGED) return;
        const std::any data = event->eventData();
        const auto* flag = std::any_cast<bool>(&data);
        flags.push_back(!data.has_value() ? "none" : flag ? (*flag ? "YES" : "NO") : "other");
    }
    std::vector<std::string> flags;
};

TEST(HubAudioHost, TheHubAnswersWithItsPlayerRecorderThreadWhileItLives) {
    auto hub = std::make_shared<TovikClient>("device-1");
    ASSERT_NE(AudioHost::current(), nullptr);
    EXPECT_EQ(AudioHost::playerRecorderRunloop(), hub->getPlayerRecorderRunloop());
    EXPECT_FALSE(AudioHost::isEngineUsingAudio());
    EXPECT_FALSE(AudioHost::isMediaPlayerActive());

    hub.reset();
    EXPECT_EQ(AudioHost::current(), nullptr);
    EXPECT_EQ(AudioHost::playerRecorderRunloop(), nullptr);
}

TEST(HubAudioHost, TheSessionMixesOnlyWithMixingOnAndHeadsetButtonsOff) {
    const auto hub = std::make_shared<TovikClient>("device-1");
    struct Case {
        bool mixWithOthers;
        bool remoteControl;
        bool smart;
    };
    for (const Case& c : {Case{true, false, true}, Case{true, true, false}, Case{false, false, false},
                          Case{false, true, false}}) {
        TovikConfig::get()->setMixWithOthers(c.mixWithOthers);
        TovikConfig::get()->setRemoteControlEnabled(c.remoteControl);
        EXPECT_EQ(AudioHost::isSmartAudioSession(), c.smart) << c.mixWithOthers << " " << c.remoteControl;
    }
}

// YES rides as the event's data; NO as an event without data.
TEST(HubAudioHost, AMessageStateChangeReachesTheScreensAsItsEvent) {
    const auto hub = std::make_shared<TovikClient>("device-1");
    const auto states = std::make_shared<StateRecorder>();
    hub->addListener(states);
    AudioHost::messageStateChanged();
    hub->onMessageStateChanged(true);
    hub->onMessageStateChanged(false);
    kit::RunLoop::main()->runUntilIdle();
    EXPECT_EQ(states->flags, (std::vector<std::string>{"none", "YES", "none"}));
}

}  // namespace
}  // namespace tovik
