// The virtual audio device and its queues, on the manual clock.
#include "kit/audio/AudioDevice.h"
#include "kit/audio/AudioInputQueue.h"
#include "kit/audio/AudioOutputQueue.h"
#include "kit/audio/WavFile.h"
#include "kit/storage/DataFolders.h"
#include "support/ManualClockTest.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace tovik::kit::audio {
namespace {

constexpr double kRate = 8000;
// 50 ms buffers at 8 kHz mono.
constexpr std::uint32_t kBufferBytes = 800;
// A 16-bit mono frame takes two bytes, so 800 bytes are 400 frames, and 400 / 8000 is the 0.05 s
// below. The tests step the clock by that duration, so size, rate and duration have to change
// together.
constexpr std::size_t kBufferFrames = kBufferBytes / 2;
constexpr double kBufferSeconds = 0.05;

// Neighbouring samples differ by 37 until the value wraps, so a lost, repeated or shifted sample
// shows at once. The subtraction wraps in size_t and the cast to int16_t brings the negative value
// back: index 0 gives -10000, index 1 gives -9963, and index 541 gives 20017 % 20000 - 10000 =
// -9983.
std::vector<int16_t> ramp(std::size_t count) {
    std::vector<int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>((i * 37) % 20000 - 10000);
    return samples;
}

// Copies byteSize bytes rather than the whole allocation, because a flushed buffer comes back
// partly filled.
std::vector<int16_t> samplesOf(const AudioQueueBuffer& buffer) {
    const auto* begin = reinterpret_cast<const int16_t*>(buffer.audioData.data());
    return {begin, begin + buffer.byteSize / 2};
}

// The test thread moves the clock while the queues call back on the device's callback thread, so
// results may be checked only after settle(), or after step(), which includes it. The callbacks do
// nothing but record; the tests decide what is enqueued again.
class AudioQueueTest : public test::ManualClockTest {
protected:
    // One instance serves all the tests here, so a backend put in by a test has to be taken out
    // again by that test.
    static AudioDevice& device() { return AudioDevice::instance(); }
    // Lets every callback posted so far run on the device's callback thread.
    static void settle() { device().callbackLoop()->performAndWait([] {}); }
    // The order matters: advancing makes the callbacks due, and waiting afterwards lets them
    // finish. Settling first would leave the callbacks of this very step unseen by the next check.
    static void step(double seconds) {
        Clock::advance(seconds);
        settle();
    }

    // The samples are copied out before the buffer is recorded, since a test may enqueue the same
    // buffer again and have its contents overwritten. The callback holds the fixture's this, so it
    // may run only while the fixture lives.
    std::shared_ptr<AudioInputQueue> makeInput(double rate = kRate) {
        AudioStatus status = kAudioOk;
        auto queue = AudioInputQueue::make(PcmFormat{rate, 1, 16}, [this](const auto& buffer) {
            captured.add(samplesOf(*buffer));
            returned.add(buffer);
        }, nullptr, status);
        EXPECT_EQ(status, kAudioOk);
        return queue;
    }
    // An output callback means that the buffer has been played, so only the buffer is recorded;
    // captured stays empty in output tests.
    std::shared_ptr<AudioOutputQueue> makeOutput() {
        AudioStatus status = kAudioOk;
        auto queue = AudioOutputQueue::make(PcmFormat{kRate, 1, 16}, [this](const auto& buffer) { returned.add(buffer); },
                                            nullptr, status);
        EXPECT_EQ(status, kAudioOk);
        return queue;
    }
    // Leaves byteSize as the allocation sets it. That suits input, where the queue fills the
    // buffer; an output queue refuses such a buffer, so output tests use filled().
    static std::shared_ptr<AudioQueueBuffer> buffer(AudioQueue& queue, std::uint32_t bytes = kBufferBytes) {
        std::shared_ptr<AudioQueueBuffer> made;
        EXPECT_EQ(queue.allocateBuffer(bytes, made), kAudioOk);
        return made;
    }
    // Allocates exactly the samples' size and then sets byteSize, which tells the output queue how
    // much to play. 400 samples become 800 bytes.
    static std::shared_ptr<AudioQueueBuffer> filled(AudioQueue& queue, const std::vector<int16_t>& samples) {
        auto made = buffer(queue, static_cast<std::uint32_t>(samples.size() * 2));
        std::memcpy(made->audioData.data(), samples.data(), samples.size() * 2);
        made->byteSize = static_cast<std::uint32_t>(samples.size() * 2);
        return made;
    }

