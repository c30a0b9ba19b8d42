#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/graphics/Image.h"
#include "kit/graphics/Ink.h"

namespace tovik::kit {
class ImageContext;
}

namespace tovik::kit::ui {

class View;

// A text run or an icon on the screen and the view that drew it.
struct DrawnInk {
    Ink ink;
    // The view's kind and its accessibility identifier, or the nearest identifier above it.
    std::string view;
    // Drawn by a disabled control, which need not be read.
    bool inactive = false;
};

// The screen, the same screen without its texts and icons (what lies behind them),
// the screen with each text and icon in its mark colour (where it still shows), and
// each text and icon drawn, in the order drawn.
struct InkOnScreen {
    std::shared_ptr<Image> screen;
    std::shared_ptr<Image> behind;
    std::shared_ptr<Image> marked;
    std::vector<DrawnInk> inks;
};

// Draws a view tree with kit/graphics: backgrounds, corners, borders, shadows, clips,
// masks, alpha as a group, transforms, the controls plainly (labels with their text
// shadows, images, buttons, text fields with secrets masked, switches, sliders, table
// separators), each view's own drawing. Hidden and fully transparent views are skipped with all they contain.
// Main thread only.
class Renderer {
public:
    // The view and what it contains, as an image of its bounds at the scale
    // (0: the screen's).
    static std::shared_ptr<Image> render(View& view, double scale = 0);
    // Every shown window, lowest level first, as the screen at the scale; the keyboard,
    // while up, as a plain panel of its frame under the alerts; the edit menu on top.
    static std::shared_ptr<Image> renderScreen(double scale = 0);
    // renderScreen's image, with what its texts and icons are drawn over.
    static InkOnScreen inkOnScreen(double scale = 0);
    // Draws the view at its frame into the context (whose origin is its superview's).
    static void drawView(ImageContext& context, View& view);

private:
    static void drawScreen(ImageContext& context);
    // placed: through the view's frame and transform; else at the context's origin.
    static void drawTree(ImageContext& context, View& view, bool placed);
};

}  // namespace tovik::kit::ui
