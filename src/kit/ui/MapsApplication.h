#pragma once

#include <string>

#include "kit/location/LocationCoordinate.h"

namespace tovik::kit::ui {

// A place as a maps application takes it: where it is and what to call it.
struct MapItem {
    std::string name;
    LocationCoordinate coordinate;
};

// The desktop has no maps application. A place opened in it goes to the Outbox as a
// "maps" entry (its name, coordinate and whether directions to it were asked) and
// goes nowhere; a notice naming it shows over the key window for kNoticeSeconds, so
// that a person sees where the place went. Main thread only.
class MapsApplication {
public:
    static constexpr double kNoticeSeconds = 2.5;
    static constexpr const char* kNoticeTitle = "Maps";

    // False, with nothing shown, when the Outbox cannot take it.
    static bool openMapItem(const MapItem& item, bool directions);
};

}  // namespace tovik::kit::ui
