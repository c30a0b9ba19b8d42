#include "kit/ui/render/Renderer.h"

#include <cassert>

#include "kit/graphics/ImageContext.h"
#include "kit/graphics/Screen.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/MenuController.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"
#include "kit/ui/render/ControlDrawing.h"

namespace tovik::kit::ui {

namespace {
// Views this transparent draw nothing.
constexpr double kInvisibleAlpha = 0.001;
const Color kKeyboardPanel = Color::white(0.82);

// The edit menu as a dark bar of its items' titles.
void drawMenu(ImageContext& context, const MenuController& menu) {
    auto items = menu.itemFrames();
    if (items.empty()) return;
    Rect first = items.front().frame, last = items.back().frame;
    context.fillRoundedRect({first.x(), first.y(), last.x() + last.width() - first.x(), MenuController::kHeight}, 8,
                            Color::white(0.1, 0.9));
    for (const auto& item : items)
        context.drawTextLine(MenuController::titleOf(item.action), item.frame, MenuController::font(),
                             Color::whiteColor(), ImageContext::TextAlign::Center);
}
}  // namespace

void Renderer::drawView(ImageContext& context, View& view) { drawTree(context, view, true); }

void Renderer::drawTree(ImageContext& context, View& view, bool placed) {
    if (view.hidden || view.alpha <= kInvisibleAlpha) return;
    Rect b = view.bounds();
    Point c = view.center();
    context.saveState();
    if (placed) {
        context.concatTransform(AffineTransform::translation(-(b.x() + b.width() / 2), -(b.y() + b.height() / 2))
                                    .concatenating(view.transform)
                                    .concatenating(AffineTransform::translation(c.x, c.y)));
    } else {
        context.concatTransform(AffineTransform::translation(-b.x(), -b.y()));
    }
    bool grouped = view.alpha < 1;
    if (grouped) context.beginTransparencyLayer();
    if (view.maskView) context.beginTransparencyLayer();
    if (view.clipsToBounds) context.clipToRoundedRect(b, view.cornerRadius);
    const LayerShadow& shadow = view.layerShadow;
    bool shadowed = shadow.opacity > 0;
    if (shadowed) context.beginShadowLayer();
    if (view.backgroundColor) context.fillRoundedRect(b, view.cornerRadius, *view.backgroundColor);
    for (const GradientLayer& layer : view.sublayers)
        context.fillRoundedGradient(layer.frame, layer.cornerRadius, layer.startPoint, layer.endPoint, layer.colors,
                                    layer.locations);
    view.drawRect(context, b);
    ControlDrawing::drawContent(context, view);
    std::vector<std::shared_ptr<View>> subviews = view.subviews();
    for (const auto& subview : subviews) drawTree(context, *subview, true);
    ControlDrawing::drawOverSubviews(context, view);
    if (view.borderWidth > 0)
        context.strokeRoundedRectInside(b, view.cornerRadius, view.borderWidth,
                                        view.borderColor.value_or(Color::blackColor()));
    if (shadowed) context.endShadowLayer(shadow.color, shadow.opacity, shadow.offset, shadow.radius);
    if (view.maskView) {
        context.beginMask();
        drawTree(context, *view.maskView, true);
        context.endMaskedLayer();
    }
    if (grouped) context.endTransparencyLayer(view.alpha);
    context.restoreState();
}

std::shared_ptr<Image> Renderer::render(View& view, double scale) {
    assert(RunLoop::isMainThread());
    view.layoutIfNeeded();
    Rect b = view.bounds();
    ImageContext context(b.size, false, scale);
    // Its own frame and transform place it in its superview, not in its image.
    drawTree(context, view, false);
    return context.takeImage();
}

std::shared_ptr<Image> Renderer::renderScreen(double scale) {
    assert(RunLoop::isMainThread());
    ImageContext context(Screen::bounds().size, true, scale);
    context.fillRect({{}, Screen::bounds().size}, Color::blackColor());
    bool keyboardDrawn = !Keyboard::isVisible();
    for (const auto& window : Window::windows()) {
        // The keyboard lies over the application and under alerts.
        if (!keyboardDrawn && window->windowLevel >= Window::kLevelAlert) {
            context.fillRect(Keyboard::frame(), kKeyboardPanel);
            keyboardDrawn = true;
        }
        window->layoutIfNeeded();
        drawView(context, *window);
    }
    if (!keyboardDrawn) context.fillRect(Keyboard::frame(), kKeyboardPanel);
    drawMenu(context, MenuController::sharedMenuController());
    return context.takeImage();
}

}  // namespace tovik::kit::ui
