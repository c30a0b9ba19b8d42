#pragma once

#include <optional>
#include <string>

namespace tovik {

// File names for custom alert sounds in the sounds folder. Sound names and song
// titles come from outside (the service's list, the music library), so a name is
// used only when it is one plain file name that cannot leave the folder or hide.
class SoundFileName {
public:
    // The name plus ".wav" when that is one plain file name without a leading dot
    // or a control character; nothing otherwise.
    static std::optional<std::string> forSoundName(const std::string& name);
    // A song title made into such a name: separators and control characters become
    // "_", leading dots go; nothing when nothing is left.
    static std::optional<std::string> forSongTitle(const std::string& title);

    SoundFileName() = delete;
};

}  // namespace tovik
