// The AIFF reader and writer: what is written reads back, files of other writers
// (AIFF-C, chunks in another order, padding) read, and malformed files are refused
// with their reason without a byte read past the file.
#include "kit/audio/AiffFile.h"
#include "kit/audio/SoundFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik::kit::audio {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The 80-bit sample rates as other writers store them.
const Bytes kRate8000 = {0x40, 0x0B, 0xFA, 0, 0, 0, 0, 0, 0, 0};
// The exponent 0x400E less the bias 16383 is 15, so the top 16 bits of the mantissa read as a
// whole number: 0xAC44 is 44100.
const Bytes kRate44100 = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};

Bytes be32(std::uint32_t v) {
    return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}
Bytes be16(std::uint16_t v) { return {std::uint8_t(v >> 8), std::uint8_t(v)}; }
// Takes the left side by value, so a chain of + appends to one growing temporary and leaves the
// named constants unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Copies exactly four characters without a terminator, so the text must have at least four.
Bytes tag(const char* four) { return Bytes(four, four + 4); }

// A chunk with its header, padded to an even length; the size may lie.
Bytes chunk(const char* id, const Bytes& body, std::optional<std::uint32_t> size = std::nullopt) {
    // The size counts the body without its padding: "abc" gives size 3 but 12 bytes in all, 8 of
    // header, 3 of body and 1 of padding.
    Bytes out = tag(id) + be32(size.value_or(std::uint32_t(body.size()))) + body;
    if (body.size() % 2) out.push_back(0);
    return out;
}
// The body is 18 bytes: 2 for channels, 4 for frames, 2 for bits and 10 for the rate. The cast
// lets a test pass -1, stored as 0xFFFF.
Bytes comm(int channels, std::uint32_t frames, int bits = 16, const Bytes& rate = kRate8000) {
    return chunk("COMM", be16(std::uint16_t(channels)) + be32(frames) + be16(std::uint16_t(bits)) + rate);
}
// The two leading words are the data offset and the block size. The filler is 0xEE so that a
// reader ignoring the offset gets wrong samples, not silence.
Bytes ssnd(const Bytes& samples, std::uint32_t offset = 0) {
    return chunk("SSND", be32(offset) + be32(0) + Bytes(offset, 0xEE) + samples);
}
// The FORM size includes the four type bytes but not its own 8-byte header. One mono COMM (26
// bytes) and kTwoFrames in SSND (20) give a size of 50 and a file of 58 bytes.
Bytes form(const Bytes& chunks, const char* type = "AIFF") {
    return tag("FORM") + be32(std::uint32_t(4 + chunks.size())) + tag(type) + chunks;
}
// Two mono frames, 0x0102 and -2, big-endian.
const Bytes kTwoFrames = {0x01, 0x02, 0xFF, 0xFE};

// Parses a copy on the heap of exactly the file's length, so that AddressSanitizer
// sees any read past it.
std::optional<WavAudio> parseExact(const Bytes& bytes, std::string& error) {
    auto copy = std::make_unique<std::uint8_t[]>(bytes.size());
    // An empty vector may have a null data(), which memcpy must not be given even for zero bytes.
    if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
    return AiffFile::parse(copy.get(), bytes.size(), error);
}

TEST(AiffFileTest, WrittenAudioReadsBackWithItsSamplesAndRate) {
    struct Case {
        double rate;
        int channels;
        std::size_t frames;
    };
    // The fractional rate must come back exactly, which works because the 64-bit mantissa of the
    // stored form holds all 53 bits of a double. The last case has no frames and must still read
    // back as valid, empty audio.
    const Case cases[] = {{8000, 1, 1600}, {44100, 2, 4410}, {22254.545454545454, 1, 3}, {48000, 8, 10}, {16000, 1, 0}};
    // TOVIK_HOME must be set, since a path cannot be built from a null pointer. All cases share
    // this one file, so a write must fully replace a longer earlier one: 6 bytes of samples follow
    // 17640.
    const auto file = std::filesystem::path(std::getenv("TOVIK_HOME")) / "written.aif";
    for (const Case& c : cases) {
        WavAudio audio{c.rate, c.channels, {}};
        // The samples spread over the whole 16-bit range and do not repeat here, because 7919 is
        // odd and the longest case has 8820 of them. The subtraction wraps in unsigned arithmetic
        // and the cast keeps the low 16 bits: i = 0 gives -32768, i = 1 gives -24849.
        for (std::size_t i = 0; i < c.frames * std::size_t(c.channels); ++i)
            audio.samples.push_back(int16_t(i * 7919 % 65536 - 32768));
        ASSERT_TRUE(AiffFile::write(file, audio));
        std::string error;
        const auto back = AiffFile::read(file, error);
        ASSERT_TRUE(back) << c.rate << ": " << error;
        EXPECT_EQ(back->sampleRate, c.rate);
        EXPECT_EQ(back->channels, c.channels) << c.rate;
        EXPECT_EQ(back->samples, audio.samples) << c.rate;
    }
}

