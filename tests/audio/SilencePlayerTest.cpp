#include "audio/SilencePlayer.h"

#include "audio/AudioTestSupport.h"
#include "support/ManualClockTest.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

using kit::audio::AudioDevice;
using kit::audio::AudioFault;

class SilencePlayerTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        host = test::FakeAudioHost::install();
    }
    static void settle(const std::shared_ptr<Player>& player) {
        for (int round = 0; round < 3; ++round) {
            test::settleAudioCallbacks();
            player->prepared();
        }
    }
    std::shared_ptr<test::FakeAudioHost> host;
};

TEST_F(SilencePlayerTest, AnswersFourPullsWithNothingThenTheStopCookie) {
    auto silence = SilencePlayer::create();
    for (int pull = 0; pull < 4; ++pull) EXPECT_EQ(silence->onGetData(), nullptr) << pull;
    for (int pull = 0; pull < 3; ++pull) EXPECT_EQ(silence->onGetData(), Player::stopCookie());
    EXPECT_EQ(silence->onGetPLCData(), nullptr);
}

TEST_F(SilencePlayerTest, PlaysFourBuffersOfSilenceAndReleasesItself) {
    std::weak_ptr<SilencePlayer> weak;
    std::shared_ptr<Player> player;
    {
        auto silence = SilencePlayer::create();
        weak = silence;
        player = silence->player();
        silence->play();
    }
    ASSERT_FALSE(weak.expired()) << "it holds itself while playing";
    settle(player);
    for (int step = 0; step < 6; ++step) {
        kit::Clock::advance(0.05);
        settle(player);
    }
    EXPECT_TRUE(weak.expired());
    const auto segments = AudioDevice::instance().virtualBackend()->outputSegments();
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].format.sampleRate, 16000);
    EXPECT_EQ(segments[0].samples, std::vector<int16_t>(4 * 800, 0)) << "four 50 ms buffers";
}

TEST_F(SilencePlayerTest, ReleasesItselfWhenThePlayerCannotBePrepared) {
    AudioDevice::instance().injectFault(AudioFault::MakeQueue);
    std::weak_ptr<SilencePlayer> weak;
    std::shared_ptr<Player> player;
    {
        auto silence = SilencePlayer::create();
        weak = silence;
        player = silence->player();
        silence->play();
    }
    settle(player);
    EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace tovik
