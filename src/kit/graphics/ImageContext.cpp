/*
 * Draws shapes, images and text into a cairo ARGB32 bitmap through coordinates in points, and
 * hands the result out as an Image. The methods share one cairo context, so the transform, clip
 * and path that one leaves behind act on the next, and save and restore calls must pair up. While
 * an ink listener is set, icons and texts that are not outlines pass through told(), which numbers
 * them and settles whether they are drawn in a mark colour. Layers open with a begin call and are
 * composited by the matching end call, innermost first.
 */
#include "kit/graphics/ImageContext.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "kit/graphics/AlphaBlur.h"
#include "kit/graphics/PangoText.h"
#include "kit/graphics/Screen.h"

namespace tovik::kit {

namespace {
// Rounds to the nearest whole pixel: 10.3 points at scale 2 are 20.6, so 21 pixels. The upper
// bound equals Image::kMaxSide. A side cut down to it keeps its scale, so drawing past the edge is
// lost rather than shrunk to fit.
int pixels(double points, double scale) {
    double value = std::lround(points * scale);
    return static_cast<int>(std::clamp(value, 0.0, 16384.0));
}

PangoAlignment pangoAlignment(ImageContext::TextAlign align) {
    switch (align) {
        case ImageContext::TextAlign::Center: return PANGO_ALIGN_CENTER;
        case ImageContext::TextAlign::Right: return PANGO_ALIGN_RIGHT;
        case ImageContext::TextAlign::Left: break;
    }
    return PANGO_ALIGN_LEFT;
}

// The image scaled into the rectangle of the cairo context's user space, with good
// interpolation, upside down when flipped.
void paintScaled(cairo_t* cairo, const Image& image, Rect rect, bool flipped) {
    cairo_save(cairo);
    // When flipped, the origin moves to the bottom edge and y runs upwards. For a picture 100
    // pixels high in a rectangle at y 10 and 50 high, the origin is 60 and the factor -0.5, so row
    // 0 lies at 60 and the last edge at 10.
    cairo_translate(cairo, rect.x(), flipped ? rect.y() + rect.height() : rect.y());
    // Callers must have ruled out an empty image and an empty rectangle: the one divides by zero
    // here, the other gives a scale that cairo cannot invert.
    const double sy = rect.height() / image.pixelHeight();
    cairo_scale(cairo, rect.width() / image.pixelWidth(), flipped ? -sy : sy);
    cairo_set_source_surface(cairo, image.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_GOOD);
    // Padding repeats the border pixels for the filter; without it the edges would blend with
    // transparency and look soft. Padding has no end, so the fill below is held to the picture's
    // own rectangle.
    cairo_pattern_set_extend(cairo_get_source(cairo), CAIRO_EXTEND_PAD);
    cairo_rectangle(cairo, 0, 0, image.pixelWidth(), image.pixelHeight());
    cairo_fill(cairo);
    cairo_restore(cairo);
}
}  // namespace

// Negative sides count as 0, and a scale that is not positive is replaced by the screen's.
ImageContext::ImageContext(Size size, bool opaque, double scale)
    : size_{std::max(0.0, size.width), std::max(0.0, size.height)}, scale_(scale > 0 ? scale : Screen::scale()) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels(size_.width, scale_), pixels(size_.height, scale_));
    cairo_ = cairo_create(surface_);
    // The bitmap has an alpha channel either way: opaque only means that it starts as solid black
    // instead of transparent.
    if (opaque) {
        cairo_set_source_rgb(cairo_, 0, 0, 0);
        cairo_paint(cairo_);
    }
    // From here on user space is in points and device space in pixels, which the conversions
    // between the two below rely on.
    cairo_scale(cairo_, scale_, scale_);
}

// After takeImage() these are the empty replacements, so the destructor never releases a surface
// that an Image has taken over.
ImageContext::~ImageContext() {
    cairo_destroy(cairo_);
    cairo_surface_destroy(surface_);
}