    // Both recorders keep their entries for the whole test, so values() returns everything since
    // the start and not just what the last step added.
    test::Recorder<std::vector<int16_t>> captured;
    test::Recorder<std::shared_ptr<AudioQueueBuffer>> returned;
};

TEST_F(AudioQueueTest, MicrophoneFromWavFileArrivesSampleForSampleAndConvertsTheRate) {
    // One second at the file's 16 kHz. The test reads 2400 frames at 8 kHz, which reach file
    // sample 4798, so the file does not run out.
    const std::vector<int16_t> source = ramp(16000);
    const auto file = storage::documentsFolder() / "in.wav";
    ASSERT_TRUE(WavFile::write(file, WavAudio{16000, 1, source}));
    std::string error;
    ASSERT_TRUE(device().virtualBackend()->setInputFile(file, error)) << error;

    // The queue runs at half the file's rate: every other sample of the file.
    auto queue = makeInput(kRate);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(queue->enqueueBuffer(buffer(*queue)), kAudioOk);
    ASSERT_EQ(queue->start(), kAudioOk);
    std::vector<int16_t> got;
    for (int tick = 0; tick < 6; ++tick) {
        step(kBufferSeconds);
        // The list also holds buffers that were given back in earlier rounds and may still be
        // enqueued. Enqueueing those fails with kAudioErrorBuffer and changes nothing, which is
        // why the status is not checked here.
        for (const auto& back : returned.values()) queue->enqueueBuffer(back);
    }
    for (const auto& chunk : captured.values()) got.insert(got.end(), chunk.begin(), chunk.end());
    ASSERT_EQ(got.size(), 6 * kBufferFrames);
    // Exact equality: going from 16 kHz to 8 kHz takes sample 2 * i as it is, so got[1] is
    // source[2], with no averaging of neighbours.
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], source[2 * i]) << "sample " << i;
}

TEST_F(AudioQueueTest, InputBufferComesBackOnlyAfterItsDurationAndOnlyWhenGivenBack) {
    // The sample value is the frame's index, so the first sample of a captured buffer tells where
    // on the microphone's timeline it was recorded.
    device().virtualBackend()->setInputGenerator([](std::int64_t frame, double) { return static_cast<int16_t>(frame); });
    auto queue = makeInput();
    auto only = buffer(*queue);
    ASSERT_EQ(queue->enqueueBuffer(only), kAudioOk);
    EXPECT_EQ(queue->enqueueBuffer(only), kAudioErrorBuffer) << "a buffer is enqueued once";
    ASSERT_EQ(queue->start(), kAudioOk);

    // 45 ms of the 50 ms have passed; the following 5 ms complete the buffer. The pair pins the
    // callback to the end of the duration.
    step(kBufferSeconds * 0.9);
    EXPECT_TRUE(captured.values().empty()) << "no buffer back early";
    step(kBufferSeconds * 0.1);
    ASSERT_EQ(captured.values().size(), 1u);
    EXPECT_EQ(captured.values()[0].front(), 0);
    EXPECT_EQ(only->byteSize, kBufferBytes);

    // Not given back: its time passes unrecorded.
    step(kBufferSeconds * 2);
    // With its only buffer out, the queue has nothing to fill for 100 ms, yet it keeps running,
    // and the later enqueue needs no new start().
    EXPECT_EQ(captured.values().size(), 1u);
    ASSERT_EQ(queue->enqueueBuffer(only), kAudioOk);
    step(kBufferSeconds);
    ASSERT_EQ(captured.values().size(), 2u);
    // One recorded buffer and two unrecorded durations come before it, so it begins at frame 3 *
    // 400 = 1200 and not at 400.
    EXPECT_EQ(captured.values()[1].front(), static_cast<int16_t>(3 * kBufferFrames)) << "the microphone ran on meanwhile";
}

