/*
 * Tests the import of a piece of a library song into a sound file, from the check of the link to
 * the bytes at the destination. The songs are generated so that their content tells where it came
 * from: the PCM samples count upwards and the MP3 frames carry their index. The import helper of
 * the fixture turns the asynchronous call into one number, and the results are then read back from
 * disk and compared with the expected range. QuickTime movies are put together from small atom
 * builders, to check the extraction step alone, broken sizes included.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "kit/audio/AiffFile.h"
#include "kit/audio/SoundFile.h"
#include "kit/audio/WavFile.h"
#include "kit/log/Log.h"
#include "kit/media/MediaLibrary.h"
#include "ui/settings/TSLibraryImport.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

// A frame has 144 * 128000 / 44100 = 417.96 bytes, cut to 417 as the frames here carry no padding
// byte.
constexpr std::size_t kFrameBytes = 417;  // MPEG-1 layer III, 128 kbit/s, 44.1 kHz
// A frame holds 1152 samples, about 26.12 ms of sound.
constexpr double kFrameSeconds = 1152 / 44100.0;

// A file that cannot be opened reads as empty, just as an empty file does, so a test that must
// tell them apart needs another check.
std::vector<uint8_t> readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces what the file held. The stream is a temporary, closed at the end of the statement, so
// the bytes are written out when the function returns. The folder must already exist.
void writeBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
}

// Silent frames, each with its index in the byte after the header, so that a copy
// shows which frames it holds.
std::vector<uint8_t> numberedMp3(int frames) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < frames; ++i) {
        std::vector<uint8_t> frame(kFrameBytes, 0);
        // These header bytes have to agree with kFrameBytes: another bit rate or sample rate would
        // mean another frame length, and a reader would look for the next frame in the wrong
        // place.
        frame[0] = 0xFF;
        frame[1] = 0xFB;
        frame[2] = 0x90;
        // The index sits in the last byte of the frame, at offset 416. It is one byte wide and
        // would repeat from 256 frames on; the tests use 100.
        frame[kFrameBytes - 1] = uint8_t(i);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

std::vector<uint8_t> atom(const std::string& type, const std::vector<uint8_t>& payload) {
    // The size counts its own 4 bytes and the 4 of the type, and is stored with the highest byte
    // first: a payload of 4 bytes gives 12, written as 0, 0, 0, 12. The type must have exactly
    // four characters.
    const auto size = uint32_t(payload.size() + 8);
    std::vector<uint8_t> bytes = {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)};
    bytes.insert(bytes.end(), type.begin(), type.end());
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// An atom whose size field is 1, with the 64-bit size after the type.
std::vector<uint8_t> largeAtom(const std::string& type, const std::vector<uint8_t>& payload) {
    // The header is 16 bytes here: the 4 of the marker, 4 of the type and 8 of the size itself. A
    // payload of 3 bytes gives 19.
    const uint64_t size = payload.size() + 16;
    std::vector<uint8_t> bytes = {0, 0, 0, 1};
    bytes.insert(bytes.end(), type.begin(), type.end());
    for (int shift = 56; shift >= 0; shift -= 8) bytes.push_back(uint8_t(size >> shift));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// Takes the left side by value and extends that copy, so the atoms of a movie can be chained while
// a shared beginning such as head stays as it is.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct TSLibraryImportFixture : ::testing::Test {
    // Opening a file for writing does not create its folder, so both folders have to be there
    // before a test writes a song or a sound.
    void SetUp() override {
        fs::create_directories(kit::MediaLibrary::folder());
        fs::create_directories(sounds);
    }
    // Runs the import to its completion; the status it reported, or -1 when it refused.
    int import(const std::string& url, const fs::path& dest, int64_t position, kit::MediaTime length) {
        auto importer = std::make_shared<TSLibraryImport>();
        std::promise<int> done;
        if (!importer->importAsset(url, dest, position, length,
                                   [&done](TSLibraryImport& finished) { done.set_value(finished.status()); }))
            return -1;
        // The future may be fetched after the callback has run, since the promise keeps the value
        // until then.
        auto answer = done.get_future();
        if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return -2;
        return answer.get();
    }

    kit::log::Capture log;
    // TOVIK_HOME must be set before the fixture is built, because a path cannot be made from a
    // null pointer.
    fs::path sounds = fs::path(std::getenv("TOVIK_HOME")) / "sounds";
};

TEST(TSLibraryImportTest, AcceptsLibraryLinksOfFourExtensionsExactly) {
    // The match is exact: capital letters are refused, and so are the related m4v and mp4. A query
    // after the extension does not count as part of it.
    const std::pair<const char*, bool> cases[] = {
        {"ipod-library://item/song.mp3", true},  {"ipod-library://item/song.aif", true},
        {"ipod-library://item/song.m4a", true},  {"ipod-library://item/song.wav?id=7", true},
        {"ipod-library://item/song.MP3", false}, {"ipod-library://item/song.m4v", false},
        {"ipod-library://item/song.mp4", false}, {"file:///tmp/song.mp3", false},
        {"ipod-library://item/song", false},     {"", false},
    };
    for (const auto& [url, accepted] : cases) EXPECT_EQ(TSLibraryImport::validIpodLibraryURL(url), accepted) << url;
    kit::log::Capture log;
    // The extension is still returned for a link that is not from the library; the complaint goes
    // to the log alone.
    EXPECT_EQ(TSLibraryImport::extensionForAssetURL("http://x/song.ogg"), "ogg");
    EXPECT_TRUE(log.contains("TSLib: extensionForAssetURL - Invalid iPod Library URL: http://x/song.ogg"));
}

TEST_F(TSLibraryImportFixture, RefusalsLogTheirReasonAndNeverComplete) {
    // Its bytes are compared again at the end, to show that a refused import leaves an existing
    // file as it was.
    writeBytes(sounds / "taken.wav", {1, 2, 3});
    struct Case {
        const char* url;
        fs::path dest;
        const char* line;
    };
    const Case cases[] = {
        {"", sounds / "a.wav", "TSLib: importAsset - invalid assetUrl:"},
        {"ipod-library://item/x.mp3", "", "TSLib: importAsset - invalid assetUrl: ipod-library://item/x.mp3 destUrl:"},
        {"ipod-library://item/x.ogg", sounds / "a.wav", "TSLib: importAsset - invalidIpodLibraryURL assetUrl:"},
        {"ipod-library://item/x.mp3", sounds / "taken.wav", "TSLib: importAsset - File already Exists:"},
        {"ipod-library://item/absent.mp3", sounds / "a.wav", "TSLib: importAsset - Couldn't create AVURLAsset"},
    };
    for (const Case& c : cases) {
        // The log line tells which check refused. For taken.wav the complaint is about the
        // destination although no song x.mp3 is written here, so that check comes before the song
        // is opened.
        EXPECT_EQ(import(c.url, c.dest, 0, {5, 10}), -1) << c.line;
        EXPECT_TRUE(log.contains(c.line)) << c.line;
    }
    EXPECT_EQ(readBytes(sounds / "taken.wav"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(fs::exists(sounds / "a.wav"));
}

// A WAV or AIFF song comes out as a file of its own kind, holding the samples of the
// range, and play as alert sounds under the ".wav" name they are given.
TEST_F(TSLibraryImportFixture, PcmSongsCopyTheSamplesOfTheRangeInTheirOwnFormat) {
    using kit::audio::WavAudio;
    struct Case {
        const char* song;
        const char* sound;
        bool (*write)(const fs::path&, const WavAudio&);
        std::optional<WavAudio> (*read)(const fs::path&, std::string&);
    };
    const Case cases[] = {
        {"ramp.wav", "ramp.wav", &kit::audio::WavFile::write, &kit::audio::WavFile::read},
        {"ramp.aif", "ramp-aiff.wav", &kit::audio::AiffFile::write, &kit::audio::AiffFile::read},
    };
    WavAudio song{8000, 1, {}};
    // Each sample equals its own index, so the first and last values of a copy show which range it
    // holds. The 16000 values fit into 16 bits and make 2 seconds.
    for (int i = 0; i < 16000; ++i) song.samples.push_back(int16_t(i));
    for (const Case& c : cases) {
        ASSERT_TRUE(c.write(kit::MediaLibrary::folder() / c.song, song));
        EXPECT_DOUBLE_EQ(kit::MediaLibrary::durationOf(kit::MediaLibrary::folder() / c.song), 2.0) << c.song;
        const fs::path dest = sounds / c.sound;
        // The length {3, 10} is 3/10 of a second. From second 1 this takes frames 8000 up to
        // 10399, which is 0.3 * 8000 = 2400 of them.
        EXPECT_EQ(import(std::string("ipod-library://item/") + c.song, dest, 1, {3, 10}), 3) << c.song;
        std::string error;
        const auto piece = c.read(dest, error);
        ASSERT_TRUE(piece) << c.song << ": " << error;
        ASSERT_EQ(piece->frames(), 2400u) << c.song;
        EXPECT_EQ(piece->sampleRate, 8000) << c.song;
        EXPECT_EQ(piece->samples.front(), 8000) << c.song;
        EXPECT_EQ(piece->samples.back(), 8000 + 2399) << c.song;
        // The second case is an AIFF file under a ".wav" name, so the reader must go by the
        // content and not by the extension.
        const auto sound = kit::audio::SoundFile::read(dest, error);
        ASSERT_TRUE(sound) << c.song << ": " << error;
        EXPECT_EQ(sound->audio.samples, piece->samples) << c.song;
    }
}

// The destination holds exactly the movie's "mdat" payload: the frames that start
// in the range, untouched, and nothing of the movie's other atoms.
TEST_F(TSLibraryImportFixture, Mp3SongComesOutOfTheMovieAsItsFrames) {
    ASSERT_NO_FATAL_FAILURE(writeBytes(kit::MediaLibrary::folder() / "song.mp3", numberedMp3(100)));
    EXPECT_EQ(import("ipod-library://item/song.mp3", sounds / "song.wav", 1, {3, 10}), 3);
    // The movie made on the way to the sound must be gone once the import has completed.
    EXPECT_FALSE(fs::exists(sounds / "song.mov"));
    EXPECT_TRUE(log.contains("TSLib : extractQuickTimeMovie: Success"));
    std::vector<uint8_t> expected;
    const auto all = numberedMp3(100);
    for (int i = 0; i < 100; ++i) {
        const double at = i * kFrameSeconds;
        // The small margin keeps rounding from moving a frame across a limit. Frame 38 starts at
        // 0.993 s and is out, frames 39 to 49 are in, and frame 50 starts at 1.306 s and is out.
        if (at >= 1.0 - 1e-9 && at < 1.3 - 1e-9)
            expected.insert(expected.end(), all.begin() + std::ptrdiff_t(i * kFrameBytes),
                            all.begin() + std::ptrdiff_t((i + 1) * kFrameBytes));
    }
    // A missing destination would read as empty too, so an empty expectation could match by
    // mistake.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(readBytes(sounds / "song.wav"), expected);
    std::string error;
    EXPECT_TRUE(kit::audio::SoundFile::read(sounds / "song.wav", error)) << error;
}

TEST_F(TSLibraryImportFixture, SongTheExporterCannotCopyCompletesAsFailed) {
    // A file with its type atom and no sound. The import accepts it, so the failure arrives
    // through the completion and not as a refusal.
    writeBytes(kit::MediaLibrary::folder() / "tune.m4a", atom("ftyp", {'M', '4', 'A', ' '}));
    EXPECT_EQ(import("ipod-library://item/tune.m4a", sounds / "tune.wav", 0, {5, 10}), 4);
    EXPECT_FALSE(fs::exists(sounds / "tune.wav"));
}

TEST_F(TSLibraryImportFixture, ExtractionWalksTheAtomsToTheMediaData) {
    const std::vector<uint8_t> frames(250000, 0x5A);  // more than two copy chunks
    const auto head = atom("ftyp", {'q', 't', ' ', ' '}) + atom("free", {});
    struct Case {
        const char* name;
        std::vector<uint8_t> movie;
        // No value means that no output file may appear, while an empty vector means a file of
        // zero bytes, as for the mdat that is nothing but its header.
        std::optional<std::vector<uint8_t>> payload;
    };
    // The broken movies stop the walk in different ways: a size of 4 is less than the 8-byte
    // header, a size of 256 runs past the 9 bytes there are, and a size of 0 before the mdat
    // leaves no next atom to go to.
    const Case cases[] = {
        {"ftyp, free, mdat", head + atom("mdat", frames) + atom("moov", {1}), frames},
        {"8-byte mdat", head + atom("mdat", {}), std::vector<uint8_t>{}},
        {"no mdat", head + atom("moov", {1, 2}), std::nullopt},
        {"64-bit sizes", largeAtom("wide", {1, 2, 3}) + largeAtom("mdat", {7, 8}), std::vector<uint8_t>{7, 8}},
        {"size 4", std::vector<uint8_t>{0, 0, 0, 4, 'f', 'r', 'e', 'e'} + atom("mdat", {9}), std::nullopt},
        {"mdat past the end", std::vector<uint8_t>{0, 0, 1, 0, 'm', 'd', 'a', 't', 1}, std::nullopt},
        {"size 0 before mdat", std::vector<uint8_t>{0, 0, 0, 0, 'f', 'r', 'e', 'e'} + atom("mdat", {9}), std::nullopt},
        {"truncated header", std::vector<uint8_t>{0, 0, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        // A new capture per case, so that a line logged for an earlier movie cannot satisfy this
        // one.
        kit::log::Capture lines;
        writeBytes(sounds / "movie.mov", c.movie);
        // The output of the case before would otherwise pass for the output of this one.
        fs::remove(sounds / "out.wav");
        TSLibraryImport::extractQuicktimeMovie(sounds / "movie.mov", sounds / "out.wav");
        if (c.payload) {
            EXPECT_EQ(readBytes(sounds / "out.wav"), *c.payload) << c.name;
            EXPECT_TRUE(lines.contains("TSLib : extractQuickTimeMovie: Success")) << c.name;
        } else {
            EXPECT_FALSE(fs::exists(sounds / "out.wav")) << c.name;
            EXPECT_TRUE(lines.contains("TSLib : Didn't find mdat chunk")) << c.name;
        }
    }
    kit::log::Capture lines;
    TSLibraryImport::extractQuicktimeMovie(sounds / "absent.mov", sounds / "out.wav");
    EXPECT_TRUE(lines.contains("TSLib : extractQuickTimeMovie: Couldn't open source file <NULL>"));
}

}  // namespace
}  // namespace tovik
