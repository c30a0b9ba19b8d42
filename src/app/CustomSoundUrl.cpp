/*
 * Converts between a sound file's path and its stored URL. On the way back only the last component
 * of the URL is used, and the folder is always the current sounds folder.
 */
#include "app/CustomSoundUrl.h"

#include "foundation/Text.h"
#include "kit/storage/DataFolders.h"

namespace tovik {

std::filesystem::path CustomSoundUrl::soundsFolder() { return kit::storage::documentsFolder() / "sounds"; }

std::string CustomSoundUrl::urlForPath(const std::filesystem::path& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    // Works on bytes: a space (0x20) becomes "%20". They must be unsigned, or a negative value
    // would index outside `kHex`.
    for (unsigned char c : std::filesystem::absolute(path).string()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            url += char(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 0xF];
        }
    }
    return url;
}

std::optional<std::string> CustomSoundUrl::decodedLastComponent(const std::string& url) {
    const auto slash = url.find_last_of('/');
    const std::string component = slash == std::string::npos ? url : url.substr(slash + 1);
    // Decoding after the split means an escaped "%2F" can put a slash into the name.
    return text::percentDecoded(component);
}

bool CustomSoundUrl::isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::optional<std::filesystem::path> CustomSoundUrl::fileInSoundsFolder(const std::string& url) {
    const auto name = decodedLastComponent(url);
    // Checks the decoded name, so "..%2Fx.wav" is refused as "../x.wav".
    if (!name || !isPlainFileName(*name)) return std::nullopt;
    return soundsFolder() / *name;
}

}  // namespace tovik
