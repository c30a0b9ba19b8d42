#pragma once

namespace tovik {

// The cached profile of a user or a channel, as the profile server gave it. This
// is the part the contacts rely on; the profile kinds derive from it.
class Profile {
public:
    virtual ~Profile() = default;
};

}  // namespace tovik
