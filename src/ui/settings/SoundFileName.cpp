/*
 * Turns sound names and song titles into .wav file names; forSongTitle cleans a title first and
 * then puts it through the same checks as forSoundName.
 */
#include "ui/settings/SoundFileName.h"

#include <algorithm>

#include "app/CustomSoundUrl.h"

namespace tovik {

namespace {
// Without the cast, UTF-8 bytes above 0x7F could be negative and count as below 0x20.
bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }
}  // namespace

std::optional<std::string> SoundFileName::forSoundName(const std::string& name) {
    const std::string file = name + ".wav";
    if (name.empty() || name.front() == '.' || std::any_of(name.begin(), name.end(), isControl) ||
        !CustomSoundUrl::isPlainFileName(file))
        return std::nullopt;
    return file;
}

std::optional<std::string> SoundFileName::forSongTitle(const std::string& title) {
    std::string name = title;
    std::replace_if(name.begin(), name.end(), [](char c) { return c == '/' || c == '\\' || isControl(c); }, '_');
    // By now "../a" is ".._a" and becomes "_a"; a title of dots alone becomes empty.
    name.erase(0, name.find_first_not_of('.'));
    if (name.empty()) return std::nullopt;
    return forSoundName(name);
}

}  // namespace tovik