TEST_F(AudioQueueTest, InputKeepsTheMicrophonesPaceWhenAPeriodRunsLate) {
    // Capturing the second buffer takes 10 ms of the clock, as a tick that a busy
    // timer thread fires late does.
    auto lagged = std::make_shared<bool>(false);
    // The flag is held by shared_ptr and captured by value because the backend keeps the generator
    // and calls it later. The generator gets one frame index per call.
    device().virtualBackend()->setInputGenerator([lagged](std::int64_t frame, double) {
        // Frame 400 is the first one of the second buffer; the flag limits the delay to a single
        // time.
        if (frame == static_cast<std::int64_t>(kBufferFrames) && !*lagged) {
            *lagged = true;
            Clock::advance(0.01);
        }
        return static_cast<int16_t>(frame);
    });
    auto queue = makeInput();
    for (int i = 0; i < 4; ++i) ASSERT_EQ(queue->enqueueBuffer(buffer(*queue)), kAudioOk);
    ASSERT_EQ(queue->start(), kAudioOk);
    // If each period were timed from the end of the late one, the 10 ms would be carried into the
    // following buffers. Four buffers after this step show that the periods keep to the start
    // time.
    step(4 * kBufferSeconds);
    ASSERT_TRUE(*lagged);
    ASSERT_EQ(captured.values().size(), 4u) << "four buffers in four buffer durations";
    std::vector<int16_t> got;
    for (const auto& chunk : captured.values()) got.insert(got.end(), chunk.begin(), chunk.end());
    // An unbroken count from 0 to 1599 proves that the late period neither dropped nor repeated a
    // frame.
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], static_cast<int16_t>(i)) << "sample " << i;
}

TEST_F(AudioQueueTest, InputStopDeliversTheBufferUnderWayThenReportsNotRunning) {
    auto queue = makeInput();
    test::Recorder<bool> running;
    test::Recorder<bool> onOwnThread;
    const auto testThread = std::this_thread::get_id();
    // The listener compares thread ids because a call made from inside start() or stop() would run
    // on the test's thread, where a listener that takes the caller's locks could deadlock.
    ASSERT_EQ(queue->addRunningListener([&](bool state) {
        running.add(state);
        onOwnThread.add(std::this_thread::get_id() != testThread);
    }), kAudioOk);
    // Two buffers, so that one is left waiting at the stop; it shows whether the queue goes on to
    // fill it.
    for (int i = 0; i < 2; ++i) queue->enqueueBuffer(buffer(*queue));
    ASSERT_EQ(queue->start(), kAudioOk);
    settle();
    step(kBufferSeconds / 2);
    // The argument false asks for a stop that is not immediate. Halfway through the first buffer
    // it leaves 25 ms to record, which the next step supplies.
    ASSERT_EQ(queue->stop(false), kAudioOk);
    EXPECT_TRUE(queue->isRunning()) << "a stop that is not immediate lets the captured audio arrive";
    step(kBufferSeconds / 2);
    EXPECT_EQ(captured.values().size(), 1u);
    EXPECT_FALSE(queue->isRunning());
    step(kBufferSeconds * 2);
    EXPECT_EQ(captured.values().size(), 1u) << "the second buffer is not filled after the stop";
    // One entry for the start and one for the end: the request to stop is not reported by itself,
    // only the moment the queue ceases to run.
    EXPECT_EQ(running.values(), (std::vector<bool>{true, false}));
    EXPECT_EQ(onOwnThread.values(), (std::vector<bool>{true, true})) << "the listener is never called inside the call";
}

TEST_F(AudioQueueTest, InputFlushHandsBackWhatTheBufferHoldsSoFar) {
    auto queue = makeInput();
    queue->enqueueBuffer(buffer(*queue));
    queue->enqueueBuffer(buffer(*queue));
    ASSERT_EQ(queue->start(), kAudioOk);
    step(0.02);
    ASSERT_EQ(queue->flush(), kAudioOk);
    settle();
    ASSERT_EQ(captured.values().size(), 1u);
    // 0.02 s * 8000 = 160 samples out of the 400 the buffer can hold. The second buffer is empty
    // at this point and is not handed back.
    EXPECT_EQ(captured.values()[0].size(), 160u) << "20 ms at 8 kHz";
}

TEST_F(AudioQueueTest, DisposedQueueCallsBackNoMore) {
    auto queue = makeInput();
    queue->enqueueBuffer(buffer(*queue));
    // Allocated before dispose(), since allocation is refused afterwards, and not enqueued, so the
    // error below can come only from the queue's state and not from a buffer enqueued twice.
    auto spare = buffer(*queue);
    ASSERT_EQ(queue->start(), kAudioOk);
    queue->dispose();
    step(kBufferSeconds * 2);
    EXPECT_TRUE(captured.values().empty());
    EXPECT_EQ(queue->start(), kAudioErrorState);
    EXPECT_EQ(queue->enqueueBuffer(spare), kAudioErrorState);
    EXPECT_EQ(queue->allocateBuffer(kBufferBytes, spare), kAudioErrorState);
}

