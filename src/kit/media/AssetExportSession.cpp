/*
 * One queued block does the whole export: exportAsynchronously() posts run(), which checks the
 * settings, asks the asset for its format and picks one of two ways to copy. WAV and AIFF samples
 * are cut by framesOfRange() and encoded again in the same format, while MP3 frames are gathered
 * by Mp3Frames and wrapped by movieOfFrames(). Status and progress are atomics and the error text
 * sits behind the mutex, but the output settings are plain members that run() reads on the queue,
 * so they must stay unchanged until the completion runs.
 */
#include "kit/media/AssetExportSession.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <optional>

#include "kit/audio/AiffFile.h"
#include "kit/audio/WavFile.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/media/Mp3Frames.h"

namespace tovik::kit {

namespace {

// The size goes out big-endian and counts these 8 header bytes as well as the payload: 20 becomes
// 00 00 00 14.
void appendAtomHeader(std::vector<uint8_t>& out, uint32_t size, const char* type) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(size >> shift));
    out.insert(out.end(), type, type + 4);
}

// "ftyp" (QuickTime brand), an empty "free" and the frames as "mdat".
std::vector<uint8_t> movieOfFrames(const std::vector<uint8_t>& frames) {
    std::vector<uint8_t> movie;
    appendAtomHeader(movie, 20, "ftyp");
    // These 12 bytes and the 8-byte header make up the 20 declared above; changing one means
    // changing the other.
    const std::array<uint8_t, 12> brand = {'q', 't', ' ', ' ', 0x20, 0x05, 0x03, 0x00, 'q', 't', ' ', ' '};
    movie.insert(movie.end(), brand.begin(), brand.end());
    appendAtomHeader(movie, 8, "free");
    appendAtomHeader(movie, uint32_t(frames.size() + 8), "mdat");
    movie.insert(movie.end(), frames.begin(), frames.end());
    return movie;
}

// The sample frames within the range, as they stand; nothing when none are.
std::optional<audio::WavAudio> framesOfRange(const audio::WavAudio& audio, const MediaTimeRange& range) {
    const auto channels = std::size_t(std::max(audio.channels, 1));
    // Turns seconds into a frame index, rounded down and held between 0 and the audio's length, so
    // a range that runs past the end is shortened, not refused.
    const auto frameAt = [&](double seconds) {
        return std::min(audio.frames(), std::size_t(std::max(0.0, seconds * audio.sampleRate)));
    };
    // At 8000 Hz, a range from 0.5 s lasting 0.25 s gives frames 4000 up to but excluding 6000;
    // with two interleaved channels that is samples 8000 to 12000.
    const std::size_t first = frameAt(range.start.seconds());
    const std::size_t end = frameAt(range.start.seconds() + range.duration.seconds());
    if (first >= end) return std::nullopt;
    return audio::WavAudio{audio.sampleRate, audio.channels,
                           {audio.samples.begin() + std::ptrdiff_t(first * channels),
                            audio.samples.begin() + std::ptrdiff_t(end * channels)}};
}

bool writeFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Flushing brings out the errors of buffered writes while they can still be returned; a file
    // that did not open gives false here too.
    return bool(out.flush());
}

}  // namespace

std::shared_ptr<AssetExportSession> AssetExportSession::make(std::shared_ptr<AudioAsset> asset,
                                                             const std::string& preset) {
    if (asset == nullptr || preset != kPresetPassthrough) return nullptr;
    // std::make_shared cannot reach the private constructor, and shared_from_this() needs the
    // session to be owned by a shared_ptr from the start.
    return std::shared_ptr<AssetExportSession>(new AssetExportSession(std::move(asset)));
}

AssetExportSession::AssetExportSession(std::shared_ptr<AudioAsset> asset)
    : asset_(std::move(asset)), queue_(DispatchQueue::makeSerial("kit.media.export")) {}

std::string AssetExportSession::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void AssetExportSession::exportAsynchronously(std::function<void()> completion) {
    // Stored before the block is queued; stored after, it could overwrite the Exporting or
    // Completed that run() sets on the other thread.
    status_ = ExportStatus::Waiting;
    // The block holds the session, so it lives until its completion has run.
    queue_->async([self = shared_from_this(), completion = std::move(completion)] {
        self->run();
        if (completion) completion();
    });
}

// Stores the reason before the status, so a thread that sees Failed already finds the text in
// error().
void AssetExportSession::fail(const std::string& reason) {
    {
        std::lock_guard lock(mutex_);
        error_ = reason;
    }
    status_ = ExportStatus::Failed;
}

void AssetExportSession::run() {
    status_ = ExportStatus::Exporting;
    if (outputURL.empty()) return fail("no output URL");
    // A zero length must stop here, because Mp3Frames::read() takes it to mean everything up to
    // the end of the file.
    if (timeRange.start.value < 0 || timeRange.duration.value <= 0) return fail("empty time range");
    const AudioAssetFormat format = asset_->format();
    // An unreadable file has the format Unknown, so this test comes before the pairs below to give
    // the more exact reason.
    if (asset_->hasProtectedContent()) return fail("protected content");
    const bool wave = format == AudioAssetFormat::Wave && outputFileType == ExportFileType::Wave;
    const bool aiff = format == AudioAssetFormat::Aiff && outputFileType == ExportFileType::Aiff;
    if (wave || aiff) {
        std::string error;
        const auto audio = wave ? audio::WavFile::read(asset_->path(), error)
                                : audio::AiffFile::read(asset_->path(), error);
        if (!audio) return fail(error);
        const auto piece = framesOfRange(*audio, timeRange);
        if (!piece) return fail("time range outside the asset");
        if (!writeFile(outputURL, wave ? audio::WavFile::encode(*piece) : audio::AiffFile::encode(*piece)))
            return fail("cannot write the output");
    } else if (format == AudioAssetFormat::Mp3 && outputFileType == ExportFileType::QuickTimeMovie) {
        const Mp3Frames frames = Mp3Frames::read(asset_->path(), timeRange.start, timeRange.duration);
        if (frames.frames == 0) return fail("no MP3 frames in the time range");
        if (!writeFile(outputURL, movieOfFrames(frames.bytes))) return fail("cannot write the output");
    } else {
        return fail("this source cannot be written as that file type without decoding");
    }
    // Set before the status, so that whoever reads Completed also reads a progress of 1.
    progress_ = 1;
    status_ = ExportStatus::Completed;
}

}  // namespace tovik::kit
