#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace tovik {

// The records the settings screens describe their tables with. The kind numbers
// belong to each screen; a screen that sizes a row keeps the height here and later
// hands it to the cell.

// A section: its title and the screen's own section kind.
struct SettingsSectionEntry {
    std::string sectionName;
    int32_t sectionType = 0;
    float height = 0;

    static SettingsSectionEntry initWithSectionName(std::string name, int32_t sectionType) {
        return {std::move(name), sectionType, 0};
    }
};

// A row of a one-section screen: its title and the screen's own row kind.
struct SettingsSectionRowEntry {
    std::string name;
    int32_t rowType = 0;
    float height = 0;

    static SettingsSectionRowEntry initWithName(std::string name, int32_t rowType) {
        return {std::move(name), rowType, 0};
    }
};

// A row inside one of several sections.
struct SettingsRowEntry {
    std::string rowName;
    int32_t rowType = 0;
    float height = 0;

    static SettingsRowEntry initWithRowName(std::string rowName, int32_t rowType) {
        return {std::move(rowName), rowType, 0};
    }
};

}  // namespace tovik
