#pragma once

#include "foundation/StringTable.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tovik {

// One language folder "<code>.lproj" among the bundled resources, with its default
// string table "messages.po" (gettext's default domain), the table a lookup reads
// when it names none. Immutable once opened; safe from any thread.
class LanguageBundle {
public:
    // The folder of the language code; nothing when the resources have none. A
    // default table that is missing counts as empty, one that does not parse too
    // (after the table's error log).
    static std::shared_ptr<const LanguageBundle> open(const std::string& code);

    const std::filesystem::path& path() const { return path_; }
    // The default table's text for the key; the fallback when it has none.
    std::string localizedString(const std::string& key, const std::string& fallback) const;

    LanguageBundle(std::filesystem::path path, std::optional<StringTable> defaultTable)
        : path_(std::move(path)), defaultTable_(std::move(defaultTable)) {}

private:
    std::filesystem::path path_;
    std::optional<StringTable> defaultTable_;
};

}  // namespace tovik