// A colour that carries a pattern is tiled and its components are ignored. Cairo fixes a pattern
// to the transform in force when it is set, so the tiles start at the user space origin of that
// moment.
void ImageContext::setSource(const Color& color) {
    if (color.pattern != nullptr) {
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(color.pattern->surface());
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        cairo_matrix_t matrix;
        // A pattern matrix leads from user space to the pattern's pixels, so it multiplies by the
        // scale: a tile 40 pixels wide at scale 2 repeats every 20 points.
        cairo_matrix_init_scale(&matrix, color.pattern->scale(), color.pattern->scale());
        cairo_pattern_set_matrix(pattern, &matrix);
        cairo_set_source(cairo_, pattern);
        // The context holds a reference of its own to the pattern, so ours can go at once.
        cairo_pattern_destroy(pattern);
        return;
    }
    Color c = color.clamped();
    cairo_set_source_rgba(cairo_, c.red, c.green, c.blue, c.alpha);
}

// Replaces the current path. The radius is held to half the shorter side, so that opposite corners
// cannot overlap: 50 in a rectangle of 100 by 20 becomes 10.
void ImageContext::roundedRectPath(Rect rect, double radius) {
    double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    cairo_new_path(cairo_);
    // Square corners as a plain rectangle: cairo fills and clips those far faster.
    if (!(r > 0)) {
        cairo_rectangle(cairo_, x, y, w, h);
        return;
    }
    constexpr double pi = std::numbers::pi;
    // With y growing downwards the angles run clockwise, from the top right corner round to the
    // top left. Cairo joins each arc to the end of the one before by a line, which makes the
    // straight sides.
    cairo_arc(cairo_, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cairo_, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cairo_, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cairo_, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cairo_);
}

void ImageContext::drawImage(const Image& image, Rect rect) { drawScaled(image, rect, false); }

// Without a listener this is plain drawImage(). With one, the icon is told before the drawing mode
// is looked at, so it uses up a number even when it is left out, and the numbering agrees between
// modes.
void ImageContext::drawIcon(const Image& image, Rect rect) {
    if (inkListener_ != nullptr) {
        Ink ink;
        ink.kind = Ink::Kind::Icon;
        ink.text = image.name();
        ink.pixels = pixelsCovered(rect);
        ink.shownShare = shareInsideTheClip(rect);
        const std::optional<Color> mark = told(ink);
        // The ground an icon bears is what its glyph lies on, not ink.
        const Image* ground = image.ground().get();
        if (inkDrawing_ == InkDrawing::LeftOut) {
            if (ground != nullptr) drawImage(*ground, rect);
            return;
        }
        // The ground keeps its own colours and the glyph alone is marked; an image with a ground
        // must therefore have a glyph too. An image without pixels goes on to drawImage(), which
        // draws nothing.
        if (mark && image.pixelWidth() > 0 && image.pixelHeight() > 0) {
            if (ground != nullptr) drawImage(*ground, rect);
            markIcon(ground != nullptr ? *image.glyph() : image, rect, *mark);
            return;
        }
    }
    drawImage(image, rect);
}

// Each device pixel that the icon covers at least half as much as its most opaque one
// is marked whole, and no other: a thin glyph covers none of its pixels whole, and an
// icon drawn translucent none at all, yet a person sees them.
void ImageContext::markIcon(const Image& image, Rect rect, const Color& mark) {
    // The part in sight, widened to whole pixels: from 3.4 to 10.2 the mask starts at 3 and is 8
    // wide. An empty rectangle or one outside the clip ends here, before paintScaled() could meet
    // a scale of zero.
    const Rect box = pixelsCovered(rect);
    const int left = int(std::floor(box.x())), top = int(std::floor(box.y()));
    const int width = int(std::ceil(box.x() + box.width())) - left;
    const int height = int(std::ceil(box.y() + box.height())) - top;
    if (width <= 0 || height <= 0) return;
    // The icon's coverage of each pixel, drawn as the screen draws the icon.
    cairo_surface_t* shape = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t* drawing = cairo_create(shape);
    cairo_matrix_t placed;
    cairo_get_matrix(cairo_, &placed);
    // Cairo applies the later transform first: points go through the context's own matrix to
    // device pixels and are then shifted, so that device pixel (left, top) becomes the mask's (0,
    // 0).
    cairo_translate(drawing, -left, -top);
    cairo_transform(drawing, &placed);
    paintScaled(drawing, image, rect, false);
    cairo_destroy(drawing);
    // Cairo must finish its pending drawing before the bytes are read directly, and be told below
    // that they have changed.
    cairo_surface_flush(shape);
    unsigned char* coverage = cairo_image_surface_get_data(shape);
    const int stride = cairo_image_surface_get_stride(shape);
    unsigned char most = 0;
    for (int y = 0; y < height; ++y)
        most = std::max(most, *std::max_element(coverage + y * stride, coverage + y * stride + width));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char& pixel = coverage[y * stride + x];
            // With a highest coverage of 128, a pixel of 64 becomes 255 and one of 63 becomes 0.
            // The test for a highest above 0 keeps a wholly transparent icon from marking its
            // entire box.
            pixel = most > 0 && 2 * pixel >= most ? 255 : 0;
        }
    cairo_surface_mark_dirty(shape);
    cairo_save(cairo_);
    // The mask is already in device pixels, so the transform must not act on it again. The clip
    // stays in force, since cairo does not move it with the transform.
    cairo_identity_matrix(cairo_);
    setSource(mark);
    cairo_mask_surface(cairo_, shape, left, top);
    cairo_restore(cairo_);
    cairo_surface_destroy(shape);
}

