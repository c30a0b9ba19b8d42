/*
 * Converts between AIFF bytes and 16-bit samples in memory. Parsing walks the chunks once, takes
 * the format from COMM and the place of the samples from SSND in whichever order they come, and
 * copies samples only when both agree. Encoding writes a fixed 54-byte head followed by the
 * samples. The small read helpers check no bounds, so their callers must compare sizes first.
 */
#include "kit/audio/AiffFile.h"

#include "kit/audio/SoundFileBytes.h"
#include "kit/storage/AtomicFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tovik::kit::audio {
namespace {

// The 18 bytes are channels (2), frames (4), bits (2) and rate (10); AIFF-C adds a 4-byte
// compression type. The SSND head is a data offset and a block size of 4 bytes each.
constexpr std::size_t kCommBytes = 18;
constexpr std::size_t kCommCompressedBytes = 22;
constexpr std::size_t kSsndHeadBytes = 8;

std::uint32_t read32(const std::uint8_t* p) {
    // The casts come before the shifts because a plain byte is promoted to signed int, where 0x80
    // or more shifted by 24 does not fit.
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}
std::uint16_t read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}
void put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}
void putTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// The 80-bit extended float the sample rate is stored in: sign and 15-bit exponent,
// then a 64-bit mantissa with its integer bit explicit. Negative, infinite and
// not-a-number rates come out as 0, which the caller refuses.
double readExtended(const std::uint8_t* p) {
    const std::uint16_t signAndExponent = read16(p);
    const std::uint64_t mantissa = static_cast<std::uint64_t>(read32(p + 2)) << 32 | read32(p + 6);
    const int exponent = signAndExponent & 0x7FFF;
    if ((signAndExponent & 0x8000) != 0 || exponent == 0x7FFF || mantissa == 0) return 0;
    // The exponent is biased by 16383 and the mantissa has 63 bits below its integer bit. For
    // 44100 the stored exponent is 16398 and the mantissa 44100 * 2^48; 16398 - 16383 - 63 is -48,
    // which gives 44100 back.
    return std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
}
void putExtended(std::vector<std::uint8_t>& out, double value) {
    // Written as a negation so that not-a-number lands here too. The ten zero bytes read back as
    // rate 0.
    if (!(value > 0) || !std::isfinite(value)) {
        out.insert(out.end(), 10, 0);
        return;
    }
    int exponent = 0;
    const double fraction = std::frexp(value, &exponent);  // value = fraction * 2^exponent, fraction in [0.5, 1)
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    // The format wants a mantissa in [1, 2) where frexp gives [0.5, 1), hence the exponent less
    // one. 44100 is about 0.673 * 2^16, stored as 16 - 1 + 16383 = 16398, and the scaled fraction
    // has its top bit set as the explicit integer bit.
    put16(out, static_cast<std::uint16_t>(exponent - 1 + 16383));
    put32(out, static_cast<std::uint32_t>(mantissa >> 32));
    put32(out, static_cast<std::uint32_t>(mantissa));
}

struct Comm {
    int channels = 0;
    std::uint32_t frames = 0;
    int bits = 0;
    double rate = 0;
    bool littleEndian = false;
};

std::optional<Comm> parseComm(const std::uint8_t* body, std::size_t size, bool compressed, std::string& error) {
    // Checked before any field is read. A longer chunk is accepted and its extra bytes are
    // ignored.
    if (size < (compressed ? kCommCompressedBytes : kCommBytes)) {
        error = "COMM chunk is truncated";
        return std::nullopt;
    }
    Comm comm;
    // The field is signed: 0xFFFF becomes -1 and fails the range check below.
    comm.channels = static_cast<std::int16_t>(read16(body));
    comm.frames = read32(body + 2);
    comm.bits = static_cast<std::int16_t>(read16(body + 6));
    comm.rate = readExtended(body + 8);
    if (compressed) {
        if (std::memcmp(body + 18, "sowt", 4) == 0) {
            comm.littleEndian = true;
        } else if (std::memcmp(body + 18, "NONE", 4) != 0) {
            error = "compressed AIFF-C audio";
            return std::nullopt;
        }
    }
    if (comm.bits != 16) {
        error = "not 16-bit samples";
        return std::nullopt;
    }
    // The rate test is negated so that a value that compares false either way is refused. A rate
    // too large for a double has become infinite and fails here as well.
    if (comm.channels < 1 || comm.channels > 8 || !(comm.rate >= 1 && comm.rate <= 384000)) {
        error = "channel count or sample rate out of range";
        return std::nullopt;
    }
    return comm;
}

}  // namespace

bool AiffFile::looksLike(const std::uint8_t* bytes, std::size_t size) {
    return size >= 12 && std::memcmp(bytes, "FORM", 4) == 0 &&
           (std::memcmp(bytes + 8, "AIFF", 4) == 0 || std::memcmp(bytes + 8, "AIFC", 4) == 0);
}

