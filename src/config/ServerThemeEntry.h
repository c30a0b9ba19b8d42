#pragma once

#include <mutex>
#include <string>

namespace tovik {

// A theme as the theme server offers it or as found installed. Its identity is the
// name, compared case-sensitively. Every field is read and written under its lock.
class ServerThemeEntry {
public:
    ServerThemeEntry() = default;
    ServerThemeEntry(const ServerThemeEntry& other);
    ServerThemeEntry& operator=(const ServerThemeEntry& other);

    std::string url() const;
    void setUrl(std::string url);
    std::string name() const;
    void setName(std::string name);
    std::string entryDescription() const;
    void setEntryDescription(std::string text);
    std::string displayName() const;
    void setDisplayName(std::string name);
    float version() const;
    void setVersion(float version);
    bool installed() const;
    void setInstalled(bool installed);
    bool newVersionAvailable() const;
    void setNewVersionAvailable(bool available);

    size_t hash() const;
    bool isEqual(const ServerThemeEntry* other) const;

private:
    mutable std::mutex mutex_;
    std::string url_;
    std::string name_;
    std::string entryDescription_;
    std::string displayName_;
    float version_ = 0;
    bool installed_ = false;
    bool newVersionAvailable_ = false;
};

}  // namespace tovik
