/*
 * Turns a sound's bytes into 16-bit samples by trying the readers in a fixed order: WAV, then
 * AIFF, then MP3. The reasons given by the WAV and MP3 readers are kept, so a final refusal can
 * name both. The MP3 path hands mpg123 the whole input at once and pulls decoded chunks until it
 * runs dry, keeping what was decoded before any damage. Reading a file loads it whole and goes
 * through the same decoding.
 */
#include "kit/audio/SoundFile.h"

#include "kit/audio/AiffFile.h"

#include <mpg123.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

namespace tovik::kit::audio {
namespace {

// Lets unique_ptr free the decoder on every return path of decodeMp3; the stream is closed before
// its handle is deleted.
struct Mpg123Closer {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};

std::optional<SoundFile> decodeMp3(const std::uint8_t* bytes, std::size_t size, std::string& error) {
    static std::once_flag initialised;
    // Runs the library's setup once, even when several threads decode their first MP3 together.
    std::call_once(initialised, [] { mpg123_init(); });
    int status = MPG123_OK;
    std::unique_ptr<mpg123_handle, Mpg123Closer> handle(mpg123_new(nullptr, &status));
    if (!handle) {
        error = "the MP3 decoder could not be made";
        return std::nullopt;
    }
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Every rate and channel count, always as 16-bit samples.
    mpg123_format_none(handle.get());
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    // The accepted list was just emptied, so each rate must be added back. Allowing a single
    // encoding is what lets the chunks be read as int16_t below.
    for (std::size_t i = 0; i < rateCount; ++i)
        mpg123_format(handle.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(handle.get()) != MPG123_OK || mpg123_feed(handle.get(), bytes, size) != MPG123_OK) {
        error = "the bytes could not be given to the MP3 decoder";
        return std::nullopt;
    }
    SoundFile sound;
    std::vector<std::uint8_t> chunk(16384);
    bool formatKnown = false;
    while (true) {
        std::size_t done = 0;
        status = mpg123_read(handle.get(), chunk.data(), chunk.size(), &done);
        // This status announces a format and is no failure: the loop stores the format and reads
        // on.
        if (status == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(handle.get(), &rate, &channels, &encoding);
            // Decoded samples of one format only: a stream that changes it midway stops there.
            if (formatKnown && (double(rate) != sound.audio.sampleRate || channels != sound.audio.channels)) {
                sound.decodeError = "the MP3 stream changes its format";
                break;
            }
            sound.audio.sampleRate = double(rate);
            sound.audio.channels = channels;
            formatKnown = true;
        }
        // done counts bytes: a full chunk of 16384 is 8192 samples, or 4096 stereo frames.
        if (done > 0 && formatKnown) {
            const auto* samples = reinterpret_cast<const int16_t*>(chunk.data());
            sound.audio.samples.insert(sound.audio.samples.end(), samples, samples + done / 2);
        }
        // All the input was fed before the loop, so a request for more means its end.
        if (status == MPG123_NEED_MORE || status == MPG123_DONE) break;
        if (status != MPG123_OK && status != MPG123_NEW_FORMAT) {
            // Goes into decodeError rather than error: the samples gathered so far are still
            // returned as a sound.
            sound.decodeError = mpg123_plain_strerror(status);
            break;
        }
    }
    // Failure is reported only when nothing usable was decoded, whatever ended the loop.
    if (!formatKnown || sound.audio.frames() == 0 || sound.audio.channels < 1) {
        error = "no MP3 audio";
        return std::nullopt;
    }
    // Whole frames only.
    sound.audio.samples.resize(sound.audio.frames() * std::size_t(sound.audio.channels));
    return sound;
}

}  // namespace

std::optional<SoundFile> SoundFile::decode(const std::uint8_t* bytes, std::size_t size, std::string& error) {
    std::string wavError;
    if (auto audio = WavFile::parse(bytes, size, wavError)) {
        if (audio->frames() > 0) return SoundFile{std::move(*audio), {}};
        // A WAV file without frames does not end the search; this text replaces the parser's
        // reason in the final message.
        wavError = "a WAV file without audio";
    }
    // An AIFF file is never read as MP3: mpg123 would find frames in its samples.
    if (AiffFile::looksLike(bytes, size)) {
        std::string aiffError;
        auto audio = AiffFile::parse(bytes, size, aiffError);
        if (audio && audio->frames() > 0) return SoundFile{std::move(*audio), {}};
        // The parser can succeed and still give no frames, in which case aiffError holds no reason
        // to show.
        error = "AIFF: " + (audio ? std::string("a file without audio") : aiffError);
        return std::nullopt;
    }
    std::string mp3Error;
    if (auto sound = decodeMp3(bytes, size, mp3Error)) return sound;
    error = "neither WAV (" + wavError + "), AIFF (not an AIFF file) nor MP3 (" + mp3Error + ")";
    return std::nullopt;
}

std::optional<SoundFile> SoundFile::read(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open " + file.string();
        return std::nullopt;
    }
    // The parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decode(bytes.data(), bytes.size(), error);
}

}  // namespace tovik::kit::audio