TEST_F(AudioQueueTest, OutputPlaysBuffersInOrderIntoAStampedSegment) {
    // Moves the clock off its starting point, so that the segment's stamp is compared with the
    // time the queue started and not with the time the test began.
    Clock::advance(5);
    const std::vector<int16_t> first = ramp(kBufferFrames);
    const std::vector<int16_t> second(kBufferFrames, 1234);
    auto queue = makeOutput();
    // Enqueued before the start.
    ASSERT_EQ(queue->enqueueBuffer(filled(*queue, first)), kAudioOk);
    ASSERT_EQ(queue->enqueueBuffer(filled(*queue, second)), kAudioOk);
    ASSERT_EQ(queue->start(), kAudioOk);
    step(kBufferSeconds);
    EXPECT_EQ(returned.values().size(), 1u);
    double sampleTime = 0;
    ASSERT_EQ(queue->currentSampleTime(sampleTime), kAudioOk);
    EXPECT_EQ(sampleTime, static_cast<double>(kBufferFrames));
    // The second buffer has yet to play. A stop with false lets it finish, so the queue runs for
    // another 50 ms and the segment ends up with both buffers.
    ASSERT_EQ(queue->stop(false), kAudioOk);
    EXPECT_TRUE(queue->isRunning()) << "running stays set while the stop drains";
    step(kBufferSeconds);
    EXPECT_FALSE(queue->isRunning());
    // The sample time exists only while the queue runs; once the stop has drained, asking for it
    // is a state error and not a final count.
    EXPECT_EQ(queue->currentSampleTime(sampleTime), kAudioErrorState);
    EXPECT_EQ(returned.values().size(), 2u);

    const auto segments = device().virtualBackend()->outputSegments();
    ASSERT_EQ(segments.size(), 1u);
    // Two steps of 50 ms have passed since start(), so the stamp lies 0.1 s before the present
    // time.
    EXPECT_DOUBLE_EQ(segments[0].startMonotonic, Clock::monotonic() - 2 * kBufferSeconds);
    std::vector<int16_t> expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(segments[0].samples, expected);
    // Running dry because of a requested stop does not count as an underrun.
    EXPECT_EQ(device().underruns(), 0u);
}

TEST_F(AudioQueueTest, OutputCallbacksRunOnTheCallbackQueueInTheOrderTheyCame) {
    const auto callbackQueue = DispatchQueue::makeSerial("callbacks");
    static const char key = 0;
    // The key is compared by address and its value is never read. getSpecific() finds this
    // non-null pointer only in code running on this queue, which is how note() tells the right
    // queue from any other.
    callbackQueue->setSpecific(&key, const_cast<char*>(&key));
    test::Recorder<std::string> seen;
    const auto note = [&seen](const std::string& what) {
        seen.add(DispatchQueue::getSpecific(&key) ? what : what + " elsewhere");
    };
    AudioStatus status = kAudioOk;
    auto queue = AudioOutputQueue::make(PcmFormat{kRate, 1, 16}, [&](const auto&) { note("buffer"); }, nullptr, status);
    ASSERT_EQ(status, kAudioOk);
    // Set before the listener is added and the queue started, so that the first callback already
    // goes to this queue.
    queue->setCallbackQueue(callbackQueue);
    ASSERT_EQ(queue->addRunningListener([&](bool running) { note(running ? "started" : "stopped"); }), kAudioOk);
    ASSERT_EQ(queue->enqueueBuffer(filled(*queue, ramp(kBufferFrames))), kAudioOk);
    ASSERT_EQ(queue->enqueueBuffer(filled(*queue, ramp(kBufferFrames))), kAudioOk);
    ASSERT_EQ(queue->start(), kAudioOk);
    // Plain advance() and not step(): these callbacks do not run on the device's callback loop, so
    // settling that loop would not wait for them.
    Clock::advance(kBufferSeconds);
    ASSERT_EQ(queue->stop(false), kAudioOk);
    Clock::advance(kBufferSeconds);
    // A serial queue runs its blocks in order, so an empty synchronous block returns only after
    // the callbacks queued before it have run.
    callbackQueue->sync([] {});
    EXPECT_EQ(seen.values(), (std::vector<std::string>{"started", "buffer", "buffer", "stopped"}));
}

