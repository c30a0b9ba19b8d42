#include "foundation/Utils.h"

#include "foundation/IcuText.h"
#include "kit/audio/SystemSound.h"
#include "kit/log/Log.h"
#include "kit/storage/DataFolders.h"

#include <unicode/locid.h>

namespace tovik {
bool Utils::objectIsNullOrEmpty(const std::optional<nlohmann::json>& object) { return !object || object->is_null(); }

bool Utils::isNullOrEmpty(const std::optional<nlohmann::json>& object) {
    return objectIsNullOrEmpty(object) || (object->is_string() && object->get_ref<const std::string&>().empty());
}

bool Utils::isNullOrEmpty(const nlohmann::json& object) { return isNullOrEmpty(std::optional<nlohmann::json>(object)); }

bool Utils::isNullOrEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

bool Utils::isNullOrEmpty(const std::string& text) { return text.empty(); }

nlohmann::json Utils::emptyIfNull(const std::optional<nlohmann::json>& object) {
    return objectIsNullOrEmpty(object) ? nlohmann::json("") : *object;
}

std::string Utils::toLowerCase(std::string_view text) { return icutext::toUtf8(icutext::toUtf16(text).toLower(icu::Locale::getRoot())); }

std::string Utils::toUpperCase(std::string_view text) { return icutext::toUtf8(icutext::toUtf16(text).toUpper(icu::Locale::getRoot())); }

std::string Utils::toLowerCaseLexicographically(std::string_view text) { return toLowerCase(text); }

std::optional<std::string> Utils::getSdPath() {
    std::filesystem::path folder = kit::storage::documentsFolder();
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        TLOG_DEBUG("Error getting documents url: {}", error ? error.message() : folder.string() + " is not a folder");
        TLOG_DEBUG("Error: Documents URL is not a path");
        return std::nullopt;
    }
    return folder.string();
}

void Utils::playSoundFromUrl(const std::filesystem::path& file) { kit::audio::SystemSound::playOnce(file); }

bool Utils::stringArraysEqual(const std::optional<std::vector<std::string>>& a,
                              const std::optional<std::vector<std::string>>& b) {
    return a && b && *a == *b;
}

}  // namespace tovik
