#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovik {

// Installs a downloaded theme archive in the themes folder and checks unpacked
// themes. The archive's copy is unpacked beside the installed folder and checked
// there; only a copy that passes replaces the installed theme, so a failed update
// keeps the version the user had. Main thread, like the screens that call it.
class ThemeInstaller {
public:
    // The results of verifyFiles.
    enum Check : int {
        CheckValid = 0,
        CheckMissingPlist = 1,
        CheckNameMismatch = 2,
        CheckInvalidFile = 3,
    };
    struct Outcome {
        bool installed = false;
        // The check of the unpacked copy; CheckMissingPlist when nothing could be unpacked.
        int check = CheckMissingPlist;
        // The archive could not be stored (or its address names no safe theme).
        bool notWritten = false;
    };

    // Stores the archive under the last path component of its address, unpacks it,
    // checks it, moves it in and deletes the archive.
    static Outcome install(const std::vector<uint8_t>& archive, const std::string& url);
    // The top-level entries of folder against the rules of a theme named themeName.
    static int verifyFiles(const std::string& folder, const std::string& themeName);
    // The localized message key of a failed check; empty for CheckValid.
    static const char* messageKeyForCheck(int check);
    // Deletes the installed theme's folder; only a safe name inside the themes folder.
    static bool removeInstalledTheme(const std::string& name);
};

}  // namespace tovik