TEST_F(AudioQueueTest, OutputKeepsTheLoudspeakersPaceWhenAPeriodRunsLate) {
    // Playing the first buffer takes 10 ms of the clock, as a tick that a busy timer
    // thread fires late does; the audio still goes to the virtual loudspeaker.
    class LateSink : public OutputSink {
    public:
        // Takes over the sink it wraps. Writes pass through unchanged, so only the timing differs
        // from the virtual loudspeaker's.
        explicit LateSink(std::unique_ptr<OutputSink> played) : played_(std::move(played)) {}
        void write(const int16_t* samples, std::size_t frames) override {
            played_->write(samples, frames);
            // Time moves after the samples are handed over and only for the first write, so a
            // single period ends 10 ms late.
            if (!lagged_) Clock::advance(0.01);
            lagged_ = true;
        }

    private:
        std::unique_ptr<OutputSink> played_;
        bool lagged_ = false;
    };
    // Forwards both directions to the virtual backend, so the audio still ends up in
    // outputSegments(). Only the output sink is wrapped.
    class LateBackend : public AudioBackend {
    public:
        void capture(std::int64_t startFrame, std::size_t frames, const PcmFormat& format, int16_t* out) override {
            device().virtualBackend()->capture(startFrame, frames, format, out);
        }
        std::unique_ptr<OutputSink> openOutput(const PcmFormat& format, double startMonotonic) override {
            return std::make_unique<LateSink>(device().virtualBackend()->openOutput(format, startMonotonic));
        }
    };
    // In place before the queue is made and started, so that its output opens through LateBackend.
    device().useBackend(std::make_shared<LateBackend>());
    auto queue = makeOutput();
    std::vector<int16_t> expected;
    for (int i = 0; i < 4; ++i) {
        // Each buffer has a constant value of its own, 100, 200, 300 and 400, so a gap, a cut or a
        // swap shows which buffer it hit.
        const std::vector<int16_t> samples(kBufferFrames, static_cast<int16_t>(100 * (i + 1)));
        ASSERT_EQ(queue->enqueueBuffer(filled(*queue, samples)), kAudioOk);
        expected.insert(expected.end(), samples.begin(), samples.end());
    }
    ASSERT_EQ(queue->start(), kAudioOk);
    step(4 * kBufferSeconds);
    EXPECT_EQ(returned.values().size(), 4u) << "four buffers played in four buffer durations";
    double sampleTime = 0;
    ASSERT_EQ(queue->currentSampleTime(sampleTime), kAudioOk);
    EXPECT_EQ(sampleTime, static_cast<double>(4 * kBufferFrames));
    queue->dispose();
    // The device outlives the test, so LateBackend is taken out again. The queue is disposed
    // first, so it is no longer playing through it.
    device().useBackend(nullptr);

    const auto segments = device().virtualBackend()->outputSegments();
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].samples, expected) << "the buffers play back to back, without a gap or a cut";
    EXPECT_EQ(device().underruns(), 0u);
}

TEST_F(AudioQueueTest, OutputVolumePauseAndUnderrun) {
    auto queue = makeOutput();
    EXPECT_EQ(queue->setVolume(1.5f), kAudioErrorInvalid);
    ASSERT_EQ(queue->setVolume(0.5f), kAudioOk);
    ASSERT_EQ(queue->start(), kAudioOk);
    // Nothing to play for 20 ms: silence and one underrun.
    step(0.02);
    // 20 ms are 160 frames of silence, and the whole gap counts as one underrun however many
    // periods it spans.
    EXPECT_EQ(device().underruns(), 1u);
    ASSERT_EQ(queue->enqueueBuffer(filled(*queue, std::vector<int16_t>(kBufferFrames, 1000))), kAudioOk);
    // Plays 200 of the 400 frames, so the pause falls inside the buffer and the later start() has
    // to resume at frame 200 and not from the beginning.
    step(kBufferSeconds / 2);
    ASSERT_EQ(queue->pause(), kAudioOk);
    step(1.0);
    EXPECT_TRUE(returned.values().empty()) << "a paused queue holds its buffer";
    ASSERT_EQ(queue->start(), kAudioOk);
    step(kBufferSeconds / 2);
    EXPECT_EQ(returned.values().size(), 1u);
    queue->dispose();

    const auto segment = device().virtualBackend()->outputSegments().at(0).samples;
    // 160 frames of silence and 400 of the buffer. The second spent paused adds nothing to the
    // segment.
    ASSERT_EQ(segment.size(), 160u + kBufferFrames);
    EXPECT_EQ(segment.front(), 0);
    EXPECT_EQ(segment.back(), 500) << "played at half volume";
}

