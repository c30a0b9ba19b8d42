#include "config/ServerThemeEntry.h"

#include <functional>

namespace tovik {

ServerThemeEntry::ServerThemeEntry(const ServerThemeEntry& other) { *this = other; }

ServerThemeEntry& ServerThemeEntry::operator=(const ServerThemeEntry& other) {
    if (this == &other) return *this;
    std::scoped_lock lock(mutex_, other.mutex_);
    url_ = other.url_;
    name_ = other.name_;
    entryDescription_ = other.entryDescription_;
    displayName_ = other.displayName_;
    version_ = other.version_;
    installed_ = other.installed_;
    newVersionAvailable_ = other.newVersionAvailable_;
    return *this;
}

#define TOVIK_LOCKED_FIELD(Type, getter, Setter, field)       \
    Type ServerThemeEntry::getter() const {                   \
        std::lock_guard lock(mutex_);                         \
        return field;                                         \
    }                                                         \
    void ServerThemeEntry::set##Setter(Type value) {          \
        std::lock_guard lock(mutex_);                         \
        field = std::move(value);                             \
    }
TOVIK_LOCKED_FIELD(std::string, url, Url, url_)
TOVIK_LOCKED_FIELD(std::string, name, Name, name_)
TOVIK_LOCKED_FIELD(std::string, entryDescription, EntryDescription, entryDescription_)
TOVIK_LOCKED_FIELD(std::string, displayName, DisplayName, displayName_)
TOVIK_LOCKED_FIELD(float, version, Version, version_)
TOVIK_LOCKED_FIELD(bool, installed, Installed, installed_)
TOVIK_LOCKED_FIELD(bool, newVersionAvailable, NewVersionAvailable, newVersionAvailable_)
#undef TOVIK_LOCKED_FIELD

size_t ServerThemeEntry::hash() const { return std::hash<std::string>{}(name()); }

bool ServerThemeEntry::isEqual(const ServerThemeEntry* other) const {
    return other != nullptr && (other == this || other->name() == name());
}

}  // namespace tovik
