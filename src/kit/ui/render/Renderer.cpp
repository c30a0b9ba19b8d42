/*
 * Walks a view tree and paints it into an image, either one view alone or the whole screen with
 * its windows, keyboard panel and edit menu. Every path ends in drawTree, which calls itself for
 * subviews and masks. inkOnScreen draws the screen three times and links each ink to the view it
 * came from, through a recorder that is set only while such a drawing runs. That shared pointer
 * and the layout done before drawing tie the work to the main thread.
 */
#include "kit/ui/render/Renderer.h"

#include <cxxabi.h>

#include <cassert>
#include <cstdlib>

#include "kit/graphics/ImageContext.h"
#include "kit/graphics/Screen.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/Control.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/MenuController.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"
#include "kit/ui/render/ControlDrawing.h"

namespace tovik::kit::ui {

namespace {
// Views this transparent draw nothing.
constexpr double kInvisibleAlpha = 0.001;
// Stands in the keyboard's frame as a plain panel; no keys are drawn.
const Color kKeyboardPanel = Color::white(0.82);

// The edit menu as a dark bar of its items' titles.
void drawMenu(ImageContext& context, const MenuController& menu) {
    // The bar reaches from the first item's left edge to the last one's right edge, so the frames
    // must come in order from left to right. A menu without items draws nothing.
    auto items = menu.itemFrames();
    if (items.empty()) return;
    Rect first = items.front().frame, last = items.back().frame;
    context.fillRoundedRect({first.x(), first.y(), last.x() + last.width() - first.x(), MenuController::kHeight}, 8,
                            Color::white(0.1, 0.9));
    for (const auto& item : items)
        context.drawTextLine(MenuController::titleOf(item.action), item.frame, MenuController::font(),
                             Color::whiteColor(), ImageContext::TextAlign::Center);
}

// The name of the view's actual class without its namespaces: a Label seen as a View still gives
// "Label".
std::string kindOf(const View& view) {
    const char* mangled = typeid(view).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string kind = status == 0 && plain != nullptr ? plain : mangled;
    // The demangler allocates its answer with malloc, so it is released with free once copied.
    // Freeing null after a failure does nothing.
    std::free(plain);
    if (const size_t colons = kind.rfind("::"); colons != std::string::npos) kind.erase(0, colons + 2);
    return kind;
}

// Gathers the inks of one drawing, each named by the view being drawn.
class InkRecorder : public InkListener {
public:
    // Climbs from the view to the root. The nearest identifier completes the name: a Label without
    // one inside a view called "row" becomes "Label in row", and with its own "title" it is "Label
    // title". One disabled control anywhere on the way marks the inks as inactive.
    void setView(const View& view) {
        view_ = kindOf(view);
        inactive_ = false;
        bool named = false;
        for (const View* v = &view; v != nullptr; v = v->superview().get()) {
            if (auto control = dynamic_cast<const Control*>(v); control && !control->enabled) inactive_ = true;
            if (!named && !v->accessibilityIdentifier.empty()) {
                view_ += (v == &view ? " " : " in ") + v->accessibilityIdentifier;
                named = true;
            }
        }
    }
    // Stores the name as it is now, so setView must come before the view's drawing.
    void inkDrawn(const Ink& ink) override { inks.push_back({ink, view_, inactive_}); }

