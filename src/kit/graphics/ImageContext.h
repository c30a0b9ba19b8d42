#pragma once

#include <memory>
#include <optional>
#include <vector>
#include <string>

#include "kit/graphics/AffineTransform.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/Ink.h"

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

namespace tovik::kit {

// A bitmap to draw into, sized in points at a scale; image() answers what was drawn.
// A context that is not opaque starts transparent, an opaque one black. Colours are
// clamped into 0 to 1 when drawn. One thread at a time.
class ImageContext {
public:
    enum class TextMode { Fill, Stroke };
    enum class TextAlign { Left, Center, Right };
    // How a stroke ends at a path's open ends, and how it turns at its corners.
    enum class LineCap { Butt, Round, Square };
    enum class LineJoin { Miter, Round, Bevel };

    // scale 0 means the screen's scale.
    ImageContext(Size size, bool opaque = false, double scale = 0);
    ~ImageContext();
    ImageContext(const ImageContext&) = delete;
    ImageContext& operator=(const ImageContext&) = delete;

    Size size() const { return size_; }
    double scale() const { return scale_; }

    // Draws the image scaled into the rectangle (points), with good interpolation.
    void drawImage(const Image& image, Rect rect);
    // The same for an image that is an icon rather than a picture: a listener for ink
    // is told of it (of its glyph, over the ground it bears).
    void drawIcon(const Image& image, Rect rect);
    // The same, upside down (as a bottom-up drawing context would draw it).
    void drawImageFlipped(const Image& image, Rect rect);
    // Draws the image into the rectangle with its caps (points from each edge) kept at
    // their size and only the middle stretched, so a frame keeps its edges at any size;
    // caps wider or taller than the rectangle shrink in proportion.
    void drawStretchableImage(const Image& image, EdgeInsets caps, Rect rect);
    void fillRect(Rect rect, const Color& color);
    // The rectangle with its edges moved to the nearest whole device pixels (while
    // nothing turns or skews the drawing). Two opaque fills that meet inside a pixel
    // each cover only part of it, and what lies under both shows through the seam;
    // moved so, they share the pixel's edge. A sliver that would vanish stays as it is.
    Rect onWholePixels(Rect rect) const;
    // Keeps later drawing inside the rounded rectangle.
    void clipToRoundedRect(Rect rect, double radius);
    // A border of the width along the inside of the rounded rectangle.
    void strokeRoundedRectInside(Rect rect, double radius, double width, const Color& color);
    // Draws the text from the top of the rectangle, lines wrapped within its width
    // and aligned in it; Stroke outlines the glyphs with the line width.
    void drawText(const std::string& text, Rect rect, const Font& font, const Color& color,
                  TextMode mode = TextMode::Fill, double lineWidth = 1.0, TextAlign align = TextAlign::Left);
    // One line of text in the rectangle, aligned within its width, centred in its
    // height, cut with an ellipsis when too long.
    void drawTextLine(const std::string& text, Rect rect, const Font& font, const Color& color, TextAlign align);

    // The drawing state (transform, clip, line cap and join) kept and brought back.
    void saveState();
    void restoreState();
    // Later drawing goes through the transform first.
    void concatTransform(const AffineTransform& transform);
    void clipToRect(Rect rect);
    // Later drawing is gathered and then laid on at the alpha (group transparency).
    void beginTransparencyLayer();
    void endTransparencyLayer(double alpha);
    // Inside a transparency layer: the drawing from here on is the layer's mask, and
    // endMaskedLayer lays the layer on only where the mask is opaque, by its alpha.
    void beginMask();
    void endMaskedLayer();
    // Later drawing is gathered, then laid on over its own shadow: its silhouette by
    // alpha, moved by the offset, blurred over the radius (points) and filled with the
    // colour at the opacity.
    void beginShadowLayer();
    void endShadowLayer(const Color& color, double opacity, Size offset, double radius);

    // Strokes from here on end and turn so (butt ends and mitred corners at first).
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);

    // Paths: built up, then filled or stroked (which clears them).
    void moveToPoint(Point point);
    void addLineToPoint(Point point);
    void addRect(Rect rect);
    // An arc about the centre from one angle to the other (radians, clockwise on screen).
    void addArc(Point center, double radius, double startAngle, double endAngle);
    void closePath();
    void fillPath(const Color& color);
    void strokePath(const Color& color, double width);
    void fillRoundedRect(Rect rect, double radius, const Color& color);

    // A vertical gradient over the whole context, top colour first.
    void fillVerticalGradient(const Color& top, const Color& bottom);
    // A rounded rectangle filled with a linear gradient from start to end (points on
    // the unit square of the rectangle), each colour at its location from 0 to 1;
    // without locations the colours are spread evenly.
    void fillRoundedGradient(Rect rect, double radius, Point start, Point end, const std::vector<Color>& colors,
                             const std::vector<double>& locations);

    // Each text and icon drawn from now on is told to the listener (null: to none)
    // and drawn as the mode says: left out, what lies behind them shows alone.
    void listenForInk(InkListener* listener, InkDrawing drawing);
    // Texts drawn while decorating (a text's shadow) are part of what lies behind the
    // ink: drawn as they are and told to no listener.
    void setDecorating(bool decorating) { decorating_ = decorating; }

    // A copy of what was drawn so far.
    std::shared_ptr<Image> image() const;
    // What was drawn, handed over without a copy; the context draws nothing afterwards.
    std::shared_ptr<Image> takeImage();

private:
    void drawScaled(const Image& image, Rect rect, bool flipped);
    // The part of the image (points) scaled into the rectangle.
    void drawImagePart(const Image& image, Rect part, Rect rect);
    void setSource(const Color& color);
    void roundedRectPath(Rect rect, double radius);
    // The coordinate (points, along x or y) moved to the nearest edge between pixels.
    double snappedToPixel(double coordinate, bool horizontal) const;
    // The rectangle (points) in the bitmap's pixels, cut by the clip.
    Rect pixelsCovered(Rect rect) const;
    // The smaller of the shares of the rectangle's (points) width and height that the
    // clip leaves.
    double shareInsideTheClip(Rect rect) const;
    // Tells the listener of a text laid out at the point; the colour to draw it in,
    // none when it is left out.
    std::optional<Color> textInk(PangoLayout* layout, Point origin, const std::string& text, const Font& font,
                                 const Color& color);
    // Tells the listener of the ink; the colour of its mark when inks are marked.
    std::optional<Color> told(Ink& ink);
    // The icon's shape in its mark's colour, on whole device pixels.
    void markIcon(const Image& image, Rect rect, const Color& mark);

    Size size_;
    double scale_;
    cairo_surface_t* surface_;
    cairo_t* cairo_;
    InkListener* inkListener_ = nullptr;
    InkDrawing inkDrawing_ = InkDrawing::AsIs;
    size_t inksTold_ = 0;
    bool decorating_ = false;
};

}  // namespace tovik::kit