// Other programs read what is written: the layout and the rate as the format has them.
TEST(AiffFileTest, WritesTheStandardLayout) {
    // Compared byte for byte, so this also fixes the chunk order, COMM before SSND, and the zero
    // offset and block size.
    const WavAudio audio{44100, 1, {0x0102, -2}};
    EXPECT_EQ(AiffFile::encode(audio),
              form(comm(1, 2, 16, kRate44100) + ssnd(kTwoFrames)));
}

TEST(AiffFileTest, ReadsTheFilesOfOtherWriters) {
    // The samples of kTwoFrames with the bytes of each swapped, so both orders must decode to
    // 0x0102 and -2.
    const Bytes sowt = {0x02, 0x01, 0xFE, 0xFF};
    struct Case {
        const char* name;
        Bytes file;
    };
    // The compression type is followed by an empty name, a single zero length byte. That makes the
    // body 23 bytes, so these chunks are padded too, and a reader that skips no padding would look
    // for SSND one byte early.
    const Bytes aifcComm = chunk("COMM", be16(1) + be32(2) + be16(16) + kRate8000 + tag("NONE") + Bytes{0});
    const Bytes sowtComm = chunk("COMM", be16(1) + be32(2) + be16(16) + kRate8000 + tag("sowt") + Bytes{0});
    // Every file here holds the same two frames. The frame count in COMM decides how much is read,
    // so the extra 9, 9 is left out. A trailing ANNO that claims 100 bytes and has none does no
    // harm, inside the FORM or after it, while a COMM or SSND that runs past the end is refused in
    // the next test.
    const Case cases[] = {
        {"sound data first", form(ssnd(kTwoFrames) + comm(1, 2))},
        {"data offset", form(comm(1, 2) + ssnd(kTwoFrames, 6))},
        {"odd chunk padded", form(chunk("NAME", {'a', 'b', 'c'}) + comm(1, 2) + ssnd(kTwoFrames))},
        {"AIFF-C uncompressed", form(chunk("FVER", be32(0xA2805140)) + aifcComm + ssnd(kTwoFrames), "AIFC")},
        {"AIFF-C little-endian", form(sowtComm + ssnd(sowt), "AIFC")},
        {"more data than frames", form(comm(1, 2) + ssnd(kTwoFrames + Bytes{9, 9}))},
        {"damaged trailing chunk", form(comm(1, 2) + ssnd(kTwoFrames) + chunk("ANNO", {}, 100))},
        {"FORM size short of a trailing chunk", form(comm(1, 2) + ssnd(kTwoFrames)) + chunk("ANNO", {}, 100)},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto audio = parseExact(c.file, error);
        ASSERT_TRUE(audio) << c.name << ": " << error;
        EXPECT_EQ(audio->sampleRate, 8000) << c.name;
        EXPECT_EQ(audio->samples, (std::vector<int16_t>{0x0102, -2})) << c.name;
    }
}

