#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik {

// Nil-safe tests, case mapping, the documents folder and one-shot sounds; no state,
// any thread may call them at once. Decoded JSON carries JSON null where the
// platform had its null marker; an absent value is an empty std::optional.
class Utils {
public:
    // YES for nil or the null marker only.
    static bool objectIsNullOrEmpty(const std::optional<nlohmann::json>& object);
    // YES for nil, the null marker or a text of length 0; NO for every other object,
    // empty collections included.
    static bool isNullOrEmpty(const std::optional<nlohmann::json>& object);
    static bool isNullOrEmpty(const nlohmann::json& object);
    static bool isNullOrEmpty(const std::optional<std::string>& text);
    static bool isNullOrEmpty(const std::string& text);
    // "" for nil or the null marker, else the object.
    static nlohmann::json emptyIfNull(const std::optional<nlohmann::json>& object);

    // Unicode's full case mapping, independent of the locale.
    static std::string toLowerCase(std::string_view text);
    static std::string toUpperCase(std::string_view text);
    // The same as toLowerCase; the history's filters compare through it.
    static std::string toLowerCaseLexicographically(std::string_view text);

    // The documents folder (created when missing), or nothing when it cannot be had.
    static std::optional<std::string> getSdPath();
    // Plays the sound file once as a system sound.
    static void playSoundFromUrl(const std::filesystem::path& file);
    // YES when both are given and hold equal texts in the same order.
    static bool stringArraysEqual(const std::optional<std::vector<std::string>>& a,
                                  const std::optional<std::vector<std::string>>& b);
};

}  // namespace tovik
