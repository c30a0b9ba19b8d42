#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tovik::kit::ui {

// A range of a text in UTF-16 code units, as text inputs report edits.
struct TextRange {
    int64_t location = 0;
    int64_t length = 0;
    bool operator==(const TextRange&) const = default;
};

// Edits of UTF-8 texts addressed in UTF-16 units (ICU). Safe from any thread.
class TextEditing {
public:
    // The text with the range replaced; nothing when the range lies outside the text
    // or cuts a character (a surrogate pair) in two.
    static std::optional<std::string> replace(const std::string& text, TextRange range,
                                              const std::string& replacement);
    // The whole character (grapheme: an emoji with its modifiers, a letter with its
    // accents) that ends at the offset; empty at the start.
    static TextRange characterBefore(const std::string& text, int64_t offset);
    // How many characters (graphemes) the text has, for masking a secret.
    static int64_t characterCount(const std::string& text);
};

}  // namespace tovik::kit::ui