TEST_F(AudioQueueTest, OutputBufferAfterAPauseInSilenceFollowsAllTheSilencePlayed) {
    auto queue = makeOutput();
    ASSERT_EQ(queue->start(), kAudioOk);
    // 10 ms of silence are 80 frames, and the 5 ms after the pause add 40. The position has to
    // count played frames: taken from the clock since the start, 1.015 s would put it at 8120 and
    // not at 120.
    step(0.01);
    ASSERT_EQ(queue->pause(), kAudioOk);
    step(1.0);
    ASSERT_EQ(queue->start(), kAudioOk);
    step(0.005);
    const std::vector<int16_t> samples(kBufferFrames, 700);
    ASSERT_EQ(queue->enqueueBuffer(filled(*queue, samples)), kAudioOk);
    double sampleTime = 0;
    ASSERT_EQ(queue->currentSampleTime(sampleTime), kAudioOk);
    EXPECT_EQ(sampleTime, 120.0) << "15 ms of silence at 8 kHz";
    step(kBufferSeconds);
    ASSERT_EQ(returned.values().size(), 1u);
    queue->dispose();

    std::vector<int16_t> expected(120, 0);
    expected.insert(expected.end(), samples.begin(), samples.end());
    EXPECT_EQ(device().virtualBackend()->outputSegments().at(0).samples, expected)
        << "the silence before and after the pause, then the buffer";
}

TEST_F(AudioQueueTest, OutputFolderGetsOneWavFilePerQueue) {
    const auto folder = storage::documentsFolder() / "played";
    std::string error;
    ASSERT_TRUE(device().virtualBackend()->setOutputFolder(folder, error)) << error;
    const std::vector<int16_t> samples = ramp(kBufferFrames);
    for (int i = 0; i < 2; ++i) {
        auto queue = makeOutput();
        queue->enqueueBuffer(filled(*queue, samples));
        queue->start();
        // Exactly the buffer's duration. A longer step would play silence after it, and the file
        // would no longer equal the samples.
        step(kBufferSeconds);
        queue->dispose();
    }
    const auto files = device().virtualBackend()->outputFiles();
    // The two queues run one after the other in the same folder, so two files mean that the second
    // did not overwrite the first or add to it.
    ASSERT_EQ(files.size(), 2u);
    for (const auto& file : files) {
        EXPECT_EQ(file.parent_path(), folder);
        const auto audio = WavFile::read(file, error);
        ASSERT_TRUE(audio) << error;
        EXPECT_EQ(audio->sampleRate, kRate);
        EXPECT_EQ(audio->samples, samples);
    }
}

TEST_F(AudioQueueTest, DiscardedOutputKeepsNothing) {
    device().virtualBackend()->discardOutput();
    auto queue = makeOutput();
    queue->enqueueBuffer(filled(*queue, ramp(kBufferFrames)));
    queue->start();
    step(kBufferSeconds);
    // Discarding affects only what is kept; the timing and the return of buffers stay the same.
    EXPECT_EQ(returned.values().size(), 1u) << "the buffer still plays for its time";
    queue->dispose();
    EXPECT_TRUE(device().virtualBackend()->outputSegments().empty());
}

