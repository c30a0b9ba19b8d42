#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "foundation/ContainerElement.h"

namespace tovik {

// A record that the profile of a user or channel was asked for, and when. The
// profile list keeps them sorted so that the newest record of a name and type is
// found first. Name and type are fixed; the time stamp may be set from any thread.
class ProfileRequest {
public:
    using Pointer = std::shared_ptr<ProfileRequest>;

    ProfileRequest(std::string name, int type) : name_(std::move(name)), type_(type) {}
    static Pointer initWithName(std::string name, int type) {
        return std::make_shared<ProfileRequest>(std::move(name), type);
    }

    const std::string& name() const { return name_; }
    int type() const { return type_; }
    // Seconds since 1970; 0 until recorded.
    double timeStamp() const { return timeStamp_; }
    void setTimeStamp(double seconds) { timeStamp_ = seconds; }

    // The kind's prefix and the lower-cased name; nothing for kinds without profiles.
    std::optional<std::string> getId() const;
    bool isEqual(const ProfileRequest& other) const;
    bool operator==(const ProfileRequest& other) const { return isEqual(other); }
    std::size_t hash() const;
    std::string description() const;

    // Names ignoring case, then the greater type first; a missing record sorts after.
    static Comparator<Pointer> getCompareBlock();

private:
    const std::string name_;
    const int type_;
    std::atomic<double> timeStamp_{0};
};

}  // namespace tovik
