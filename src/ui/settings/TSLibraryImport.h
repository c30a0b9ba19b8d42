#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "kit/media/MediaTime.h"

namespace tovik {

namespace kit {
class AssetExportSession;
}

// Copies a time range of a music-library song into a file without decoding it:
// WAV, AIFF and M4A songs as the exporter writes them; an MP3 song through a
// QuickTime movie beside the destination, whose "mdat" payload (the MP3 frames) is
// copied to the destination. One import per object. The import call runs on the
// main thread; the exporter's completion, the extraction and the completion block
// run on the exporter's own queue, and the object stays alive until then.
class TSLibraryImport : public std::enable_shared_from_this<TSLibraryImport> {
public:
    using CompletionBlock = std::function<void(TSLibraryImport&)>;
    // The copy buffer: memory does not grow with the song.
    static constexpr std::size_t kChunkBytes = 102400;

    static bool validIpodLibraryURL(const std::string& url);
    static std::string extensionForAssetURL(const std::string& url);

    // True when an export started; its completion block is then called once. False
    // for a refusal (each reason logged), which never calls it.
    bool importAsset(const std::string& assetURL, const std::filesystem::path& destURL, int64_t position,
                     kit::MediaTime length, CompletionBlock completionBlock);
    // The exporter's: 0 unknown, 1 waiting, 2 exporting, 3 completed, 4 failed,
    // 5 cancelled; meaningful until the completion block returns.
    int status() const;
    std::string error() const;
    float progress() const;

    // Copies the movie's "mdat" payload into the destination; failures are logged only.
    static void extractQuicktimeMovie(const std::filesystem::path& movieURL, const std::filesystem::path& destURL);

private:
    void doMp3ImportToFile(const std::filesystem::path& destURL, CompletionBlock completionBlock);
    void releaseSession();

    mutable std::mutex mutex_;
    std::shared_ptr<kit::AssetExportSession> exportSession_;
};

}  // namespace tovik
