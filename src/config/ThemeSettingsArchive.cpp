/*
 * Fetches a theme archive from a configurable server and unpacks it into a sub-folder of the
 * themes folder. downloadBundle() saves the response as a file and hands it to unpackBundle(),
 * which walks the archive twice: first to check the name and type of the entries, then to extract
 * them into a staging folder. Only a complete copy that the optional check accepts is renamed to
 * the final folder. The server address is the only state kept between calls, and it has its own
 * lock.
 */
#include <minizip/unzip.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "config/ThemeSettings.h"
#include "foundation/Constants.h"
#include "kit/http/HttpClient.h"
#include "kit/log/Log.h"
#include "kit/storage/DataFolders.h"

namespace tovik {

namespace fs = std::filesystem;

namespace {

constexpr unsigned kMadeOnUnix = 3;

struct ArchiveEntry {
    std::string name;
    bool isFolder = false;
};

// Closes the archive on every way out.
struct OpenArchive {
    unzFile file;
    explicit OpenArchive(const std::string& path) : file(unzOpen64(path.c_str())) {}
    ~OpenArchive() {
        if (file != nullptr) unzClose(file);
    }
    // Two copies would close the same handle twice.
    OpenArchive(const OpenArchive&) = delete;
    OpenArchive& operator=(const OpenArchive&) = delete;
};

// Whether an entry stays inside the folder it is unpacked into: a relative path of
// plain names, no "..", no backslash, and not a symbolic link.
bool staysInside(const std::string& name, const unz_file_info64& info) {
    // A leading slash matters because joining a path with an absolute one drops the left side,
    // here the staging folder. The empty name is refused also because checkedEntries() reads the
    // last character.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos || name.find(':') != std::string::npos)
        return false;
    // Whole components are compared, so "a/../b" is refused while "a..b" passes.
    for (const auto& part : fs::path(name)) {
        if (part == "..") return false;
    }
    // The high byte of the version tells which system made the entry; for Unix the upper 16 bits
    // of the external attributes hold the file mode. A link with mode 0120777 has 0xA1FF there,
    // and S_ISLNK recognises it.
    bool unixMode = (info.version >> 8) == kMadeOnUnix;
    return !(unixMode && S_ISLNK(static_cast<mode_t>(info.external_fa >> 16)));
}

// Every entry of the archive, or nothing when any of them would leave the folder.
std::optional<std::vector<ArchiveEntry>> checkedEntries(unzFile archive, const std::string& archivePath) {
    std::vector<ArchiveEntry> entries;
    for (int rc = unzGoToFirstFile(archive); rc == UNZ_OK; rc = unzGoToNextFile(archive)) {
        unz_file_info64 info{};
        char name[1024];
        // A name that fills the buffer may be cut off and lack its terminator, so 1023 bytes is
        // the longest accepted.
        if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof name) {
            TLOG_ERROR("[Theme] Unreadable entry in theme archive {}", archivePath);
            return std::nullopt;
        }
        // Built from the stored length, not up to the first NUL, so that staysInside() sees a NUL
        // within the name.
        std::string entryName(name, info.size_filename);
        if (!staysInside(entryName, info)) {
            TLOG_ERROR("[Theme] Refusing theme archive {}: entry {} leaves its folder", archivePath, entryName);
            return std::nullopt;
        }
        // A trailing slash is how a zip archive marks a folder entry.
        entries.push_back({entryName, entryName.back() == '/'});
    }
    return entries;
}

bool extractCurrent(unzFile archive, const fs::path& target) {
    if (unzOpenCurrentFile(archive) != UNZ_OK) return false;
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    std::vector<char> buffer(64 * 1024);
    int read = 0;
    while (out && (read = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
        out.write(buffer.data(), read);
    }
    // Closing checks the entry's CRC.
    int closed = unzCloseCurrentFile(archive);
    // Zero means the entry's end was reached; a negative count is a read error, and a positive one
    // means that writing failed and stopped the loop.
    return read == 0 && closed == UNZ_OK && out.good();
}

struct BundleServer {
    std::mutex mutex;
    std::string address = "http://127.0.0.1:8080";
};
// Created on first use and shared by the getter and the setter, which each hold its mutex while
// they copy the address.
BundleServer& bundleServerSetting() {
    static BundleServer server;
    return server;
}

}  // namespace

std::string ThemeSettings::bundleServer() {
    std::lock_guard lock(bundleServerSetting().mutex);
    return bundleServerSetting().address;
}

void ThemeSettings::setBundleServer(const std::string& address) {
    std::lock_guard lock(bundleServerSetting().mutex);
    bundleServerSetting().address = address;
}

void ThemeSettings::downloadBundle(const std::string& name) {
    std::string folderName = fs::path(name).stem().string();
    // A name without an extension equals its stem and is refused, since the saved archive and the
    // unpacked folder would need the same path. "night.zip" is stored under that name and unpacked
    // into "night".
    if (!isSafeThemeName(name) || !isSafeThemeName(folderName) || folderName == name) {
        TLOG_ERROR("[Theme] Refusing theme bundle name {}", name);
        return;
    }
    kit::HttpRequest request(bundleServer() + "/themes/" + name);
    request.timeoutSeconds = static_cast<double>(Constants::httpRequestTimeout());
    request.headers.emplace_back("Cache-Control", "no-cache");
    kit::HttpResponse response = kit::HttpClient::send(request);
    std::error_code error;
    if (response.status == 404) {
        fs::remove_all(kit::storage::documentsFolder() / "template.bundle", error);
        return;
    }
    fs::path archive = fs::path(getDirectory()) / name;
    {
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(response.body.data()), static_cast<std::streamsize>(response.body.size()));
        // Flushing inside the condition brings out a write error, such as a full disk, before the
        // archive is used; the partial file is then removed.
        if (!response.received() || !out.flush()) {
            TLOG_INFO("Error writing theme file {}", archive.string());
            out.close();
            fs::remove(archive, error);
            return;
        }
    }
    if (!unpackBundle(archive.string(), folderName))
        TLOG_INFO("Error unzipping {} to {}", archive.string(), (fs::path(getDirectory()) / folderName).string());
    // The archive is only a temporary file, deleted whether or not it could be unpacked.
    fs::remove(archive, error);
}