TEST_F(AudioQueueTest, MicrophoneTimelineBeginsAtTheFirstInputStartAndRunsOn) {
    device().virtualBackend()->setInputGenerator([](std::int64_t frame, double) { return static_cast<int16_t>(frame); });
    // Time that passes before the first start must not count, so the first captured sample is
    // still frame 0 although 7.25 s have gone by.
    Clock::advance(7.25);
    std::vector<std::int16_t> firstSamples;
    for (int run = 0; run < 2; ++run) {
        auto queue = makeInput();
        queue->enqueueBuffer(buffer(*queue));
        queue->start();
        step(kBufferSeconds);
        queue->stop(true);
        // captured grows over both runs, so the newest chunk belongs to this run. The queue was
        // stopped at once, so nothing more is recorded in the second that follows.
        firstSamples.push_back(captured.values().back().front());
        step(1.0);
    }
    EXPECT_EQ(firstSamples[0], 0) << "the first start begins the timeline";
    // The second queue starts 0.05 + 1.0 s after the first, at frame 8000 * 1.05 = 8400, although
    // no queue was running in between.
    EXPECT_EQ(firstSamples[1], static_cast<int16_t>(kRate * (kBufferSeconds + 1.0)));
}

TEST_F(AudioQueueTest, InjectedFaultsFailTheirCallOnce) {
    struct Case {
        AudioFault fault;
        const char* name;
    };
    for (const Case& c : {Case{AudioFault::MakeQueue, "make"}, Case{AudioFault::AllocateBuffer, "allocate"},
                          Case{AudioFault::Start, "start"}, Case{AudioFault::AddListener, "listener"},
                          Case{AudioFault::ReadLevel, "level"}}) {
        SCOPED_TRACE(c.name);
        // Armed before the queue is made. A fault for another call has to pass through make()
        // untouched and wait for its own call.
        device().injectFault(c.fault);
        AudioStatus status = kAudioOk;
        auto queue = AudioInputQueue::make(PcmFormat{kRate, 1, 16}, [](const auto&) {}, nullptr, status);
        if (c.fault == AudioFault::MakeQueue) {
            EXPECT_EQ(queue, nullptr);
            EXPECT_EQ(status, kAudioErrorInjected);
            // The fault is used up by the first attempt, so the same make() now succeeds and the
            // rest of the loop has a queue to work with.
            queue = AudioInputQueue::make(PcmFormat{kRate, 1, 16}, [](const auto&) {}, nullptr, status);
        }
        ASSERT_NE(queue, nullptr);
        queue->setMeteringEnabled(true);
        std::shared_ptr<AudioQueueBuffer> made;
        std::vector<LevelMeter> levels;
        auto call = [&] {
            switch (c.fault) {
                case AudioFault::AllocateBuffer: return queue->allocateBuffer(kBufferBytes, made);
                case AudioFault::Start: return queue->start();
                case AudioFault::AddListener: return queue->addRunningListener([](bool) {});
                case AudioFault::ReadLevel: return queue->currentLevels(levels);
                // Creation was already tried twice above, so there is nothing left to call;
                // returning kAudioOk lets this case pass the shared check at the end.
                case AudioFault::MakeQueue: return kAudioOk;
            }
            return kAudioOk;
        };
        if (c.fault != AudioFault::MakeQueue) {
            EXPECT_EQ(call(), kAudioErrorInjected);
        }
        EXPECT_EQ(call(), kAudioOk) << "only the next call fails";
        queue->dispose();
    }
}

TEST_F(AudioQueueTest, BadFormatsAndBufferSizesAreRefused) {
    AudioStatus status = kAudioOk;
    EXPECT_EQ(AudioInputQueue::make(PcmFormat{0, 1, 16}, [](const auto&) {}, nullptr, status), nullptr);
    EXPECT_EQ(status, kAudioErrorInvalid);
    EXPECT_EQ(AudioOutputQueue::make(PcmFormat{kRate, 1, 8}, [](const auto&) {}, nullptr, status), nullptr);
    auto queue = makeOutput();
    std::shared_ptr<AudioQueueBuffer> made;
    EXPECT_EQ(queue->allocateBuffer(0, made), kAudioErrorInvalid);
    // Three bytes are one and a half 16-bit mono frames.
    EXPECT_EQ(queue->allocateBuffer(3, made), kAudioErrorInvalid) << "not whole frames";
    auto empty = buffer(*queue);
    EXPECT_EQ(queue->enqueueBuffer(empty), kAudioErrorInvalid) << "an output buffer needs its byte size";
    auto other = makeOutput();
    // Filled and of whole frames, so the only reason left to refuse it is that another queue
    // allocated it.
    auto foreign = filled(*other, {1, 2});
    EXPECT_EQ(queue->enqueueBuffer(foreign), kAudioErrorBuffer);
}