std::optional<WavAudio> AiffFile::parse(const std::uint8_t* bytes, std::size_t size, std::string& error) {
    if (!looksLike(bytes, size)) {
        error = "not an AIFF file";
        return std::nullopt;
    }
    const bool compressed = std::memcmp(bytes + 8, "AIFC", 4) == 0;
    // A FORM size short of the file ends the chunks there; one past it is truncation,
    // which the chunk sizes below find.
    const std::size_t end = std::min<std::size_t>(size, std::size_t(8) + read32(bytes + 4));
    // An empty comm and a null sound also mean "not seen yet", which is how a second chunk of
    // either kind is noticed.
    std::optional<Comm> comm;
    const std::uint8_t* sound = nullptr;
    std::size_t soundBytes = 0;
    std::size_t offset = 12;
    // Adding to offset, not subtracting from end, avoids wrapping when fewer than 8 bytes are
    // left. Once this holds, the subtraction for available cannot wrap either.
    while (end >= offset + 8) {
        const std::uint8_t* chunk = bytes + offset;
        const std::size_t chunkSize = read32(chunk + 4);
        const std::size_t available = end - offset - 8;
        const bool isComm = std::memcmp(chunk, "COMM", 4) == 0;
        const bool isSsnd = std::memcmp(chunk, "SSND", 4) == 0;
        if (chunkSize > available) {
            if (isComm || isSsnd) {
                error = std::string(isComm ? "COMM" : "SSND") + " chunk runs past the end of the file";
                return std::nullopt;
            }
            break;  // a damaged trailing chunk of no use here
        }
        if (isComm) {
            if (comm) {
                error = "two COMM chunks";
                return std::nullopt;
            }
            comm = parseComm(chunk + 8, chunkSize, compressed, error);
            if (!comm) return std::nullopt;
        } else if (isSsnd) {
            if (sound) {
                error = "two SSND chunks";
                return std::nullopt;
            }
            if (chunkSize < kSsndHeadBytes) {
                error = "SSND chunk is truncated";
                return std::nullopt;
            }
            const std::size_t dataOffset = read32(chunk + 8);
            // chunkSize is at least 8 here, so the subtraction cannot wrap. In a chunk of 108
            // bytes with data offset 4, the samples start 20 bytes after the chunk's start and 96
            // bytes of them remain.
            if (dataOffset > chunkSize - kSsndHeadBytes) {
                error = "SSND data offset is past its chunk";
                return std::nullopt;
            }
            sound = chunk + 8 + kSsndHeadBytes + dataOffset;
            soundBytes = chunkSize - kSsndHeadBytes - dataOffset;
        }
        // Chunks start at even offsets: a size of 19 moves on by 8 + 19 + 1 = 28 bytes. The pad
        // byte may be absent at the end of the file; offset then passes end by one and the loop
        // stops.
        offset += 8 + chunkSize + (chunkSize & 1);
    }
    if (!comm) {
        error = "no COMM chunk";
        return std::nullopt;
    }
    WavAudio audio;
    audio.sampleRate = comm->rate;
    audio.channels = comm->channels;
    // A file without frames may leave the sound data out.
    if (comm->frames == 0) return audio;
    if (!sound) {
        error = "no SSND chunk";
        return std::nullopt;
    }
    // Computed in 64 bits, since a 32-bit frame count times up to 8 channels times 2 bytes can
    // pass 32 bits. Comparing it with the bytes present before resizing keeps a false frame count
    // from causing a huge allocation. Surplus sound bytes are ignored.
    const std::uint64_t wanted = std::uint64_t(comm->frames) * std::uint64_t(comm->channels) * 2u;
    if (wanted > soundBytes) {
        error = "SSND chunk holds fewer frames than COMM counts";
        return std::nullopt;
    }
    audio.samples.resize(static_cast<std::size_t>(wanted / 2));
    for (std::size_t i = 0; i < audio.samples.size(); ++i) {
        const std::uint8_t* p = sound + 2 * i;
        // Joining the bytes by hand makes the result independent of the host's byte order. The
        // bytes FF FE give -2 as big-endian and -257 as little-endian.
        audio.samples[i] = static_cast<int16_t>(comm->littleEndian ? p[0] | p[1] << 8 : p[0] << 8 | p[1]);
    }
    return audio;
}

std::optional<WavAudio> AiffFile::read(const std::filesystem::path& file, std::string& error) {
    const auto bytes = readSoundFileBytes(file, error);
    if (!bytes) return std::nullopt;
    return parse(bytes->data(), bytes->size(), error);
}

std::vector<std::uint8_t> AiffFile::encode(const WavAudio& audio) {
    // Whole frames only, as COMM counts them.
    const std::size_t samples = audio.frames() * static_cast<std::size_t>(std::max(audio.channels, 1));
    const auto dataBytes = static_cast<std::uint32_t>(samples * 2);
    std::vector<std::uint8_t> out;
    out.reserve(54 + dataBytes);
    putTag(out, "FORM");
    // The FORM size leaves out its own tag and size field, 8 bytes. For 100 stereo frames there
    // are 400 data bytes, so it is 446 and the file has 454 bytes. Two-byte samples keep SSND
    // even, so no pad byte is needed.
    put32(out, 4 + (8 + kCommBytes) + (8 + kSsndHeadBytes) + dataBytes);
    putTag(out, "AIFF");
    putTag(out, "COMM");
    put32(out, kCommBytes);
    put16(out, static_cast<std::uint16_t>(audio.channels));
    put32(out, static_cast<std::uint32_t>(audio.frames()));
    put16(out, 16);
    putExtended(out, audio.sampleRate);
    putTag(out, "SSND");
    put32(out, kSsndHeadBytes + dataBytes);
    put32(out, 0);  // data offset
    put32(out, 0);  // block size
    for (std::size_t i = 0; i < samples; ++i)
        put16(out, static_cast<std::uint16_t>(audio.samples[i]));
    return out;
}

bool AiffFile::write(const std::filesystem::path& file, const WavAudio& audio) {
    return storage::writeFileAtomically(file, encode(audio), 0644);
}

}  // namespace tovik::kit::audio