// Each call restarts the numbering at 0, so the same drawing repeated under a new listener gets
// the same numbers. Without a listener the mode falls back to AsIs.
void ImageContext::listenForInk(InkListener* listener, InkDrawing drawing) {
    inkListener_ = listener;
    inkDrawing_ = listener != nullptr ? drawing : InkDrawing::AsIs;
    inksTold_ = 0;
}

// Needs a listener; callers check for one first. The number is used up even when the ink covers no
// pixel and the listener is not called, so clipping one ink does not shift the marks of those
// after it. Answers a colour in Marked mode only.
std::optional<Color> ImageContext::told(Ink& ink) {
    const size_t index = inksTold_++;
    ink.mark = index;
    if (ink.pixels.width() > 0 && ink.pixels.height() > 0) inkListener_->inkDrawn(ink);
    if (inkDrawing_ != InkDrawing::Marked) return std::nullopt;
    const Pixel mark = Ink::markOf(index);
    return Color::rgb255(mark.red, mark.green, mark.blue);
}

// The bounds, in device pixels, of the part of the rectangle inside both the clip and the bitmap;
// an empty rectangle when nothing is left. At scale 2, an unclipped (10, 10, 20, 20) gives (20,
// 20, 40, 40). Fractions of a pixel are kept.
Rect ImageContext::pixelsCovered(Rect rect) const {
    double clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    cairo_clip_extents(cairo_, &clipLeft, &clipTop, &clipRight, &clipBottom);
    const double left = std::max(rect.x(), clipLeft), top = std::max(rect.y(), clipTop);
    const double right = std::min(rect.x() + rect.width(), clipRight);
    const double bottom = std::min(rect.y() + rect.height(), clipBottom);
    if (!(right > left) || !(bottom > top)) return {};
    // All four corners are converted, because under a rotation any of them may be the outermost.
    double xs[] = {left, right, left, right}, ys[] = {top, top, bottom, bottom};
    for (int i = 0; i < 4; ++i) cairo_user_to_device(cairo_, &xs[i], &ys[i]);
    const double x0 = std::max(0.0, *std::min_element(xs, xs + 4)), y0 = std::max(0.0, *std::min_element(ys, ys + 4));
    const double x1 = std::min<double>(cairo_image_surface_get_width(surface_), *std::max_element(xs, xs + 4));
    const double y1 = std::min<double>(cairo_image_surface_get_height(surface_), *std::max_element(ys, ys + 4));
    if (!(x1 > x0) || !(y1 > y0)) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// The smaller of the two sides' shares, not the share of the area: with three quarters of the
// width and half of the height inside, the answer is 0.5 and not 0.375. A rectangle wholly outside
// gives a negative length, which counts as 0.
double ImageContext::shareInsideTheClip(Rect rect) const {
    if (!(rect.width() > 0) || !(rect.height() > 0)) return 0;
    double clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    cairo_clip_extents(cairo_, &clipLeft, &clipTop, &clipRight, &clipBottom);
    const double width = std::min(rect.x() + rect.width(), clipRight) - std::max(rect.x(), clipLeft);
    const double height = std::min(rect.y() + rect.height(), clipBottom) - std::max(rect.y(), clipTop);
    return std::clamp(std::min(width / rect.width(), height / rect.height()), 0.0, 1.0);
}

// Answers the colour to paint the text in: its own, its mark, or nothing when the text is to be
// left out. Without a listener, or while decorating_ is set, the text keeps its colour and is
// neither told nor numbered.
std::optional<Color> ImageContext::textInk(PangoLayout* layout, Point origin, const std::string& text,
                                           const Font& font, const Color& color) {
    if (inkListener_ == nullptr || decorating_) return color;
    PangoRectangle glyphs{};
    pango_layout_get_pixel_extents(layout, &glyphs, nullptr);
    Ink ink;
    // A glyph of the icon font is a control's icon, read as one.
    if (font.family == Font::kIconFamily) ink.kind = Ink::Kind::Icon;
    ink.text = text;
    ink.pointSize = font.pointSize;
    ink.bold = font.bold;
    // The extents of the glyphs themselves, not of the line box, are used; they are relative to
    // the layout's origin, which is why the origin is added.
    ink.pixels = pixelsCovered({origin.x + glyphs.x, origin.y + glyphs.y, double(glyphs.width), double(glyphs.height)});
    const std::optional<Color> mark = told(ink);
    if (inkDrawing_ == InkDrawing::LeftOut) return std::nullopt;
    return mark.value_or(color);
}

void ImageContext::drawImageFlipped(const Image& image, Rect rect) { drawScaled(image, rect, true); }

// Turns away empty images and rectangles before paintScaled() divides by their sizes. A comparison
// written as not greater than zero also turns away NaN.
void ImageContext::drawScaled(const Image& image, Rect rect, bool flipped) {
    if (image.pixelWidth() == 0 || image.pixelHeight() == 0 || !(rect.width() > 0) || !(rect.height() > 0)) return;
    paintScaled(cairo_, image, rect, flipped);
}

// Cuts the image into nine parts. The corners keep their size while there is room, the edge parts
// stretch along one side and the middle along both.
void ImageContext::drawStretchableImage(const Image& image, EdgeInsets caps, Rect rect) {
    const Size size = image.size();
    // Two caps together take at most the image's extent and, drawn, the rectangle's;
    // beyond either they shrink in proportion.
    auto edges = [](double first, double second, double extent, double room) {
        first = std::max(first, 0.0);
        second = std::max(second, 0.0);
        const double total = first + second;
        if (total > extent) {
            first *= extent / total;
            second *= extent / total;
        }
        // Caps of 30 and 10 in an image 20 wide are first cut to 15 and 5; drawn into a width of
        // 10 they shrink by half again, to 7.5 and 2.5. The first pair says where to cut the
        // image, the second where to draw.
        const double shrink = first + second > room ? room / (first + second) : 1.0;
        return std::array<double, 4>{first, second, first * shrink, second * shrink};
    };
    const auto [left, right, drawnLeft, drawnRight] = edges(caps.left, caps.right, size.width, rect.width());
    const auto [top, bottom, drawnTop, drawnBottom] = edges(caps.top, caps.bottom, size.height, rect.height());
    const double fromX[] = {0, left, size.width - right, size.width};
    double toX[] = {rect.x(), rect.x() + drawnLeft, rect.x() + rect.width() - drawnRight, rect.x() + rect.width()};
    const double fromY[] = {0, top, size.height - bottom, size.height};
    double toY[] = {rect.y(), rect.y() + drawnTop, rect.y() + rect.height() - drawnBottom, rect.y() + rect.height()};
    // Where a cap meets the middle inside a pixel, both cover it in part and the
    // background shows through as a seam: the meeting lines lie on whole pixels.
    for (int i = 1; i < 3; ++i) {
        // Clamping keeps a rounded line from leaving the rectangle, whose outer edges stay where
        // the caller put them.
        toX[i] = std::clamp(snappedToPixel(toX[i], true), toX[0], toX[3]);
        toY[i] = std::clamp(snappedToPixel(toY[i], false), toY[0], toY[3]);
    }
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Neighbours share their lines in both grids, so the parts meet without gap or
            // overlap. A cap of 0 makes an empty part, which drawImagePart() skips.
            drawImagePart(image,
                          {fromX[column], fromY[row], fromX[column + 1] - fromX[column], fromY[row + 1] - fromY[row]},
                          {toX[column], toY[row], toX[column + 1] - toX[column], toY[row + 1] - toY[row]});
        }
    }
}