TEST(AudioLevelTest, MeterIsDecibelsOfRmsAndPeak) {
    struct Case {
        const char* name;
        std::vector<int16_t> samples;
        float average;
        float peak;
    };
    // 800 samples are ten whole periods of 80, so the RMS is that of a pure sine, full scale
    // divided by the square root of 2, or -3.01 dB. Sample 20 sits on the crest, which gives a
    // peak of 0 dB.
    std::vector<int16_t> sine(800);
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] = static_cast<int16_t>(std::lround(32767 * std::sin(i * 2 * M_PI / 80)));
    const std::vector<Case> cases = {
        {"silence", std::vector<int16_t>(400, 0), -100.0f, -100.0f},
        {"full-scale square", {32767, -32767, 32767, -32767}, 0.0f, 0.0f},
        {"half scale", std::vector<int16_t>(400, 16384), -6.02f, -6.02f},
        {"full-scale sine", sine, -3.01f, 0.0f},
        {"one step", {1, -1}, -90.31f, -90.31f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The level is 20 * log10(value / full scale): half scale gives -6.02 and a single step 20
        // * log10(1 / 32767) = -90.31. Silence, whose logarithm has no finite value, is reported
        // as -100.
        const auto levels = measureLevels(c.samples.data(), c.samples.size(), 1);
        ASSERT_EQ(levels.size(), 1u);
        EXPECT_NEAR(levels[0].averagePower, c.average, 0.01);
        EXPECT_NEAR(levels[0].peakPower, c.peak, 0.01);
    }
    const std::vector<int16_t> stereo = {0, 16384, 0, 16384};
    // The second argument counts frames and not samples: four interleaved values are two stereo
    // frames. Channel 0 is silent and channel 1 at half scale, so mixing up the channels would
    // show.
    const auto levels = measureLevels(stereo.data(), 2, 2);
    EXPECT_EQ(levels[0].averagePower, -100.0f);
    EXPECT_NEAR(levels[1].averagePower, -6.02f, 0.01);
}

TEST(WavFileTest, RoundTripsAndRefusesBrokenFiles) {
    // Three stereo frames that include both ends of the 16-bit range.
    const WavAudio audio{22050, 2, {1, -2, 300, -32768, 32767, 0}};
    const auto bytes = WavFile::encode(audio);
    std::string error;
    const auto back = WavFile::parse(bytes.data(), bytes.size(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->sampleRate, 22050);
    EXPECT_EQ(back->channels, 2);
    EXPECT_EQ(back->samples, audio.samples);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* error;
    };
    // Works on a copy, so each case damages one field of an otherwise valid file. In the header as
    // encoded, byte 8 starts the WAVE tag, 20 the format code, 22 the channel count and 34 the
    // bits per sample, low byte first. Cutting at 30 ends inside the format chunk; cutting at 36
    // ends right behind it.
    auto withByte = [&](std::size_t at, std::uint8_t value) {
        auto changed = bytes;
        changed[at] = value;
        return changed;
    };
    const std::vector<Case> cases = {
        {"empty", {}, "not a RIFF WAVE file"},
        {"no wave tag", withByte(8, 'X'), "not a RIFF WAVE file"},
        {"not PCM", withByte(20, 3), "not linear PCM"},
        {"8-bit", withByte(34, 8), "not 16-bit samples"},
        {"no channels", withByte(22, 0), "channel count or sample rate out of range"},
        {"format chunk cut", {bytes.begin(), bytes.begin() + 30}, "format chunk is truncated"},
        {"no data chunk", {bytes.begin(), bytes.begin() + 36}, "no data chunk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(WavFile::parse(c.bytes.data(), c.bytes.size(), error));
        EXPECT_EQ(error, c.error);
    }
    // A data size past the end, as streaming writers leave it: what is there is read,
    // in whole frames.
    auto streamed = bytes;
    // Leaves 11 of the 12 sample bytes. A stereo frame takes 4, so two whole frames are read and
    // the last 3 bytes dropped, which gives the four samples expected below.
    streamed.pop_back();
    // Bytes 40 to 43 hold the data chunk's size, which now claims far more than the file contains.
    for (int i = 40; i < 44; ++i) streamed[static_cast<std::size_t>(i)] = 0xFF;
    const auto partial = WavFile::parse(streamed.data(), streamed.size(), error);
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->samples, (std::vector<int16_t>{1, -2, 300, -32768}));
}

}  // namespace
}  // namespace tovik::kit::audio
