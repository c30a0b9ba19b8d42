/*
 * Checks remote commands, volume keys and speech, which report through the main run loop, so a
 * test has to pump it before it looks at what was heard. Speech also depends on the manual clock:
 * advancing it makes an utterance's end due, and pumping then reports that end and lets the next
 * one begin. The list of spoken utterances is static and outlives a single synthesizer.
 */
#include "kit/clock/Clock.h"
#include "kit/remote/RemoteCommandCenter.h"
#include "kit/remote/VolumeKeys.h"
#include "kit/runloop/RunLoop.h"
#include "kit/speech/SpeechSynthesizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovik::kit {
namespace {

TEST(RemoteCommandCenter, APressReachesItsTargetsInOrderOnTheMainRunLoop) {
    auto& center = RemoteCommandCenter::shared();
    std::vector<std::string> heard;
    center.addTarget(RemoteCommandCenter::Command::Play, [&] { heard.push_back("first"); });
    center.addTarget(RemoteCommandCenter::Command::Play, [&] { heard.push_back("second"); });
    center.addTarget(RemoteCommandCenter::Command::Stop, [&] { heard.push_back("stop"); });
    // Only queues the calls; the targets run in the pump below.
    center.press(RemoteCommandCenter::Command::Play);
    center.press(RemoteCommandCenter::Command::Next);  // no target
    EXPECT_TRUE(heard.empty()) << "not on the caller's thread";
    RunLoop::main()->runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(center.isEnabled(RemoteCommandCenter::Command::Play)) << "play reaches its target unenabled";
}

TEST(VolumeKeys, PressAndReleaseReachTheirHandlers) {
    std::vector<std::string> heard;
    VolumeKeys::shared().setHandlers([&] { heard.push_back("press"); }, [&] { heard.push_back("release"); });
    VolumeKeys::shared().press();
    VolumeKeys::shared().release();
    RunLoop::main()->runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::string>{"press", "release"}));
}

class Speech : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::useManualTime(0);
        // The list is shared by the whole process, so utterances of an earlier test would upset
        // the counts.
        SpeechSynthesizer::clearSpoken();
        synthesizer->setFinished([this](const SpeechUtterance& utterance) { finished.push_back(utterance.text); });
    }
    std::shared_ptr<SpeechSynthesizer> synthesizer = std::make_shared<SpeechSynthesizer>();
    std::vector<std::string> finished;
};

TEST_F(Speech, AnUtteranceLastsItsDelayAndLengthOnTheClockThenTheNextBegins) {
    synthesizer->speak({"bob", 0.5f, 0.1});
    synthesizer->speak({"ann", 0.5f, 0});
    ASSERT_EQ(SpeechSynthesizer::spoken().size(), 1u) << "one at a time";
    EXPECT_TRUE(synthesizer->isSpeaking());
    // "bob" has three characters and a delay of 0.1, so it ends at 0.1 plus three times the time
    // per character. This stops 0.01 short of that end, and the next advance goes 0.01 past it.
    Clock::advance(0.1 + 3 * SpeechSynthesizer::kSecondsPerCharacter - 0.01);
    RunLoop::main()->runUntilIdle();
    EXPECT_TRUE(finished.empty());
    Clock::advance(0.02);
    RunLoop::main()->runUntilIdle();
    EXPECT_EQ(finished, std::vector<std::string>{"bob"});
    // "ann" is listed only now: an utterance enters the list when it begins, not when it is
    // queued.
    ASSERT_EQ(SpeechSynthesizer::spoken().size(), 2u);
    EXPECT_EQ(SpeechSynthesizer::spoken()[1].text, "ann");
}

TEST_F(Speech, AStoppedUtteranceNeverReportsItsEnd) {
    synthesizer->speak({"bob", 0.5f, 0});
    synthesizer->speak({"ann", 0.5f, 0});
    // Ends the current utterance and empties the queue, so "ann" does not begin in its place.
    synthesizer->stopSpeakingImmediately();
    EXPECT_FALSE(synthesizer->isSpeaking());
    Clock::advance(10);
    RunLoop::main()->runUntilIdle();
    EXPECT_TRUE(finished.empty());
    EXPECT_EQ(SpeechSynthesizer::spoken().size(), 1u) << "the waiting one was dropped";
}

}  // namespace
}  // namespace tovik::kit
