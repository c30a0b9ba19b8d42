#include "foundation/Base64.h"

#include <openssl/evp.h>

#include <limits>

namespace tovik {
namespace {

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Decodes whole four-character groups (fill included) and drops the fill's bytes.
std::optional<std::vector<uint8_t>> decodeGroups(std::string_view groups, size_t fill) {
    if (groups.empty()) return std::vector<uint8_t>();
    if (groups.size() > size_t(std::numeric_limits<int>::max())) return std::nullopt;
    std::vector<uint8_t> bytes(groups.size() / 4 * 3);
    int decoded = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(groups.data()),
                                  int(groups.size()));
    if (decoded < 0 || size_t(decoded) < fill) return std::nullopt;
    bytes.resize(size_t(decoded) - fill);
    return bytes;
}

}  // namespace

std::string Base64::encode(const uint8_t* bytes, size_t length) {
    if (length == 0) return std::string();
    std::string text((length + 2) / 3 * 4 + 1, '\0');
    // EVP_EncodeBlock writes one block without line breaks, with a closing NUL.
    // It takes an int length, so long inputs go in slices of whole groups.
    constexpr size_t kSlice = size_t(1) << 30;  // a multiple of 3
    size_t written = 0;
    for (size_t done = 0; done < length; done += kSlice) {
        size_t part = std::min(kSlice, length - done);
        written += size_t(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()) + written, bytes + done,
                                          int(part)));
    }
    text.resize(written);
    return text;
}

std::vector<uint8_t> Base64::decodeLenient(std::string_view text) {
    std::string letters;
    letters.reserve(text.size() + 2);
    for (char c : text)
        if (isLetter(c)) letters.push_back(c);
    size_t leftover = letters.size() % 4;
    if (leftover == 1) letters.pop_back();
    size_t fill = leftover >= 2 ? 4 - leftover : 0;
    letters.append(fill, '=');
    return decodeGroups(letters, fill).value_or(std::vector<uint8_t>());
}

std::optional<std::vector<uint8_t>> Base64::decodeStrict(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && std::string_view(" \t\r\n\f\v").find(text.back()) != std::string_view::npos)
        text.remove_suffix(1);
    if (text.size() % 4 != 0) return std::nullopt;
    size_t fill = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (isLetter(text[i]) && fill == 0) continue;
        if (text[i] == '=' && i + 2 >= text.size()) {
            ++fill;
            continue;
        }
        return std::nullopt;
    }
    return decodeGroups(text, fill);
}

}  // namespace tovik