// Rounds in device space and converts back: 10.3 at scale 2 is 20.6, rounds to 21 and gives 10.5.
// The other coordinate is taken as 0, so the result lies on a pixel line only where the transform
// neither rotates nor skews.
double ImageContext::snappedToPixel(double coordinate, bool horizontal) const {
    double x = horizontal ? coordinate : 0, y = horizontal ? 0 : coordinate;
    cairo_user_to_device(cairo_, &x, &y);
    x = std::round(x);
    y = std::round(y);
    cairo_device_to_user(cairo_, &x, &y);
    return horizontal ? x : y;
}

void ImageContext::drawImagePart(const Image& image, Rect part, Rect rect) {
    if (!(part.width() > 0) || !(part.height() > 0) || !(rect.width() > 0) || !(rect.height() > 0)) return;
    // The part as a surface of its own, padded at its edges, so that no pixel beside it
    // bleeds into the stretched part.
    const double scale = image.scale();
    // The edges are rounded and the size taken from them, so that neighbouring parts meet at the
    // same pixel. At scale 1 a part from 2.4 to 5.6 covers pixels 2 to 6, which is 4 wide, where
    // rounding its width of 3.2 would give 3.
    const double x = std::round(part.x() * scale), y = std::round(part.y() * scale);
    const double width = std::round((part.x() + part.width()) * scale) - x;
    const double height = std::round((part.y() + part.height()) * scale) - y;
    // A part thinner than a pixel can round to nothing, and its size is a divisor below.
    if (!(width > 0) || !(height > 0)) return;
    cairo_surface_t* piece = cairo_surface_create_for_rectangle(image.surface(), x, y, width, height);
    cairo_save(cairo_);
    cairo_rectangle(cairo_, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_clip(cairo_);
    cairo_translate(cairo_, rect.x(), rect.y());
    cairo_scale(cairo_, rect.width() / width, rect.height() / height);
    cairo_set_source_surface(cairo_, piece, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cairo_), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cairo_), CAIRO_EXTEND_PAD);
    cairo_paint(cairo_);
    cairo_restore(cairo_);
    cairo_surface_destroy(piece);
}