TEST(AiffFileTest, MalformedFilesAreRefusedWithTheirReason) {
    // An exponent with all bits set stands for infinity; the next value is kRate8000 with its sign
    // bit set.
    const Bytes infinite = {0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0};
    const Bytes negative = {0xC0, 0x0B, 0xFA, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        const char* name;
        Bytes file;
        const char* error;
    };
    // Apart from the defect under test the files are kept plausible, so the expected reason is the
    // one that shows: four 8-bit frames do fit the 4 bytes of kTwoFrames. An 18-byte COMM is
    // enough for AIFF but truncated for AIFC, which needs the compression type. The largest frame
    // count would take 68719476720 bytes, more than 32 bits can hold, and has to be refused by
    // comparison with the chunk.
    const Case cases[] = {
        {"empty", {}, "not an AIFF file"},
        {"a WAV file", tag("RIFF") + be32(4) + tag("WAVE"), "not an AIFF file"},
        {"another form", form(comm(1, 2) + ssnd(kTwoFrames), "AIFX"), "not an AIFF file"},
        {"no COMM", form(ssnd(kTwoFrames)), "no COMM chunk"},
        {"short COMM", form(chunk("COMM", be16(1) + be32(2)) + ssnd(kTwoFrames)), "COMM chunk is truncated"},
        {"COMM past the end", form(chunk("COMM", be16(1), 18)), "COMM chunk runs past the end of the file"},
        {"two COMM", form(comm(1, 2) + comm(1, 2) + ssnd(kTwoFrames)), "two COMM chunks"},
        {"8-bit", form(comm(1, 4, 8) + ssnd(kTwoFrames)), "not 16-bit samples"},
        {"24-bit", form(comm(1, 1, 24) + ssnd(kTwoFrames)), "not 16-bit samples"},
        {"no channel", form(comm(0, 2) + ssnd(kTwoFrames)), "channel count or sample rate out of range"},
        {"negative channels", form(comm(-1, 2) + ssnd(kTwoFrames)), "channel count or sample rate out of range"},
        {"rate 0", form(comm(1, 2, 16, Bytes(10, 0)) + ssnd(kTwoFrames)), "channel count or sample rate out of range"},
        {"infinite rate", form(comm(1, 2, 16, infinite) + ssnd(kTwoFrames)), "channel count or sample rate out of range"},
        {"negative rate", form(comm(1, 2, 16, negative) + ssnd(kTwoFrames)), "channel count or sample rate out of range"},
        {"compressed AIFF-C",
         form(chunk("COMM", be16(1) + be32(2) + be16(16) + kRate8000 + tag("ima4") + Bytes{0}) + ssnd(kTwoFrames), "AIFC"),
         "compressed AIFF-C audio"},
        {"AIFF-C COMM without its compression", form(comm(1, 2) + ssnd(kTwoFrames), "AIFC"), "COMM chunk is truncated"},
        {"frames but no SSND", form(comm(1, 2)), "no SSND chunk"},
        {"fewer samples than frames", form(comm(1, 3) + ssnd(kTwoFrames)), "SSND chunk holds fewer frames than COMM counts"},
        {"the largest frame count", form(comm(8, 0xFFFFFFFF) + ssnd(kTwoFrames)),
         "SSND chunk holds fewer frames than COMM counts"},
        {"short SSND", form(comm(1, 2) + chunk("SSND", be32(0))), "SSND chunk is truncated"},
        {"offset past SSND", form(comm(1, 2) + chunk("SSND", be32(5) + be32(0) + kTwoFrames)),
         "SSND data offset is past its chunk"},
        {"SSND past the end", form(comm(1, 2) + chunk("SSND", be32(0) + be32(0) + kTwoFrames, 400)),
         "SSND chunk runs past the end of the file"},
        {"two SSND", form(comm(1, 2) + ssnd(kTwoFrames) + ssnd(kTwoFrames)), "two SSND chunks"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseExact(c.file, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

// A file cut off anywhere (a copy that stopped) is refused, never read past its end.
TEST(AiffFileTest, EveryCutOfAFileIsRefused) {
    const Bytes file = form(comm(1, 2) + ssnd(kTwoFrames));
    // Stops one short of the full size, because the whole file is valid. Only the presence of a
    // reason is checked, since it changes with the cut: 0 bytes are no AIFF file, while 57 bytes
    // leave SSND one byte short.
    for (std::size_t size = 0; size < file.size(); ++size) {
        std::string error;
        EXPECT_FALSE(parseExact(Bytes(file.begin(), file.begin() + std::ptrdiff_t(size)), error)) << size;
        EXPECT_FALSE(error.empty()) << size;
    }
}

// The sound an imported AIFF becomes: its audio, or the AIFF reason (never an MP3
// reading of its samples).
TEST(AiffFileTest, SoundsReadAiffByItsBytes) {
    std::string error;
    const Bytes file = AiffFile::encode({8000, 1, {0x0102, -2}});
    const auto sound = SoundFile::decode(file.data(), file.size(), error);
    ASSERT_TRUE(sound) << error;
    EXPECT_EQ(sound->audio.samples, (std::vector<int16_t>{0x0102, -2}));

    // MP3 frame headers in the samples of a damaged file.
    Bytes frames;
    // Each round adds 417 bytes, a header and 413 zeros, so the headers recur at a steady distance
    // as in a real MP3 stream.
    for (int i = 0; i < 40; ++i) frames = frames + Bytes{0xFF, 0xFB, 0x90, 0xC0} + Bytes(413, 0);
    // The 16680 bytes make 8340 mono frames, far fewer than the million COMM counts, so the AIFF
    // reader must fail and its reason must stand.
    const Bytes damaged = form(comm(1, 1'000'000) + ssnd(frames));
    EXPECT_FALSE(SoundFile::decode(damaged.data(), damaged.size(), error));
    EXPECT_EQ(error, "AIFF: SSND chunk holds fewer frames than COMM counts");
    // With zero frames a missing SSND is no error to the parser; the refusal comes from SoundFile,
    // which wants some audio.
    const Bytes silent = form(comm(1, 0));
    EXPECT_FALSE(SoundFile::decode(silent.data(), silent.size(), error));
    EXPECT_EQ(error, "AIFF: a file without audio");
}

}  // namespace
}  // namespace tovik::kit::audio