    std::vector<DrawnInk> inks;

private:
    std::string view_;
    bool inactive_ = false;
};

// The recorder of the drawing under way, while inkOnScreen draws.
InkRecorder* recorder = nullptr;
}  // namespace

void Renderer::drawView(ImageContext& context, View& view) { drawTree(context, view, true); }

// With placed, the view goes where its superview puts it; without, its bounds' corner goes to the
// image's corner. A hidden or nearly transparent view ends here with its whole subtree.
void Renderer::drawTree(ImageContext& context, View& view, bool placed) {
    if (view.hidden || view.alpha <= kInvisibleAlpha) return;
    Rect b = view.bounds();
    Point c = view.center();
    context.saveState();
    if (placed) {
        // Moves the middle of the bounds to zero, applies the transform there, then moves it to
        // the centre, so that turning and scaling happen about the middle. Bounds of 100 by 40
        // centred at (70, 50) put their corner at (20, 30). A scrolled bounds origin shifts the
        // content the other way.
        context.concatTransform(AffineTransform::translation(-(b.x() + b.width() / 2), -(b.y() + b.height() / 2))
                                    .concatenating(view.transform)
                                    .concatenating(AffineTransform::translation(c.x, c.y)));
    } else {
        context.concatTransform(AffineTransform::translation(-b.x(), -b.y()));
    }
    // The layers nest: alpha outside, then mask, then shadow. They must be closed in the reverse
    // order below, each under the same condition that opened it. As one group, overlapping
    // children fade together and do not show through each other.
    bool grouped = view.alpha < 1;
    if (grouped) context.beginTransparencyLayer();
    if (view.maskView) context.beginTransparencyLayer();
    if (view.clipsToBounds) context.clipToRoundedRect(b, view.cornerRadius);
    const LayerShadow& shadow = view.layerShadow;
    bool shadowed = shadow.opacity > 0;
    if (shadowed) context.beginShadowLayer();
    if (view.backgroundColor) {
        // A square view meets its neighbours on whole pixels at any scale of the window.
        const Rect filled = view.cornerRadius > 0 ? b : context.onWholePixels(b);
        context.fillRoundedRect(filled, view.cornerRadius, *view.backgroundColor);
    }
    for (const GradientLayer& layer : view.sublayers)
        context.fillRoundedGradient(layer.frame, layer.cornerRadius, layer.startPoint, layer.endPoint, layer.colors,
                                    layer.locations);
    if (recorder != nullptr) recorder->setView(view);
    view.drawRect(context, b);
    ControlDrawing::drawContent(context, view);
    // A copy, which keeps the children alive and the loop valid if drawing one of them changes the
    // tree.
    std::vector<std::shared_ptr<View>> subviews = view.subviews();
    for (const auto& subview : subviews) drawTree(context, *subview, true);
    // The children have put their own names in the recorder; what is drawn over them belongs to
    // this view again.
    if (recorder != nullptr) recorder->setView(view);
    ControlDrawing::drawOverSubviews(context, view);
    if (view.borderWidth > 0)
        context.strokeRoundedRectInside(b, view.cornerRadius, view.borderWidth,
                                        view.borderColor.value_or(Color::blackColor()));
    if (shadowed) context.endShadowLayer(shadow.color, shadow.opacity, shadow.offset, shadow.radius);
    if (view.maskView) {
        // The mask is drawn like a subview, in this view's coordinates, after the content it is to
        // cut.
        context.beginMask();
        drawTree(context, *view.maskView, true);
        context.endMaskedLayer();
    }
    if (grouped) context.endTransparencyLayer(view.alpha);
    context.restoreState();
}

std::shared_ptr<Image> Renderer::render(View& view, double scale) {
    assert(RunLoop::isMainThread());
    // Frames must be settled before the bounds are read, as these give the image its size.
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
    drawScreen(context);
    return context.takeImage();
}

InkOnScreen Renderer::inkOnScreen(double scale) {
    InkOnScreen drawn;
    // The plain drawing comes first, without a recorder. The two after it draw the same screen
    // with the inks left out and with them marked.
    drawn.screen = renderScreen(scale);
    const auto drawnWith = [scale](InkDrawing drawing, InkRecorder& inks) {
        ImageContext context(Screen::bounds().size, true, scale);
        context.listenForInk(&inks, drawing);
        // The pointer is to a local of inkOnScreen, so it is cleared right after the drawing;
        // later drawings then record nothing.
        recorder = &inks;
        drawScreen(context);
        recorder = nullptr;
        return context.takeImage();
    };
    // Both passes report their inks. Two recorders keep the second pass from adding each one
    // again, and only the first list is returned.
    InkRecorder inks, sameInks;
    drawn.behind = drawnWith(InkDrawing::LeftOut, inks);
    drawn.marked = drawnWith(InkDrawing::Marked, sameInks);
    drawn.inks = std::move(inks.inks);
    return drawn;
}

void Renderer::drawScreen(ImageContext& context) {
    context.fillRect({{}, Screen::bounds().size}, Color::blackColor());
    // Starts as done when no keyboard is shown, so neither place below draws it.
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
    // No window at alert level came up, so the keyboard goes over all of them.
    if (!keyboardDrawn) context.fillRect(Keyboard::frame(), kKeyboardPanel);
    // Last of all, so the edit menu lies over the windows and the keyboard.
    drawMenu(context, MenuController::sharedMenuController());
}

}  // namespace tovik::kit::ui