void ImageContext::fillRect(Rect rect, const Color& color) {
    setSource(color);
    cairo_rectangle(cairo_, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_fill(cairo_);
}

// Moves the edges to the nearest device pixels, so that a fill has no half covered border. A
// rotated or skewed rectangle has no sides along the pixels and is answered unchanged.
Rect ImageContext::onWholePixels(Rect rect) const {
    cairo_matrix_t placed;
    cairo_get_matrix(cairo_, &placed);
    if (placed.xy != 0 || placed.yx != 0) return rect;
    double left = rect.x(), top = rect.y(), right = rect.x() + rect.width(), bottom = rect.y() + rect.height();
    cairo_user_to_device(cairo_, &left, &top);
    cairo_user_to_device(cairo_, &right, &bottom);
    left = std::round(left), top = std::round(top), right = std::round(right), bottom = std::round(bottom);
    // A rectangle that would round away, such as one from 0.2 to 0.4 at scale 1, keeps its true
    // size and so still leaves a faint trace when filled.
    if (left == right || top == bottom) return rect;
    cairo_device_to_user(cairo_, &left, &top);
    cairo_device_to_user(cairo_, &right, &bottom);
    return {left, top, right - left, bottom - top};
}

// A clip only ever narrows the one in force; to widen it again, the caller needs saveState()
// before and restoreState() after.
void ImageContext::clipToRoundedRect(Rect rect, double radius) {
    roundedRectPath(rect, radius);
    cairo_clip(cairo_);
}

void ImageContext::strokeRoundedRectInside(Rect rect, double radius, double width, const Color& color) {
    if (!(width > 0)) return;
    cairo_save(cairo_);
    roundedRectPath(rect, radius);
    // Keeping the path lets the same outline serve as the clip and then as the line to stroke.
    cairo_clip_preserve(cairo_);
    // Twice the width, centred on the edge and clipped to the inside, leaves the width.
    cairo_set_line_width(cairo_, 2 * width);
    setSource(color);
    cairo_stroke(cairo_);
    cairo_restore(cairo_);
}

// Wraps the text to the rectangle's width from its top edge. The height is not used, so a long
// text runs on below the rectangle. The line width counts for an outline only.
void ImageContext::drawText(const std::string& text, Rect rect, const Font& font, const Color& color, TextMode mode,
                            double lineWidth, TextAlign align) {
    if (text.empty()) return;
    PangoLayout* layout = detail::createLayout(text, font, rect.width(), TextLayout::Lines::Wrapped);
    pango_layout_set_alignment(layout, pangoAlignment(align));
    // An outline is the halo a text is read against, not a text of its own.
    const std::optional<Color> shown =
        mode == TextMode::Stroke ? std::optional(color) : textInk(layout, rect.origin, text, font, color);
    // The text was told but is not to be painted. The layout is ours and must be released on this
    // way out too.
    if (!shown) {
        g_object_unref(layout);
        return;
    }
    cairo_save(cairo_);
    cairo_move_to(cairo_, rect.x(), rect.y());
    setSource(*shown);
    if (mode == TextMode::Stroke) {
        pango_cairo_layout_path(cairo_, layout);
        cairo_set_line_width(cairo_, lineWidth);
        cairo_stroke(cairo_);
    } else {
        pango_cairo_show_layout(cairo_, layout);
    }
    cairo_restore(cairo_);
    g_object_unref(layout);
}

// Sets the text on one line, cut with an ellipsis at the rectangle's width and centred in its
// height.
void ImageContext::drawTextLine(const std::string& text, Rect rect, const Font& font, const Color& color,
                                TextAlign align) {
    if (text.empty() || !(rect.width() > 0)) return;
    PangoLayout* layout = detail::createLayout(text, font, rect.width(), TextLayout::Lines::Single);
    // Pango measures in fractions of a unit, PANGO_SCALE to one; the height below is converted
    // back the same way.
    pango_layout_set_width(layout, static_cast<int>(rect.width() * PANGO_SCALE));
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    pango_layout_set_alignment(layout, pangoAlignment(align));
    PangoRectangle logical{};
    pango_layout_get_extents(layout, nullptr, &logical);
    double height = static_cast<double>(logical.height) / PANGO_SCALE;
    const std::optional<Color> shown =
        textInk(layout, {rect.x(), rect.y() + (rect.height() - height) / 2}, text, font, color);
    if (!shown) {
        g_object_unref(layout);
        return;
    }
    cairo_save(cairo_);
    cairo_move_to(cairo_, rect.x(), rect.y() + (rect.height() - height) / 2);
    setSource(*shown);
    pango_cairo_show_layout(cairo_, layout);
    cairo_restore(cairo_);
    g_object_unref(layout);
}

void ImageContext::saveState() { cairo_save(cairo_); }
void ImageContext::restoreState() { cairo_restore(cairo_); }

// The new transform acts on later coordinates before the one already in force, and lasts until the
// state is restored.
void ImageContext::concatTransform(const AffineTransform& t) {
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
    // Inverting overwrites the matrix it is given, so the test works on a copy.
    cairo_matrix_t probe = matrix;
    // A transform that cannot be inverted (a scale of 0) would put cairo in an error
    // state for good: it draws nothing instead.
    if (cairo_matrix_invert(&probe) != CAIRO_STATUS_SUCCESS) {
        // The empty clip hides everything drawn until the state saved before it is restored.
        clipToRect({});
        return;
    }
    cairo_transform(cairo_, &matrix);
}

void ImageContext::clipToRect(Rect rect) {
    cairo_new_path(cairo_);
    cairo_rectangle(cairo_, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_clip(cairo_);
}

// Cairo saves the state when a group opens and restores it when the group is popped, so a clip or
// transform set inside the layer ends with it. States saved inside must be restored before the
// layer ends.
void ImageContext::beginTransparencyLayer() { cairo_push_group(cairo_); }

void ImageContext::endTransparencyLayer(double alpha) {
    cairo_pop_group_to_source(cairo_);
    // NaN is replaced first because clamping would let it through.
    cairo_paint_with_alpha(cairo_, std::clamp(std::isnan(alpha) ? 0.0 : alpha, 0.0, 1.0));
}

// Called while the layer with the content is still open: what is drawn from here on goes into a
// second group above it and becomes the mask.
void ImageContext::beginMask() { cairo_push_group(cairo_); }

// Pops two groups in reverse order, the mask first and then the content. Only the alpha of the
// mask counts, not its colours.
void ImageContext::endMaskedLayer() {
    cairo_pattern_t* mask = cairo_pop_group(cairo_);
    cairo_pop_group_to_source(cairo_);
    cairo_mask(cairo_, mask);
    cairo_pattern_destroy(mask);
}

void ImageContext::beginShadowLayer() { cairo_push_group(cairo_); }

void ImageContext::endShadowLayer(const Color& color, double opacity, Size offset, double radius) {
    // The content is kept as a pattern because it is used twice: for the silhouette and, at the
    // end, on top of its own shadow.
    cairo_pattern_t* content = cairo_pop_group(cairo_);
    // The silhouette in device pixels of the whole bitmap, where the content lands
    // moved by the offset.
    cairo_surface_t* silhouette = cairo_image_surface_create(CAIRO_FORMAT_A8, cairo_image_surface_get_width(surface_),
                                                             cairo_image_surface_get_height(surface_));
    cairo_matrix_t ctm;
    cairo_get_matrix(cairo_, &ctm);
    cairo_t* shade = cairo_create(silhouette);
    // Under the same transform the content lands where it was drawn. The offset has to come before
    // the source is set, since that is when cairo fixes the pattern to user space.
    cairo_set_matrix(shade, &ctm);
    cairo_translate(shade, offset.width, offset.height);
    cairo_set_source(shade, content);
    cairo_paint(shade);
    cairo_destroy(shade);
    // The root of the determinant is the mean scale and holds under rotation too. At scale 2 it is
    // 2, so a radius of 10 points blurs with a spread of 10 pixels, half the radius in pixels.
    double pixelsPerPoint = std::sqrt(std::abs(ctm.xx * ctm.yy - ctm.xy * ctm.yx));
    // An infinite or NaN radius gives a sharp shadow, as a negative one does.
    double spread = std::isfinite(radius) ? std::max(0.0, radius) * pixelsPerPoint / 2 : 0;
    cairo_surface_flush(silhouette);
    blurAlpha(cairo_image_surface_get_data(silhouette), cairo_image_surface_get_width(silhouette),
              cairo_image_surface_get_height(silhouette), cairo_image_surface_get_stride(silhouette),
              static_cast<int>(std::lround(std::min(spread, 1024.0))));
    cairo_surface_mark_dirty(silhouette);
    cairo_save(cairo_);
    // The silhouette already holds device pixels, so the transform is set aside while it is
    // painted and is back for the content.
    cairo_identity_matrix(cairo_);
    Color c = color.clamped();
    cairo_set_source_rgba(cairo_, c.red, c.green, c.blue,
                          c.alpha * std::clamp(std::isnan(opacity) ? 0.0 : opacity, 0.0, 1.0));
    cairo_mask_surface(cairo_, silhouette, 0, 0);
    cairo_restore(cairo_);
    cairo_surface_destroy(silhouette);
    cairo_set_source(cairo_, content);
    cairo_paint(cairo_);
    cairo_pattern_destroy(content);
}

void ImageContext::setLineCap(LineCap cap) {
    switch (cap) {
        case LineCap::Butt: cairo_set_line_cap(cairo_, CAIRO_LINE_CAP_BUTT); break;
        case LineCap::Round: cairo_set_line_cap(cairo_, CAIRO_LINE_CAP_ROUND); break;
        case LineCap::Square: cairo_set_line_cap(cairo_, CAIRO_LINE_CAP_SQUARE); break;
    }
}

void ImageContext::setLineJoin(LineJoin join) {
    switch (join) {
        case LineJoin::Miter: cairo_set_line_join(cairo_, CAIRO_LINE_JOIN_MITER); break;
        case LineJoin::Round: cairo_set_line_join(cairo_, CAIRO_LINE_JOIN_ROUND); break;
        case LineJoin::Bevel: cairo_set_line_join(cairo_, CAIRO_LINE_JOIN_BEVEL); break;
    }
}

void ImageContext::moveToPoint(Point point) { cairo_move_to(cairo_, point.x, point.y); }
void ImageContext::addLineToPoint(Point point) { cairo_line_to(cairo_, point.x, point.y); }
void ImageContext::addRect(Rect rect) { cairo_rectangle(cairo_, rect.x(), rect.y(), rect.width(), rect.height()); }

// Angles are in radians and run clockwise on the screen. When a path is already open, cairo adds a
// line from its current point to the start of the arc. A negative radius, which cairo does not
// take, counts as 0.
void ImageContext::addArc(Point center, double radius, double startAngle, double endAngle) {
    cairo_arc(cairo_, center.x, center.y, std::max(0.0, radius), startAngle, endAngle);
}

void ImageContext::closePath() { cairo_close_path(cairo_); }

// Filling uses up the path, as stroking does in strokePath(): to fill and stroke one shape, it has
// to be built twice.
void ImageContext::fillPath(const Color& color) {
    setSource(color);
    cairo_fill(cairo_);
}

void ImageContext::strokePath(const Color& color, double width) {
    setSource(color);
    cairo_set_line_width(cairo_, std::max(0.0, width));
    cairo_stroke(cairo_);
}

void ImageContext::fillRoundedRect(Rect rect, double radius, const Color& color) {
    roundedRectPath(rect, radius);
    fillPath(color);
}

// Paints everything inside the clip. The gradient runs from y 0 to the context's height in user
// space, so the transform moves it, and beyond its ends the end colours go on.
void ImageContext::fillVerticalGradient(const Color& top, const Color& bottom) {
    Color t = top.clamped(), b = bottom.clamped();
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, size_.height);
    cairo_pattern_add_color_stop_rgba(gradient, 0, t.red, t.green, t.blue, t.alpha);
    cairo_pattern_add_color_stop_rgba(gradient, 1, b.red, b.green, b.blue, b.alpha);
    cairo_set_source(cairo_, gradient);
    cairo_paint(cairo_);
    cairo_pattern_destroy(gradient);
}

// Start and end are fractions of the rectangle: (0, 0) to (0, 1) runs from its top to its bottom.
// Without colours nothing is drawn.
void ImageContext::fillRoundedGradient(Rect rect, double radius, Point start, Point end,
                                       const std::vector<Color>& colors, const std::vector<double>& locations) {
    if (colors.empty()) return;
    cairo_pattern_t* gradient =
        cairo_pattern_create_linear(rect.x() + start.x * rect.width(), rect.y() + start.y * rect.height(),
                                    rect.x() + end.x * rect.width(), rect.y() + end.y * rect.height());
    for (size_t i = 0; i < colors.size(); ++i) {
        // Three colours lie at 0, 0.5 and 1. The locations given are used only when there is one
        // for each colour; otherwise they are ignored as a whole.
        double evenly = colors.size() > 1 ? static_cast<double>(i) / static_cast<double>(colors.size() - 1) : 0;
        double offset = locations.size() == colors.size() ? locations[i] : evenly;
        Color c = colors[i].clamped();
        cairo_pattern_add_color_stop_rgba(gradient, offset, c.red, c.green, c.blue, c.alpha);
    }
    roundedRectPath(rect, radius);
    cairo_set_source(cairo_, gradient);
    cairo_fill(cairo_);
    cairo_pattern_destroy(gradient);
}

// Hands the bitmap over without copying it. The cairo context goes first, so that nothing can draw
// on an image that must not change.
std::shared_ptr<Image> ImageContext::takeImage() {
    cairo_destroy(cairo_);
    cairo_surface_flush(surface_);
    auto taken = std::make_shared<Image>(surface_, scale_);
    // The image now owns the old surface, so it is not released here. An empty one takes its
    // place, which keeps later calls and the destructor valid, though they draw nothing.
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
    cairo_ = cairo_create(surface_);
    return taken;
}

// Copies the bitmap, so drawing can go on here without changing the image given out; takeImage()
// saves the copy when the drawing is done.
std::shared_ptr<Image> ImageContext::image() const {
    cairo_surface_flush(surface_);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(surface_),
                                                       cairo_image_surface_get_height(surface_));
    cairo_t* cr = cairo_create(copy);
    // Replaces the pixels, alpha included, instead of blending them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, surface_, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return std::make_shared<Image>(copy, scale_);
}

}  // namespace tovik::kit
