#include "kit/graphics/ImagePainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kit/graphics/ImageContext.h"
#include "kit/graphics/TextLayout.h"

namespace tovik::kit {

namespace {

using Kind = ImageRecipe::Kind;

// The colour mixed towards white (amount > 0) or black (amount < 0).
Color tinted(const Color& color, double amount) {
    const double target = amount > 0 ? 1.0 : 0.0;
    const double share = std::abs(amount);
    auto mix = [&](double component) { return component + (target - component) * share; };
    return Color::rgb(mix(color.red), mix(color.green), mix(color.blue), color.alpha);
}

Color withAlpha(const Color& color, double alpha) { return Color::rgb(color.red, color.green, color.blue, alpha); }

// The glyph of the ligature centred in the rectangle, as large as its smaller side.
void drawGlyph(ImageContext& context, const std::string& ligature, Rect rect, const Color& color) {
    const double side = std::min(rect.width(), rect.height());
    context.drawTextLine(ligature, rect, Font::iconFont(side), color, ImageContext::TextAlign::Center);
}

// A short text as large as fits: at most 42% of the height, within the width.
void drawLabel(ImageContext& context, const std::string& text, Rect rect, const Color& color) {
    Font font = Font::boldSystemFont(rect.height() * 0.42);
    const double width = TextLayout::measure(text, font, 0, TextLayout::Lines::Single).width;
    if (width > rect.width() * 0.92) font = font.withSize(font.pointSize * rect.width() * 0.92 / width);
    context.drawTextLine(text, rect, font, color, ImageContext::TextAlign::Center);
}

void drawDisc(ImageContext& context, Point center, double radius, const Color& color) {
    context.addArc(center, radius, 0, 2 * std::numbers::pi);
    context.closePath();
    context.fillPath(color);
}

// A face whose rounded corners fit inside the caps the styles give (5 points and more).
void drawButton(ImageContext& context, Rect rect, const Color& color) {
    const double radius = std::min(5.0, std::min(rect.width(), rect.height()) / 4);
    context.fillRoundedGradient(rect, radius, {0.5, 0}, {0.5, 1}, {tinted(color, 0.12), color}, {});
    context.strokeRoundedRectInside(rect, radius, 1, tinted(color, -0.25));
}

void drawTalkButton(ImageContext& context, Rect rect, const Color& color) {
    const double side = std::min(rect.width(), rect.height());
    const Point center{rect.x() + rect.width() / 2, rect.y() + rect.height() / 2};
    const Rect disc{center.x - side / 2, center.y - side / 2, side, side};
    // Shaded darker only, so that the disc keeps its colour's contrast with the screen.
    context.fillRoundedGradient(disc, side / 2, {0.5, 0}, {0.5, 1}, {color, tinted(color, -0.2)}, {});
    context.strokeRoundedRectInside(disc, side / 2, side / 40, withAlpha(Color::whiteColor(), 0.6));
    drawGlyph(context, "mic", {center.x - side * 0.25, center.y - side * 0.25, side * 0.5, side * 0.5},
              Color::whiteColor());
}

// Ticks around the circle, as a level meter's scale.
void drawMeter(ImageContext& context, Rect rect, const Color& color) {
    const double side = std::min(rect.width(), rect.height());
    const Point center{rect.x() + rect.width() / 2, rect.y() + rect.height() / 2};
    const double outer = side / 2 - side / 60, inner = outer - side / 18;
    constexpr int kTicks = 60;
    context.setLineCap(ImageContext::LineCap::Round);
    for (int tick = 0; tick < kTicks; ++tick) {
        const double angle = 2 * std::numbers::pi * tick / kTicks;
        context.moveToPoint({center.x + inner * std::cos(angle), center.y + inner * std::sin(angle)});
        context.addLineToPoint({center.x + outer * std::cos(angle), center.y + outer * std::sin(angle)});
    }
    context.strokePath(color, side / 90);
}

// A rounded square of the colour holding a white speech bubble with three bars of
// sound in it: a voice that is sent.
void drawLogo(ImageContext& context, Rect rect, const Color& color) {
    const double side = std::min(rect.width(), rect.height());
    const Rect square{rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side};
    context.fillRoundedGradient(square, side * 0.22, {0, 0}, {1, 1}, {tinted(color, 0.2), tinted(color, -0.2)}, {});
    const Rect bubble{square.x() + side * 0.18, square.y() + side * 0.2, side * 0.64, side * 0.48};
    context.fillRoundedRect(bubble, side * 0.14, Color::whiteColor());
    context.moveToPoint({bubble.x() + side * 0.14, (bubble.y() + bubble.height()) - 1});
    context.addLineToPoint({bubble.x() + side * 0.1, (bubble.y() + bubble.height()) + side * 0.16});
    context.addLineToPoint({bubble.x() + side * 0.32, (bubble.y() + bubble.height()) - 1});
    context.closePath();
    context.fillPath(Color::whiteColor());
    const double bar = side * 0.06, middle = bubble.y() + bubble.height() / 2;
    const double heights[] = {0.14, 0.26, 0.36, 0.26, 0.14};
    for (int i = 0; i < 5; ++i) {
        const double height = side * heights[i];
        const double x = bubble.x() + bubble.width() / 2 + (i - 2) * bar * 1.8 - bar / 2;
        context.fillRoundedRect({x, middle - height / 2, bar, height}, bar / 2, color);
    }
}

enum class DotPart { Whole, Ground, Glyph };

// A disc of the colour with a darker rim, and the glyph of the argument, if any, in
// white on it; or either part alone.
void drawDot(ImageContext& context, const ImageRecipe& recipe, DotPart part) {
    const double side = std::min(recipe.size.width, recipe.size.height);
    const Point center{recipe.size.width / 2, recipe.size.height / 2};
    if (part != DotPart::Glyph) {
        drawDisc(context, center, side * 0.4, tinted(recipe.color, -0.2));
        drawDisc(context, center, side * 0.4 - std::max(1.0, side / 16), recipe.color);
    }
    if (part != DotPart::Ground && !recipe.argument.empty())
        drawGlyph(context, recipe.argument, {center.x - side * 0.28, center.y - side * 0.28, side * 0.56, side * 0.56},
                  Color::whiteColor());
}

// Whether the recipe draws a glyph on nothing (a dot bearing one among them), which a
// person reads by its shape against what lies under it. The other kinds fill their
// size and a screen lays them under its content, or are a plain mark of colour (a
// presence dot, a ring round a picture) told by its hue beside the name it marks; a
// glyph of a colour one sees through is a watermark, drawn faint under the content.
bool drawsAnIcon(const ImageRecipe& recipe) {
    if (recipe.kind == Kind::Dot) return !recipe.argument.empty();
    return (recipe.kind == Kind::Glyph || recipe.kind == Kind::Label) && recipe.color.alpha >= 1;
}

void draw(ImageContext& context, const ImageRecipe& recipe) {
    const Rect whole{{0, 0}, recipe.size};
    const double side = std::min(recipe.size.width, recipe.size.height);
    const Point center{recipe.size.width / 2, recipe.size.height / 2};
    const Color& color = recipe.color;
    switch (recipe.kind) {
        case Kind::Glyph: drawGlyph(context, recipe.argument, whole, color); break;
        case Kind::Badge:
            context.fillRect(whole, color);
            drawGlyph(context, recipe.argument,
                      {center.x - side * 0.3, center.y - side * 0.3, side * 0.6, side * 0.6},
                      Color::whiteColor());
            break;
        case Kind::Label: drawLabel(context, recipe.argument, whole, color); break;
        case Kind::Dot: drawDot(context, recipe, DotPart::Whole); break;
        case Kind::Ring:
            context.addArc(center, side / 2 - side / 40, 0, 2 * std::numbers::pi);
            context.strokePath(color, side / 20);
            break;
        case Kind::Button: drawButton(context, whole, color); break;
        case Kind::Header: {
            // The bottom corners lie below the image: only the top ones show.
            const double radius = std::min(recipe.size.height, recipe.size.width / 2);
            context.fillRoundedRect({0, 0, recipe.size.width, recipe.size.height + radius}, radius, color);
            context.fillRect({radius, 0, recipe.size.width - 2 * radius, std::max(0.5, recipe.size.height / 10)},
                             tinted(color, 0.3));
            break;
        }
        case Kind::Fill: context.fillRect(whole, color); break;
        case Kind::Underline:
            context.fillRect(whole, color);
            context.fillRect({0, recipe.size.height - 1, recipe.size.width, 1}, tinted(color, -0.45));
            break;
        case Kind::Shade:
            if (recipe.argument == "down")
                context.fillVerticalGradient(color, withAlpha(color, 0));
            else
                context.fillVerticalGradient(withAlpha(color, 0), color);
            break;
        case Kind::Tab:
            context.fillRect(whole, color);
            context.fillRect({0, recipe.size.height - 3, recipe.size.width, 3}, tinted(color, -0.55));
            break;
        case Kind::TalkButton: drawTalkButton(context, whole, color); break;
        case Kind::Meter: drawMeter(context, whole, color); break;
        case Kind::Logo: drawLogo(context, whole, color); break;
    }
}

}  // namespace

std::shared_ptr<Image> ImagePainter::paint(const std::string& name, const ImageRecipe& recipe, double scale) {
    ImageContext context(recipe.size, false, scale);
    draw(context, recipe);
    auto image = Image::named(context.takeImage(), name);
    if (!drawsAnIcon(recipe)) return image;
    if (recipe.kind != Kind::Dot) return Image::asIcon(std::move(image));
    const auto part = [&](DotPart which) {
        ImageContext alone(recipe.size, false, scale);
        drawDot(alone, recipe, which);
        return alone.takeImage();
    };
    return Image::asIcon(std::move(image), part(DotPart::Ground), part(DotPart::Glyph));
}

}  // namespace tovik::kit
