#include "media/MapKitHelper.h"

#include "kit/ui/MapView.h"

namespace tovik {

std::shared_ptr<kit::ui::MapView> MapKitHelper::sharedMapView() {
    // Lives until the process ends: a screen may still hold it while statics go.
    static const auto* view = new std::shared_ptr<kit::ui::MapView>(std::make_shared<kit::ui::MapView>());
    return *view;
}

}  // namespace tovik
