#pragma once

#include <string>
#include <vector>

namespace tovik {

// A downloadable alert sound the service offers. A plain value record.
struct AlertSoundEntry {
    std::string name;
    std::string url;
    std::string group;
    // Seconds.
    int duration = 0;
    // The names of the alert types the sound fits; none: every type.
    std::vector<std::string> arrayTypes;
    // Where the downloaded sound is kept; empty until it is downloaded.
    std::string localFile;

    // A sound can be offered: it has a name and a URL and lasts.
    bool isValid() const { return !name.empty() && !url.empty() && duration > 0; }
    // The sound fits the alert type: it names none, or one of its names (case
    // ignored; an unknown name counts as type 0) is that type.
    bool isValidType(int soundType) const;
};

}  // namespace tovik
