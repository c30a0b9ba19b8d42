#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tovik {

// The stored form of a custom alert sound: the absolute file URL of its file in the
// "sounds" folder of the documents folder. The stored text comes back from the
// configuration, so a file is taken from it only when its last component, with
// percent escapes replaced, is one plain file name (no separator, not "." or "..",
// no NUL): the file then always lies inside that folder.
class CustomSoundUrl {
public:
    static std::filesystem::path soundsFolder();
    // "file://" and the absolute path, percent-escaped except letters, digits,
    // "-._~" and "/".
    static std::string urlForPath(const std::filesystem::path& path);
    // The file inside the sounds folder that the stored URL names, or nothing when
    // its name is not one plain file name.
    static std::optional<std::filesystem::path> fileInSoundsFolder(const std::string& url);
    // The name with percent escapes replaced; nothing for a broken escape.
    static std::optional<std::string> decodedLastComponent(const std::string& url);
    static bool isPlainFileName(const std::string& name);

    CustomSoundUrl() = delete;
};

}  // namespace tovik