bool ThemeSettings::unpackBundle(const std::string& archivePath, const std::string& destination,
                                 const UnpackedCheck& check) {
    if (!isSafeThemeName(destination)) {
        TLOG_ERROR("[Theme] Refusing theme folder name {}", destination);
        return false;
    }
    OpenArchive archive(archivePath);
    if (archive.file == nullptr) return false;
    std::optional<std::vector<ArchiveEntry>> entries = checkedEntries(archive.file, archivePath);
    if (!entries) return false;

    // Unpack beside the theme folder first, so a damaged archive leaves nothing behind.
    fs::path themes(getDirectory());
    // For "night" this is ".night.unpacking". The leading dot keeps it apart from theme folders,
    // whose names may not start with one, and the shared parent lets the final step be a plain
    // rename.
    fs::path staging = themes / ("." + destination + ".unpacking");
    std::error_code error;
    // Clears what an interrupted earlier run may have left, so that old files do not mix with the
    // new ones.
    fs::remove_all(staging, error);
    fs::create_directories(staging, error);
    bool ok = !error;
    size_t index = 0;
    // This pass visits the entries in the same order as checkedEntries(), so index must advance
    // with each step to pair an entry with its checked name.
    for (int rc = unzGoToFirstFile(archive.file); ok && rc == UNZ_OK; rc = unzGoToNextFile(archive.file), ++index) {
        const ArchiveEntry& entry = (*entries)[index];
        fs::path target = staging / entry.name;
        // An archive may list "images/a.png" without an entry for "images/", so a file's parent
        // folders are made here too.
        fs::create_directories(entry.isFolder ? target : target.parent_path(), error);
        ok = !error && (entry.isFolder || extractCurrent(archive.file, target));
    }
    fs::path folder = themes / destination;
    // Runs while the installed folder is still untouched, so a refusal only discards the staging
    // copy.
    if (ok && check && !check(staging.string())) {
        fs::remove_all(staging, error);
        return false;
    }
    if (ok) {
        // A rename cannot replace a folder that has contents, so the installed one has to go
        // first.
        fs::remove_all(folder, error);
        fs::rename(staging, folder, error);
        ok = !error;
    }
    if (!ok) {
        fs::remove_all(staging, error);
        TLOG_ERROR("[Theme] Cannot unpack theme archive {}", archivePath);
    }
    return ok;
}

}  // namespace tovik
