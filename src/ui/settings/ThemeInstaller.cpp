/*
 * Stores a downloaded theme archive in the themes folder, has it unpacked into a copy, and decides
 * from that copy's files whether it may become the installed theme. The archive's address supplies
 * two names, the stored file's and the theme's, and both must pass the safe-name check before
 * anything is written. The verdict is formed inside a callback handed to the unpacking call, whose
 * return value says whether the copy may be moved in. No state is kept between calls: results
 * travel back in the outcome, and a check number can then be turned into a message key for the
 * screen.
 */
#include "ui/settings/ThemeInstaller.h"

#include <filesystem>
#include <fstream>

#include "config/ThemeSettings.h"
#include "foundation/Text.h"
#include "kit/log/Log.h"
#include "kit/storage/PropertyList.h"
#include "operations/WebListParsers.h"

namespace tovik {

namespace fs = std::filesystem;

namespace {

// The archive's file name in its address: the last path component with its extension.
std::string archiveFileName(const std::string& url) {
    // The query and fragment go first, since either may itself contain a slash:
    // "themes/Blue.zip?from=a/b" becomes "themes/Blue.zip" and then "Blue.zip". An address made
    // only of slashes gives an empty name.
    std::string path = url.substr(0, url.find_first_of("?#"));
    while (!path.empty() && path.back() == '/') path.pop_back();
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Written beside its final name and renamed, so a half-written archive never lies there.
bool writeAtomically(const fs::path& file, const std::vector<uint8_t>& bytes) {
    const fs::path partial = file.string() + ".partial";
    {
        // The inner block closes the stream before the rename below. A failed open needs no test
        // of its own: the stream stays in its failed state, so the flush check catches it too.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            out.close();
            std::error_code ignored;
            fs::remove(partial, ignored);
            return false;
        }
    }
    std::error_code error;
    fs::rename(partial, file, error);
    return !error;
}

// Every failure gives the same empty string: data that does not decode, a root that is no
// dictionary, or a "name" that is absent or no string. verifyFiles treats that as a mismatch.
std::string plistName(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto dictionary = kit::storage::PropertyList::decode(bytes);
    if (!dictionary || !dictionary->is_object()) return {};
    const auto name = dictionary->find("name");
    return name != dictionary->end() && name->is_string() ? name->get<std::string>() : std::string();
}

bool isThemeFile(const fs::directory_entry& entry) {
    const std::string ext = entry.path().extension().string();
    if (text::equalsIgnoreCase(ext, ".png") || text::equalsIgnoreCase(ext, ".plist")) return true;
    // The one entry accepted without an extension is the "__MACOSX" folder that macOS adds to zip
    // archives.
    return ext.empty() && text::equalsIgnoreCase(entry.path().filename().string(), "__MACOSX");
}

}  // namespace

// A failure to create the folder is not tested here, because the write that follows then fails and
// reports it.
ThemeInstaller::Outcome ThemeInstaller::install(const std::vector<uint8_t>& archive, const std::string& url) {
    Outcome outcome;
    const fs::path themes(ThemeSettings::getDirectory());
    std::error_code error;
    fs::create_directories(themes, error);
    const std::string fileName = archiveFileName(url);
    const std::string themeName = themeNameFromUrl(url);
    const fs::path archivePath = themes / fileName;
    // An address such as ".../...zip" would name a folder outside the themes folder.
    if (!ThemeSettings::isSafeThemeName(fileName) || !ThemeSettings::isSafeThemeName(themeName) ||
        !writeAtomically(archivePath, archive)) {
        TLOG_INFO("Error writing theme file {}", archivePath.string());
        outcome.notWritten = true;
        return outcome;
    }
    bool unpacked = false;
    // The callback must run before this call returns, as it fills locals by reference. Returning
    // false for anything but CheckValid is what keeps a bad copy from being moved in.
    const bool moved = ThemeSettings::unpackBundle(archivePath.string(), themeName, [&](const std::string& copy) {
        unpacked = true;
        outcome.check = verifyFiles(copy, themeName);
        return outcome.check == CheckValid;
    });
    // A refused or broken archive leaves nothing to check: it ends as a missing property list.
    if (!unpacked) TLOG_INFO("Error unzipping {} to {}", archivePath.string(), (themes / themeName).string());
    fs::remove(archivePath, error);
    outcome.installed = moved;
    return outcome;
}

// Problems are ranked: a name mismatch returns at once, a missing property list outranks a stray
// file, and a stray file is only remembered while the loop goes on. For theme "Blue", a folder
// with a matching "Blue.plist" and "notes.txt" gives CheckInvalidFile; with "notes.txt" alone it
// gives CheckMissingPlist.
int ThemeInstaller::verifyFiles(const std::string& folder, const std::string& themeName) {
    std::error_code error;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) entries.push_back(*it);
    // An unreadable folder ends here as well, since the listing loop stops on its first error.
    if (entries.empty()) return CheckMissingPlist;
    int result = CheckValid;
    bool hasPlist = false;
    for (const auto& entry : entries) {
        const std::string ext = entry.path().extension().string();
        // Only the first property list met decides the name; later ones merely count as permitted
        // files.
        if (!hasPlist && text::equalsIgnoreCase(ext, ".plist")) {
            TLOG_INFO("verifyFilesFound plist {}", entry.path().string());
            hasPlist = true;
            const std::string name = plistName(entry.path());
            if (name.empty() || !text::equalsIgnoreCase(name, themeName)) {
                TLOG_INFO("verifyFiles: (INVALID Filename) Bundle name: {} Theme Name:{}", themeName, name);
                return CheckNameMismatch;
            }
            TLOG_DEBUG("verifyFiles: (VALID Filename) Bundle name: {} Theme Name:{}", themeName, name);
        }
        const std::string fileName = entry.path().filename().string();
        if (isThemeFile(entry)) {
            TLOG_INFO("File {}", fileName);
        } else {
            const auto size = entry.is_regular_file(error) ? entry.file_size(error) : 0;
            // The dot is cut off for the log. The empty case is kept apart because substr(1)
            // throws on an empty string.
            TLOG_INFO("verifyFiles: (INVALID EXT) FileDetails: {} Size:{} ext:{}", fileName, size,
                      ext.empty() ? ext : ext.substr(1));
            result = CheckInvalidFile;
        }
    }
    TLOG_INFO("verifyFiles: valid: {} hasPlist: {}", 1, hasPlist ? 1 : 0);
    return hasPlist ? result : CheckMissingPlist;
}

const char* ThemeInstaller::messageKeyForCheck(int check) {
    switch (check) {
        case CheckMissingPlist: return "theme_error_missing_plist";
        case CheckNameMismatch: return "theme_error_bundlename";
        case CheckInvalidFile: return "theme_error_invalid_file";
        // CheckValid and numbers outside the enumeration both end here, so callers get an empty
        // string and never a null pointer.
        default: return "";
    }
}

// The name is checked before it is joined to the path because the deletion is recursive. A folder
// that is already gone counts as success, since remove_all reports no error for it.
bool ThemeInstaller::removeInstalledTheme(const std::string& name) {
    if (!ThemeSettings::isSafeThemeName(name)) {
        TLOG_ERROR("[Theme] Refusing to delete theme folder {}", name);
        return false;
    }
    std::error_code error;
    fs::remove_all(fs::path(ThemeSettings::getDirectory()) / name, error);
    return !error;
}

}  // namespace tovik
