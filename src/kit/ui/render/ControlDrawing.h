#pragma once

namespace tovik::kit {
class ImageContext;
}

namespace tovik::kit::ui {

class View;

// The plain look of the controls and texts a view may be, drawn in its own
// coordinates; other views draw nothing here.
class ControlDrawing {
public:
    static void drawContent(ImageContext& context, View& view);
    // What such a view lays over its subviews (a table's separators).
    static void drawOverSubviews(ImageContext& context, View& view);
};

}  // namespace tovik::kit::ui
