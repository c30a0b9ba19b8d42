#include <gtest/gtest.h>

#include <memory>

#include "kit/graphics/ImageContext.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/render/Renderer.h"

// An image view with caps draws its image resizable: the caps at their size, only the
// middle stretched; without caps the whole image is stretched.
namespace tovik::kit::ui {
namespace {

// Three points across: a red cap, a green middle and a blue cap.
std::shared_ptr<Image> threeBands() {
    ImageContext context({3, 1}, false, 1);
    context.fillRect({0, 0, 1, 1}, Color::redColor());
    context.fillRect({1, 0, 1, 1}, Color::greenColor());
    context.fillRect({2, 0, 1, 1}, Color::blueColor());
    return context.takeImage();
}

Pixel drawnAt(std::optional<EdgeInsets> caps, int x) {
    auto view = std::make_shared<ImageView>();
    view->setFrame({0, 0, 30, 1});
    view->image = threeBands();
    view->capInsets = caps;
    return Renderer::render(*view, 1)->pixelAt(x, 0);
}

TEST(ResizableImageView, KeepsTheCapsAndStretchesTheMiddle) {
    const EdgeInsets caps{0, 1, 0, 1};
    EXPECT_EQ(drawnAt(caps, 0), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(drawnAt(caps, 5), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(drawnAt(caps, 24), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(drawnAt(caps, 29), (Pixel{0, 0, 255, 255}));
}

// Stretched smoothly: a tenth of the way in is still (almost all) the red cap.
TEST(ResizableImageView, WithoutCapsStretchesTheWholeImage) {
    const Pixel nearLeft = drawnAt(std::nullopt, 3), nearRight = drawnAt(std::nullopt, 26);
    EXPECT_GT(nearLeft.red, 200);
    EXPECT_LT(nearLeft.green, 60);
    EXPECT_GT(nearRight.blue, 200);
    EXPECT_LT(nearRight.green, 60);
}

}  // namespace
}  // namespace tovik::kit::ui
