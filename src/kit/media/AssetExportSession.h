#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "kit/media/AudioAsset.h"
#include "kit/media/MediaTime.h"

namespace tovik::kit {

class DispatchQueue;

enum class ExportStatus { Unknown = 0, Waiting = 1, Exporting = 2, Completed = 3, Failed = 4, Cancelled = 5 };
enum class ExportFileType { Mpeg4Audio, Wave, Aiff, QuickTimeMovie };

// Copies a time range of an audio asset into a file without decoding it: WAV
// samples into a WAV file, AIFF samples into an AIFF file (M4A is not read: there
// is no AAC codec here), MP3 frames into the "mdat" atom of a minimal QuickTime
// movie ("ftyp", an 8-byte "free", "mdat"). Other pairs of source and file type
// fail. The export runs on the session's own serial queue, which also calls the
// completion; set the output before exporting. status, error and progress may be
// read from any thread.
class AssetExportSession : public std::enable_shared_from_this<AssetExportSession> {
public:
    static constexpr const char* kPresetPassthrough = "AVAssetExportPresetPassthrough";

    // nullptr without an asset or for another preset.
    static std::shared_ptr<AssetExportSession> make(std::shared_ptr<AudioAsset> asset, const std::string& preset);

    std::filesystem::path outputURL;
    ExportFileType outputFileType = ExportFileType::Wave;
    MediaTimeRange timeRange;

    void exportAsynchronously(std::function<void()> completion);
    ExportStatus status() const { return status_; }
    std::string error() const;
    float progress() const { return progress_; }

private:
    explicit AssetExportSession(std::shared_ptr<AudioAsset> asset);
    void run();
    void fail(const std::string& reason);

    const std::shared_ptr<AudioAsset> asset_;
    const std::shared_ptr<DispatchQueue> queue_;
    std::atomic<ExportStatus> status_{ExportStatus::Unknown};
    std::atomic<float> progress_{0};
    mutable std::mutex mutex_;
    std::string error_;
};

}  // namespace tovik::kit
