#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace tovik {

// One string table: texts by key, read from a gettext PO file (msgid is the key,
// msgstr the text), the plain format that translators' tools and the gettext
// utilities edit. Entries with an empty msgstr are untranslated and count as
// missing. Immutable once loaded; safe from any thread.
class StringTable {
public:
    // The table in the file; nothing, after an error log naming the file and line,
    // when it cannot be read or is not a PO file.
    static std::optional<StringTable> load(const std::filesystem::path& path);
    // The table in a PO text; nothing when it does not parse. error gets the reason.
    static std::optional<StringTable> parse(const std::string& text, std::string* error = nullptr);

    std::optional<std::string> lookup(const std::string& key) const;
    std::size_t size() const { return texts_.size(); }

private:
    std::map<std::string, std::string, std::less<>> texts_;
};

}  // namespace tovik
