#pragma once

#include <memory>

namespace tovik {

namespace kit::ui {
class MapView;
}

// The application's one map view: made on first use and reused by every map
// screen, so a screen opened again shows the map as it was left.
class MapKitHelper {
public:
    static std::shared_ptr<kit::ui::MapView> sharedMapView();
};

}  // namespace tovik
