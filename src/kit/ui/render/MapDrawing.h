#pragma once

#include "kit/graphics/Color.h"

namespace tovik::kit {
class ImageContext;
}

namespace tovik::kit::ui {

class MapView;

// A map without tiles: a plain land colour with the lines of latitude and longitude
// at a round step for the region shown, labelled with their degrees (a person reads
// where the map lies), the overlays by their renderers, and a pin
// for each annotation that has no view of its own (those views draw themselves).
class MapDrawing {
public:
    static const Color& landColor();
    static const Color& gridColor();
    static const Color& gridLabelColor();
    static const Color& pinColor();
    // Degrees between grid lines for a span: a 1, 2 or 5 times a power of ten that
    // gives at most eight lines across.
    static double gridStep(double spanDegrees);
    static void draw(ImageContext& context, MapView& map);
};

}  // namespace tovik::kit::ui
