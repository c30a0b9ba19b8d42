#pragma once

#include <optional>
#include <string>

namespace tovik {

// An id pair of a request handed on recently, so a resent copy within 30 s is
// confirmed again but not handed on twice. Kept in the engine's blocked list,
// under that list's lock.
class ServerBlock {
public:
    static constexpr double kLifetime = 30;

    // Absent ids are stored as empty texts; born now (kit::Clock, since 2001).
    ServerBlock(const std::optional<std::string>& connectionId, const std::optional<std::string>& confirmationId);

    // More than 30 s after birth.
    bool isOld(double time) const { return time - timeBorn_ > kLifetime; }
    // Both ids match: both empty, or equal ignoring case.
    bool isThis(const std::string& connectionId, const std::string& confirmationId) const;

    const std::string& connectionId() const { return connectionId_; }
    const std::string& confirmationId() const { return confirmationId_; }
    double timeBorn() const { return timeBorn_; }

private:
    std::string connectionId_;
    std::string confirmationId_;
    double timeBorn_;
};

}  // namespace tovik
