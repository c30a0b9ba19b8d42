// Players and recorders started and stopped over and over from threads of their own
// while the manual clock runs: every stream that was asked to stop ends, so no
// hand-over between the audio queue's thread, the players' queues and the clock loses
// its wake-up (and ThreadSanitizer sees every one of them in the TSan tree).
#include "audio/AudioTestSupport.h"
#include "audio/Player.h"
#include "audio/Recorder.h"
#include "support/EndlessStream.h"
#include "support/Eventually.h"
#include "support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tovik {
namespace {

constexpr int kCycles = 40;
constexpr double kStepSeconds = 0.01;

using test::EndlessStream;

class CountingMicrophone : public RecorderDelegate {
public:
    void onSetData(const std::vector<std::uint8_t>&) override { ++packets; }
    void onRecordReady() override {}
    void onRecordStart() override { started = true; }
    void onRecordEnd() override { ++ends; }
    void onRecordError() override { ++ends; }
    void onRecordInitError() override { ++ends; }
    std::atomic<bool> started{false};
    std::atomic<int> packets{0};
    std::atomic<int> ends{0};
};

// How far a cycle lets its stream run before it stops it.
enum class StopAt { Once, Started, Running };
StopAt stopAt(int cycle) { return static_cast<StopAt>(cycle % 3); }

class PlayerRecorderStressTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        host = test::FakeAudioHost::install();
    }
    std::shared_ptr<test::FakeAudioHost> host;
};

TEST_F(PlayerRecorderStressTest, StartsAndStopsFromOtherThreadsAllEnd) {
    std::atomic<int> playersEnded{0};
    std::atomic<int> recordersEnded{0};
    std::atomic<int> running{2};
    std::thread players([&] {
        for (int cycle = 0; cycle < kCycles; ++cycle) {
            auto stream = std::make_shared<EndlessStream>();
            auto player = Player::create();
            player->setDelegate(stream);
            player->prepareWith(1, 8000, 16, 100);
            player->play();
            if (stopAt(cycle) != StopAt::Once && !test::eventually([&] { return stream->started.load(); })) break;
            const std::int32_t filled = player->totalBuffers();
            if (stopAt(cycle) == StopAt::Running &&
                !test::eventually([&] { return player->totalBuffers() >= filled + 2; }))
                break;
            player->stop();
            // A stream that never ends stops the cycles: the count tells.
            if (!test::eventually([&] { return stream->ends.load() > 0; })) break;
            ++playersEnded;
        }
        --running;
    });
    std::thread recorders([&] {
        for (int cycle = 0; cycle < kCycles; ++cycle) {
            auto microphone = std::make_shared<CountingMicrophone>();
            auto recorder = Recorder::create();
            recorder->setDelegate(microphone);
            recorder->prepareWithChannels(1, 8000, 800);
            recorder->record();
            if (stopAt(cycle) != StopAt::Once && !test::eventually([&] { return microphone->started.load(); })) break;
            if (stopAt(cycle) == StopAt::Running &&
                !test::eventually([&] { return microphone->packets.load() >= 2; }))
                break;
            recorder->stop();
            if (!test::eventually([&] { return microphone->ends.load() > 0; })) break;
            ++recordersEnded;
        }
        --running;
    });
    // The clock runs on beside them until both are through (or a stream never ends).
    while (running.load() > 0) {
        kit::Clock::advance(kStepSeconds);
        std::this_thread::yield();
    }
    players.join();
    recorders.join();
    EXPECT_EQ(playersEnded.load(), kCycles);
    EXPECT_EQ(recordersEnded.load(), kCycles);
}

}  // namespace
}  // namespace tovik
