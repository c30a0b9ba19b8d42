/*
 * Turns gettext PO text into a map from msgid to msgstr, one line at a time. load reads the file
 * and hands its text to parse, which fills a local table and returns it only if every line is well
 * formed, so one bad line yields no table at all. Between lines the parser remembers which field a
 * continuation line extends. An entry is stored only when the next msgid or the end of the text
 * closes it.
 */
#include "foundation/StringTable.h"

#include "kit/log/Log.h"

#include <fstream>
#include <sstream>

namespace tovik {
namespace {

// The text of a quoted PO string starting at `quote`, with its escapes resolved.
std::optional<std::string> unquote(const std::string& line, std::size_t quote) {
    if (quote >= line.size() || line[quote] != '"') return std::nullopt;
    std::string result;
    std::size_t i = quote + 1;
    // An escape consumes two characters per round, so \" adds a quote to the result instead of
    // ending the string.
    for (; i < line.size() && line[i] != '"'; ++i) {
        char c = line[i];
        if (c != '\\') {
            result += c;
            continue;
        }
        if (++i >= line.size()) return std::nullopt;
        switch (line[i]) {
            case 'n': result += '\n'; break;
            case 't': result += '\t'; break;
            case 'r': result += '\r'; break;
            case '"': result += '"'; break;
            case '\\': result += '\\'; break;
            // Only the five escapes above are accepted; any other, such as \x, makes the line bad.
            default: return std::nullopt;
        }
    }
    if (i >= line.size()) return std::nullopt;  // no closing quote
    for (std::size_t j = i + 1; j < line.size(); ++j)
        if (line[j] != ' ' && line[j] != '\t' && line[j] != '\r') return std::nullopt;
    return result;
}

std::string trimmedLeft(const std::string& line) {
    std::size_t start = line.find_first_not_of(" \t");
    return start == std::string::npos ? std::string() : line.substr(start);
}

// parse cuts the keyword from the line itself, so what this check adds there is that a blank
// follows it; a bare "msgid" fails.
bool startsWithKeyword(const std::string& line, const std::string& keyword) {
    return line.compare(0, keyword.size(), keyword) == 0 && line.size() > keyword.size() &&
           (line[keyword.size()] == ' ' || line[keyword.size()] == '\t');
}

}  // namespace

std::optional<StringTable> StringTable::parse(const std::string& text, std::string* error) {
    StringTable table;
    enum class Field { None, Id, Text, Other } field = Field::None;
    std::string id, value;
    bool haveId = false, haveText = false;
    auto finishEntry = [&] {
        // Drops the header entry, whose msgid is empty, along with untranslated ones. When a key
        // occurs twice, the later text replaces the earlier one.
        if (haveId && haveText && !id.empty() && !value.empty()) table.texts_[id] = value;
        id.clear();
        value.clear();
        haveId = haveText = false;
    };
    auto fail = [&](int lineNumber, const char* why) -> std::optional<StringTable> {
        if (error) *error = "line " + std::to_string(lineNumber) + ": " + why;
        return std::nullopt;
    };

    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw)) {
        ++lineNumber;
        std::string line = trimmedLeft(raw);
        // getline splits at LF only, so a file with CR LF line ends leaves a CR here; it must go
        // before the empty-line test.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Comment lines include flags such as "#, fuzzy", which therefore have no effect on the
        // entry.
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '"') {
            auto part = unquote(line, 0);
            if (!part) return fail(lineNumber, "bad quoted text");
            // Continuation lines join without a separator: "Hel" followed by "lo" gives "Hello".
            // After a plural form they are checked for syntax and then ignored.
            if (field == Field::Id) id += *part;
            else if (field == Field::Text) value += *part;
            else if (field == Field::None) return fail(lineNumber, "text outside an entry");
            continue;
        }
        std::size_t space = line.find_first_of(" \t");
        std::string keyword = line.substr(0, space);
        std::size_t quote = space == std::string::npos ? std::string::npos : line.find('"', space);
        auto part = quote == std::string::npos ? std::nullopt : unquote(line, quote);
        if (!startsWithKeyword(line, keyword) || !part) return fail(lineNumber, "expected a keyword and a quoted text");
        if (keyword == "msgid") {
            // A msgid that never received a msgstr is discarded here, not reported.
            if (haveId) finishEntry();
            id = *part;
            haveId = true;
            field = Field::Id;
        } else if (keyword == "msgstr") {
            if (!haveId || haveText) return fail(lineNumber, "msgstr without msgid");
            value = *part;
            haveText = true;
            field = Field::Text;
        } else if (keyword == "msgid_plural" || keyword.rfind("msgstr[", 0) == 0) {
            field = Field::Other;  // plural forms: no text of ours uses them
            // Marks the entry as answered, so a plain msgstr after a plural form is refused; value
            // stays empty and finishEntry drops the entry.
            haveText = true;
        } else {
            return fail(lineNumber, "unknown keyword");
        }
    }
    // No msgid follows the last entry, so it has to be stored here.
    finishEntry();
    return table;
}

std::optional<StringTable> StringTable::load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        TLOG_ERROR("[Strings] cannot read {}", path.string());
        return std::nullopt;
    }
    std::ostringstream content;
    // An empty file adds nothing to content, and parse then returns a table without texts, not a
    // failure.
    content << in.rdbuf();
    std::string error;
    auto table = parse(content.str(), &error);
    if (!table) TLOG_ERROR("[Strings] {} is no string table: {}", path.string(), error);
    return table;
}

std::optional<std::string> StringTable::lookup(const std::string& key) const {
    auto found = texts_.find(key);
    if (found == texts_.end()) return std::nullopt;
    return found->second;
}

}  // namespace tovik
