/*
 * Turns the bytes of a WAV file into samples and back. parse() walks the chunks from the front,
 * takes the rate and channel count from the format chunk and returns at the first data chunk, so
 * the format has to come before it. read() loads a file for parse(), and write() passes the bytes
 * from encode() to an atomic file write. Numbers are handled byte by byte, low byte first, so the
 * machine's own byte order does not matter.
 */
#include "kit/audio/WavFile.h"

#include "kit/audio/SoundFileBytes.h"
#include "kit/storage/AtomicFile.h"

#include <cstring>

namespace tovik::kit::audio {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Each byte is widened before its shift; as an int, a top byte of 0x80 or more would be shifted
// into the sign bit.
std::uint32_t read32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t read16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}
void put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void putTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

std::optional<WavAudio> WavFile::parse(const std::uint8_t* bytes, std::size_t size, std::string& error) {
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return std::nullopt;
    }
    bool haveFormat = false;
    WavAudio audio;
    std::size_t offset = 12;
    // offset never exceeds size when this test runs, so the unsigned subtraction cannot wrap.
    while (size - offset >= 8) {
        const std::uint8_t* chunk = bytes + offset;
        const std::size_t chunkSize = read32(chunk + 4);
        const std::size_t available = size - offset - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16 || chunkSize > available) {
                error = "format chunk is truncated";
                return std::nullopt;
            }
            // These offsets include the 8-byte chunk header, so the 16 bytes required above end
            // with the bit depth at 22 and 23.
            const std::uint16_t tag = read16(chunk + 8);
            const std::uint16_t channels = read16(chunk + 10);
            const std::uint32_t rate = read32(chunk + 12);
            const std::uint16_t bits = read16(chunk + 22);
            if (tag != kFormatPcm && tag != kFormatExtensible) {
                error = "not linear PCM";
                return std::nullopt;
            }
            if (bits != 16) {
                error = "not 16-bit samples";
                return std::nullopt;
            }
            if (channels < 1 || channels > 8 || rate < 1 || rate > 384000) {
                error = "channel count or sample rate out of range";
                return std::nullopt;
            }
            audio.channels = channels;
            audio.sampleRate = rate;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                error = "data chunk before the format chunk";
                return std::nullopt;
            }
            // Writers that stream leave the size unknown (0 or all ones): take what is there.
            const std::size_t dataSize = chunkSize > available || chunkSize == 0 ? available : chunkSize;
            const std::size_t frameBytes = 2u * static_cast<std::size_t>(audio.channels);
            // An incomplete last frame is dropped: 10 bytes of stereo, at 4 to a frame, leave 8
            // bytes or 4 samples. The range check on the channel count keeps frameBytes above
            // zero.
            const std::size_t usable = dataSize - dataSize % frameBytes;
            audio.samples.resize(usable / 2);
            for (std::size_t i = 0; i < audio.samples.size(); ++i)
                audio.samples[i] = static_cast<int16_t>(read16(chunk + 8 + 2 * i));
            return audio;
        }
        if (chunkSize > available) break;
        // Chunks are padded to an even length: a body of 5 bytes moves offset by 8 + 5 + 1 = 14.
        // When the pad byte is missing at the end of the data, offset lands one past size, and the
        // check below stops the walk.
        offset += 8 + chunkSize + (chunkSize & 1);
        if (offset > size) break;
    }
    error = haveFormat ? "no data chunk" : "no format chunk";
    return std::nullopt;
}

std::optional<WavAudio> WavFile::read(const std::filesystem::path& file, std::string& error) {
    const auto bytes = readSoundFileBytes(file, error);
    if (!bytes) return std::nullopt;
    return parse(bytes->data(), bytes->size(), error);
}

std::vector<std::uint8_t> WavFile::encode(const WavAudio& audio) {
    const auto dataBytes = static_cast<std::uint32_t>(audio.samples.size() * 2);
    const auto channels = static_cast<std::uint16_t>(audio.channels);
    const auto rate = static_cast<std::uint32_t>(audio.sampleRate);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the format chunk
    // and 8 for the data header make 36.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, kFormatPcm);
    put16(out, channels);
    put32(out, rate);
    // Bytes per second, then bytes per frame: 48000 Hz stereo gives 48000 * 2 * 2 = 192000, and 4.
    put32(out, rate * channels * 2u);
    put16(out, static_cast<std::uint16_t>(channels * 2u));
    put16(out, 16);
    putTag(out, "data");
    put32(out, dataBytes);
    for (const int16_t sample : audio.samples) put16(out, static_cast<std::uint16_t>(sample));
    return out;
}

bool WavFile::write(const std::filesystem::path& file, const WavAudio& audio) {
    return storage::writeFileAtomically(file, encode(audio), 0644);
}

}  // namespace tovik::kit::audio
