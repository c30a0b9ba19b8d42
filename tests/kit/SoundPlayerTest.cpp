// The sound player and the system sounds over the virtual loudspeaker, on the manual clock.
#include "kit/audio/AiffFile.h"
#include "kit/audio/AudioDevice.h"
#include "kit/audio/SoundPlayer.h"
#include "kit/audio/SystemSound.h"
#include "kit/bundle/Bundle.h"
#include "support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

namespace tovik::kit::audio {
namespace {

// MPEG-1 layer III frames of silence (no side info, no main data): 1152 samples
// each, at 44100 Hz (417 bytes) or 48000 Hz (384 bytes), mono, 128 kbit/s.
std::vector<std::uint8_t> silentMp3(int frames, bool at48k = false) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < frames; ++i) {
        // Without padding, a frame is 144 * bit rate / sample rate bytes, rounded down: 144 *
        // 128000 / 44100 gives 417, and at 48000 Hz exactly 384. The next frame header must start
        // right there, so length and header have to change together.
        std::vector<std::uint8_t> frame(at48k ? 384 : 417, 0);
        frame[0] = 0xFF;
        frame[1] = 0xFB;
        // The two values differ just in the sample-rate bits, 00 for 44100 Hz and 01 for 48000 Hz;
        // the bit-rate bits stay the same.
        frame[2] = at48k ? 0x94 : 0x90;
        frame[3] = 0xC0;
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

std::filesystem::path writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    // TOVIK_HOME must be set before this runs. The stream is a temporary that closes at the end of
    // its statement, so the file is complete when the path is returned.
    const auto path = std::filesystem::path(std::getenv("TOVIK_HOME")) / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// Counts the ways a play can end. The counters are atomic, so the test may poll them whichever
// thread delivers the calls.
class Ends : public SoundPlayerDelegate {
public:
    void soundPlayerDidFinishPlaying(SoundPlayer&, bool successfully) override {
        (successfully ? finished : failed) += 1;
    }
    void soundPlayerDecodeErrorDidOccur(SoundPlayer&, const std::string&) override { ++decodeErrors; }
    std::atomic<int> finished{0}, failed{0}, decodeErrors{0};
};

class SoundPlayerTest : public test::ManualClockTest {
protected:
    // The empty block serves as a barrier: the call returns only once the device's callback loop
    // has got round to running it.
    static void settle() { AudioDevice::instance().callbackLoop()->performAndWait([] {}); }
    // Moves the manual clock, then lets the callback loop catch up. The second settle gives a turn
    // to work that was queued while the first one was being served.
    static void step(double seconds) {
        Clock::advance(seconds);
        settle();
        settle();
    }
    // Steps of 10 ms until the delegate hears the end; the seconds that took.
    double playToTheEnd(double bound = 3.0) {
        // The time counted is manual-clock time. The counters are not reset here, so once an end
        // has been heard a further call returns 0 without a step. Reaching the bound is no failure
        // by itself, which is why callers check the counters afterwards.
        double elapsed = 0;
        while (ends->finished + ends->failed + ends->decodeErrors == 0 && elapsed < bound) {
            step(0.01);
            elapsed += 0.01;
        }
        return elapsed;
    }
    // The named wav must exist among the bundled sounds. A failed load is recorded with EXPECT, as
    // ASSERT cannot be used in a function that returns a value, and the caller then gets null.
    std::shared_ptr<SoundPlayer> bundled(const std::string& name) {
        std::string error;
        auto player = SoundPlayer::make(*Bundle::resourcePath(name, "wav", "sounds"), error);
        EXPECT_NE(player, nullptr) << error;
        if (player) player->setDelegate(ends);
        return player;
    }
    // Notes how long both histories already are. With two segments from earlier tests, segments()
    // starts at index 2 and this test's first sound is its element 0.
    void SetUp() override {
        ManualClockTest::SetUp();
        segmentsBefore = AudioDevice::instance().virtualBackend()->outputSegments().size();
        playedBefore = played().size();
    }
    // What this test played, also when run after others in one process.
    std::vector<OutputSegment> segments() const {
        // The local copy makes both iterators below come from the same container.
        auto all = AudioDevice::instance().virtualBackend()->outputSegments();
        return {all.begin() + long(segmentsBefore), all.end()};
    }
    std::vector<PlayedSound> played() const {
        auto all = SoundPlayer::played();
        return {all.begin() + long(playedBefore), all.end()};
    }

    std::size_t segmentsBefore = 0, playedBefore = 0;

    std::shared_ptr<Ends> ends = std::make_shared<Ends>();
};

TEST_F(SoundPlayerTest, ASoundPlaysAsASegmentOfItsOwnForItsRealLength) {
    const auto player = bundled("incoming");
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(player->duration(), 0.2, 1e-9);
    ASSERT_TRUE(player->prepareToPlay());
    ASSERT_TRUE(player->play());
    EXPECT_TRUE(player->isPlaying());
    // The sound needs about twenty steps of 10 ms; the tolerance of 0.03 allows three steps more
    // or less.
    const double took = playToTheEnd();
    EXPECT_EQ(ends->finished, 1);
    EXPECT_NEAR(took, 0.2, 0.03);
    EXPECT_FALSE(player->isPlaying());
    // A play that ends by itself rewinds to the start, unlike stop(), which keeps the position.
    EXPECT_EQ(player->currentTime(), 0);

    std::string error;
    const auto file = WavFile::read(*Bundle::resourcePath("incoming", "wav", "sounds"), error);
    ASSERT_EQ(segments().size(), 1u);
    // The samples reach the loudspeaker unchanged when no volume has been set.
    EXPECT_EQ(segments()[0].samples, file->samples);
    ASSERT_EQ(played().size(), 1u);
    EXPECT_EQ(played()[0].source, Bundle::resourcePath("incoming", "wav", "sounds")->string());
    EXPECT_NEAR(played()[0].to, 0.2, 1e-9);
}

TEST_F(SoundPlayerTest, ARangeAtAVolume) {
    const auto player = bundled("alert");
    player->setVolume(0.5f);
    ASSERT_TRUE(player->playRange(0.1, 0.15));
    playToTheEnd();
    EXPECT_EQ(ends->finished, 1);
    ASSERT_EQ(segments().size(), 1u);
    // The range lasts 0.15 - 0.1 = 0.05 s, and 0.05 * 16000 is 800 samples.
    EXPECT_EQ(segments()[0].samples.size(), 800u) << "50 ms at 16 kHz";
    const auto plays = played();
    EXPECT_NEAR(plays[0].from, 0.1, 1e-9);
    EXPECT_NEAR(plays[0].to, 0.15, 1e-9);
    EXPECT_FLOAT_EQ(plays[0].volume, 0.5f);
    EXPECT_FALSE(player->playRange(0.3, 0.2)) << "an empty range does not start";
}

TEST_F(SoundPlayerTest, AStopIsNotReportedAndKeepsThePosition) {
    const auto player = bundled("kicked");
    ASSERT_TRUE(player->play());
    step(0.1);
    player->stop();
    EXPECT_FALSE(player->isPlaying());
    // The tolerance accepts a position up to about 50 ms off the time the clock was moved, so it
    // need not be exact to the sample.
    EXPECT_NEAR(player->currentTime(), 0.1, 0.051);
    // The clock runs on after the stop to give a wrongly sent end the chance to arrive before the
    // count is checked.
    step(0.5);
    EXPECT_EQ(ends->finished, 0);
    // Rewinds by hand, because the stop left the position in the middle of the sound.
    player->setCurrentTime(0);
    ASSERT_TRUE(player->play());
    playToTheEnd();
    EXPECT_EQ(ends->finished, 1);
    EXPECT_EQ(segments().size(), 2u) << "each play a segment of its own";
}

TEST_F(SoundPlayerTest, Mp3DecodesWhateverTheFileIsCalled) {
    std::string error;
    const auto player = SoundPlayer::make(writeFile("imported.wav", silentMp3(40)), error);
    ASSERT_NE(player, nullptr) << error;
    // 40 * 1152 / 44100 is about 1.045 s. One frame lasts about 26 ms, so the tolerance leaves
    // room for two frames.
    EXPECT_NEAR(player->duration(), 40 * 1152 / 44100.0, 0.06);
    player->setDelegate(ends);
    ASSERT_TRUE(player->play());
    playToTheEnd();
    EXPECT_EQ(ends->finished, 1);
}

// An AIFF song imported as an alert sound keeps the ".wav" name it is given.
TEST_F(SoundPlayerTest, AiffPlaysWhateverTheFileIsCalled) {
    const auto file = std::filesystem::path(std::getenv("TOVIK_HOME")) / "imported-aiff.wav";
    // 2 * 4000 interleaved samples are 4000 per channel, which at 8000 Hz last 0.5 s.
    ASSERT_TRUE(AiffFile::write(file, WavAudio{8000, 2, std::vector<int16_t>(2 * 4000, 100)}));
    std::string error;
    const auto player = SoundPlayer::make(file, error);
    ASSERT_NE(player, nullptr) << error;
    EXPECT_DOUBLE_EQ(player->duration(), 0.5);
    player->setDelegate(ends);
    ASSERT_TRUE(player->play());
    EXPECT_NEAR(playToTheEnd(), 0.5, 0.06);
    EXPECT_EQ(ends->finished, 1);
    ASSERT_EQ(segments().size(), 1u);
    EXPECT_EQ(segments()[0].samples, std::vector<int16_t>(2 * 4000, 100));
}

TEST_F(SoundPlayerTest, AStreamThatChangesFormatPlaysItsStartThenReportsADecodeError) {
    auto bytes = silentMp3(20);
    const auto tail = silentMp3(20, true);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    std::string error;
    const auto player = SoundPlayer::makeWithData(bytes, error);
    ASSERT_NE(player, nullptr) << error;
    // The first 20 frames last about 0.52 s and the 48000 Hz tail would add 0.48 s. The limit of
    // about 0.65 s therefore shows that the tail is not counted in the duration.
    EXPECT_LT(player->duration(), 25 * 1152 / 44100.0);
    player->setDelegate(ends);
    ASSERT_TRUE(player->play());
    playToTheEnd();
    // The error takes the place of the finish call, so a listener hears just one kind of end.
    EXPECT_EQ(ends->decodeErrors, 1);
    EXPECT_EQ(ends->finished, 0);
}

TEST_F(SoundPlayerTest, BytesThatAreNeitherWavNorMp3AreRefused) {
    // The three inputs are a WAV tag with nothing after it, a long run of bytes that match no
    // format, and no bytes at all.
    for (const std::vector<std::uint8_t>& bytes :
         {std::vector<std::uint8_t>{'R', 'I', 'F', 'F'}, std::vector<std::uint8_t>(3000, 'x'), std::vector<std::uint8_t>{}}) {
        std::string error;
        EXPECT_EQ(SoundPlayer::makeWithData(bytes, error), nullptr);
        EXPECT_NE(error.find("neither WAV"), std::string::npos) << error;
    }
    std::string error;
    EXPECT_EQ(SoundPlayer::make(std::filesystem::path(std::getenv("TOVIK_HOME")) / "missing.wav", error), nullptr);
}

TEST_F(SoundPlayerTest, SystemSoundsPlayThroughThePlayerAndVibrationsAreRecorded) {
    const auto sound = *Bundle::resourcePath("pttup", "wav", "sounds");
    EXPECT_TRUE(SystemSound::playOnce(sound));
    EXPECT_FALSE(SystemSound::playOnce(sound.parent_path() / "missing.wav"));
    // The missing file was asked for last, yet the latest entry is still the sound that started.
    EXPECT_EQ(SystemSound::played().back(), sound);
    for (int i = 0; i < 20; ++i) step(0.01);
    ASSERT_EQ(segments().size(), 1u);
    EXPECT_EQ(segments()[0].samples.size(), 1600u);

    const std::size_t vibrationsBefore = SystemSound::vibrations().size();
    step(1.0);
    SystemSound::vibrate();
    ASSERT_EQ(SystemSound::vibrations().size(), vibrationsBefore + 1);
    // The manual clock stands still between steps, so the recorded time can be compared exactly.
    EXPECT_EQ(SystemSound::vibrations().back(), Clock::monotonic());
}

}  // namespace
}  // namespace tovik::kit::audio
