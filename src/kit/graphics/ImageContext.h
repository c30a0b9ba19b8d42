#pragma once

#include <memory>
#include <string>

#include "kit/graphics/Color.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"

typedef struct _cairo cairo_t;

namespace tovik::kit {

// A bitmap to draw into, sized in points at a scale; image() answers what was drawn.
// A context that is not opaque starts transparent, an opaque one black. Colours are
// clamped into 0 to 1 when drawn. One thread at a time.
class ImageContext {
public:
    enum class TextMode { Fill, Stroke };

    // scale 0 means the screen's scale.
    ImageContext(Size size, bool opaque = false, double scale = 0);
    ~ImageContext();
    ImageContext(const ImageContext&) = delete;
    ImageContext& operator=(const ImageContext&) = delete;

    Size size() const { return size_; }
    double scale() const { return scale_; }

    // Draws the image scaled into the rectangle (points), with good interpolation.
    void drawImage(const Image& image, Rect rect);
    // The same, upside down (as a bottom-up drawing context would draw it).
    void drawImageFlipped(const Image& image, Rect rect);
    void fillRect(Rect rect, const Color& color);
    // Keeps later drawing inside the rounded rectangle.
    void clipToRoundedRect(Rect rect, double radius);
    // A border of the width along the inside of the rounded rectangle.
    void strokeRoundedRectInside(Rect rect, double radius, double width, const Color& color);
    // Draws the text from the top left of the rectangle, lines wrapped within its
    // width; Stroke outlines the glyphs with the line width.
    void drawText(const std::string& text, Rect rect, const Font& font, const Color& color,
                  TextMode mode = TextMode::Fill, double lineWidth = 1.0);
    // Maps all later drawing through the transform (points), after the transforms
    // given before.
    void concatTransform(const AffineTransform& transform);
    // A vertical gradient over the whole context, top colour first.
    void fillVerticalGradient(const Color& top, const Color& bottom);

    // A copy of what was drawn so far.
    std::shared_ptr<Image> image() const;

private:
    void drawScaled(const Image& image, Rect rect, bool flipped);
    void setSource(const Color& color);
    void roundedRectPath(Rect rect, double radius);

    Size size_;
    double scale_;
    cairo_surface_t* surface_;
    cairo_t* cairo_;
};

}  // namespace tovik::kit
