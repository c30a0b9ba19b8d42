/*
 * Exports a time range of a library song to a file without re-encoding. importAsset checks the
 * link and the destination, then exports straight to the destination or, for mp3, through a
 * temporary QuickTime movie whose audio data is copied out. The session is kept under mutex_ for
 * the status, error and progress getters, and is dropped once the completion block has run.
 */
#include "ui/settings/TSLibraryImport.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "kit/log/Log.h"
#include "kit/media/AssetExportSession.h"
#include "ui/settings/QuicktimeAtomWalk.h"

namespace tovik {

namespace fs = std::filesystem;

namespace {
constexpr const char* kScheme = "ipod-library";

// The path of a "scheme://authority/path?query#fragment" link.
std::string urlPath(const std::string& url) {
    std::string rest = url.substr(0, url.find_first_of("?#"));
    if (const auto scheme = rest.find("://"); scheme != std::string::npos) {
        const auto slash = rest.find('/', scheme + 3);
        return slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    return rest.substr(rest.find(':') == std::string::npos ? 0 : rest.find(':') + 1);
}

std::string urlScheme(const std::string& url) {
    const auto colon = url.find(':');
    return colon == std::string::npos ? std::string() : url.substr(0, colon);
}

kit::ExportFileType fileTypeForExtension(const std::string& extension) {
    if (extension == "m4a") return kit::ExportFileType::Mpeg4Audio;
    if (extension == "aif") return kit::ExportFileType::Aiff;
    // importAsset lets through only mp3, aif, m4a and wav, and handles mp3 separately, so what
    // reaches this line from there is wav.
    return kit::ExportFileType::Wave;
}
}  // namespace

std::string TSLibraryImport::extensionForAssetURL(const std::string& url) {
    const std::string last = fs::path(urlPath(url)).filename().string();
    const auto dot = last.find_last_of('.');
    // A name that merely starts with a dot has no extension, so ".mp3" gives nothing.
    const std::string extension = dot == std::string::npos || dot == 0 ? std::string() : last.substr(dot + 1);
    if (url.empty())
        TLOG_ERROR("TSLib: extensionForAssetURL - invalid assetUrl: {} ", url);
    else if (!validIpodLibraryURL(url))
        TLOG_ERROR("TSLib: extensionForAssetURL - Invalid iPod Library URL: {}", url);
    return extension;
}

bool TSLibraryImport::validIpodLibraryURL(const std::string& url) {
    if (url.empty() || urlScheme(url) != kScheme) return false;
    const std::string last = fs::path(urlPath(url)).filename().string();
    const auto dot = last.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return false;
    const std::string extension = last.substr(dot + 1);
    return extension == "mp3" || extension == "aif" || extension == "m4a" || extension == "wav";
}

bool TSLibraryImport::importAsset(const std::string& assetURL, const fs::path& destURL, int64_t position,
                                  kit::MediaTime length, CompletionBlock completionBlock) {
    // The refusal is held back until the destination has been checked too, so one call logs every
    // problem among these checks.
    bool refused = false;
    if (assetURL.empty() || destURL.empty()) {
        TLOG_ERROR("TSLib: importAsset - invalid assetUrl: {} destUrl: {}", assetURL, destURL.string());
        refused = true;
    }
    if (!validIpodLibraryURL(assetURL)) {
        TLOG_ERROR("TSLib: importAsset - invalidIpodLibraryURL assetUrl: {} ", assetURL);
        refused = true;
    }
    std::error_code error;
    // symlink_status does not follow links, so a dangling link at the destination also counts as
    // an existing file.
    if (!destURL.empty() && fs::exists(fs::symlink_status(destURL, error))) {
        TLOG_ERROR("TSLib: importAsset - File already Exists: {} ", destURL.string());
        return false;
    }
    if (refused) return false;
    auto asset = kit::AudioAsset::assetWithURL(assetURL);
    if (asset == nullptr) {
        TLOG_ERROR("TSLib: importAsset - Couldn't create AVURLAsset with url: {}", assetURL);
        return false;
    }
    auto session = kit::AssetExportSession::make(asset, kit::AssetExportSession::kPresetPassthrough);
    if (session == nullptr) {
        TLOG_ERROR("TSLib: importAsset - Couldn't create AVAssetExportSession");
        return false;
    }
    // The position is in whole seconds, hence the timescale of 1: position 12 with a length of
    // 5/10 covers 12.0 to 12.5 seconds.
    session->timeRange = {{position, 1}, length};
    {
        // The lock ends with this block because doMp3ImportToFile takes it again to fetch the
        // session.
        std::lock_guard lock(mutex_);
        exportSession_ = session;
    }
    const std::string extension = extensionForAssetURL(assetURL);
    if (extension == "mp3") {
        doMp3ImportToFile(destURL, std::move(completionBlock));
        return true;
    }
    session->outputURL = destURL;
    session->outputFileType = fileTypeForExtension(extension);
    // The captured pointer keeps the importer alive until the export ends, even if the caller has
    // dropped it. The completion block runs before releaseSession because status() and error()
    // have nothing to report once the session is gone.
    session->exportAsynchronously([self = shared_from_this(), completionBlock = std::move(completionBlock)] {
        if (completionBlock) completionBlock(*self);
        self->releaseSession();
    });
    return true;
}

void TSLibraryImport::doMp3ImportToFile(const fs::path& destURL, CompletionBlock completionBlock) {
    fs::path movieURL = destURL;
    movieURL.replace_extension("mov");
    std::error_code error;
    // The callback below leaves the movie in place when an export fails or is cancelled, so an old
    // one is cleared here. For "a.wav.part" the movie is "a.wav.mov".
    fs::remove(movieURL, error);
    std::shared_ptr<kit::AssetExportSession> session;
    {
        std::lock_guard lock(mutex_);
        session = exportSession_;
    }
    session->outputURL = movieURL;
    session->outputFileType = kit::ExportFileType::QuickTimeMovie;
    session->exportAsynchronously(
        [self = shared_from_this(), session, movieURL, destURL, completionBlock = std::move(completionBlock)] {
            const auto status = session->status();
            // The audio is taken out before the completion block runs, so the block finds destURL
            // already written. status() tells only how the export went, not the extraction, so the
            // block must look for the file itself.
            if (status != kit::ExportStatus::Failed && status != kit::ExportStatus::Cancelled) {
                extractQuicktimeMovie(movieURL, destURL);
                std::error_code removeError;
                fs::remove(movieURL, removeError);
            }
            if (completionBlock) completionBlock(*self);
            self->releaseSession();
        });
}

void TSLibraryImport::extractQuicktimeMovie(const fs::path& movieURL, const fs::path& destURL) {
    std::ifstream movie(movieURL, std::ios::binary);
    if (!movie) {
        TLOG_ERROR("TSLib : extractQuickTimeMovie: Couldn't open source file <NULL>");
        return;
    }
    // A QuickTime movie keeps its media data in the mdat atom, and passthrough leaves the mp3 data
    // as it was, so the payload is the mp3 stream itself. The copy below relies on findMdat
    // leaving the stream at the payload's first byte. Without an mdat atom, destURL is never
    // created.
    const auto payload = QuicktimeAtomWalk::findMdat(movie);
    if (!payload) {
        TLOG_ERROR("TSLib : Didn't find mdat chunk");
        return;
    }
    std::ofstream out(destURL, std::ios::binary | std::ios::trunc);
    if (!out) {
        TLOG_ERROR("TSLib : extractQuickTimeMovie: Couldn't open destination file <NULL>");
        return;
    }
    std::vector<char> chunk(kChunkBytes);
    for (uint64_t left = *payload; left > 0;) {
        // The last pass takes only the remainder, so atoms that follow the payload are not copied.
        const auto bytes = std::size_t(std::min<uint64_t>(left, kChunkBytes));
        if (movie.read(chunk.data(), std::streamsize(bytes))) out.write(chunk.data(), std::streamsize(bytes));
        left -= bytes;
    }
    TLOG_INFO("TSLib : extractQuickTimeMovie: Success");
}

int TSLibraryImport::status() const {
    std::lock_guard lock(mutex_);
    // 0 means there is no session: none has been made yet, or releaseSession has dropped it.
    return exportSession_ ? int(exportSession_->status()) : 0;
}

std::string TSLibraryImport::error() const {
    std::lock_guard lock(mutex_);
    return exportSession_ ? exportSession_->error() : std::string();
}

float TSLibraryImport::progress() const {
    std::lock_guard lock(mutex_);
    return exportSession_ ? exportSession_->progress() : 0;
}

void TSLibraryImport::releaseSession() {
    std::lock_guard lock(mutex_);
    exportSession_.reset();
}

}  // namespace tovik
