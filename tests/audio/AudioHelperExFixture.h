#pragma once

#include "audio/AudioHelperEx.h"
#include "audio/AudioTestSupport.h"
#include "config/TovikConfig.h"
#include "kit/audio/AudioSession.h"
#include "kit/calls/CallCenter.h"
#include "kit/clock/Clock.h"
#include "support/ManualClockTest.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tovik::test {

// The audio session manager over the scripted session on the manual clock, with a
// fake call center and a fake audio host.
class AudioHelperExTest : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        phoneCalls = kit::calls::FakeCallCenter::install();
        host = FakeAudioHost::install();
    }
    static AudioHelperEx& helper() { return AudioHelperEx::instance(); }
    static kit::audio::AudioSession& session() { return kit::audio::AudioSession::shared(); }
    static TovikConfig& config() { return *TovikConfig::get(); }
    // Runs what the manager's queue holds.
    static void drain() { helper().runner().runSync([] {}); }
    static void advance(double seconds) {
        kit::Clock::advance(seconds);
        drain();
    }
    // The session calls since the last look.
    static std::vector<std::string> takeCalls() {
        drain();
        std::vector<std::string> calls = session().calls();
        session().clearCalls();
        return calls;
    }
    static std::size_t count(const std::vector<std::string>& calls, const std::string& call) {
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
    }
    // An active session with no calls recorded yet.
    void activeSession(bool smart) {
        host->smart = smart;
        helper().activateAudio(true);
        takeCalls();
    }

    std::shared_ptr<FakeAudioHost> host;
    std::shared_ptr<kit::calls::FakeCallCenter> phoneCalls;
};

}  // namespace tovik::test
