#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/graphics/Color.h"
#include "kit/graphics/Geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace tovik::kit {

// One pixel as stored, not premultiplied, components 0 to 255.
struct Pixel {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 0;
    bool operator==(const Pixel&) const = default;
};

// An immutable bitmap with a scale (pixels per point): its size in points is its pixel
// size divided by the scale. Every operation answers a new image and leaves this one
// as it is, so images may be shared between threads.
//
// The orientation says how the stored pixels are turned to show the picture upright,
// as a camera records it in a JPEG's EXIF. Sizes, pixels and every operation here
// are those of the stored pixels, and the images they answer are upright: turn a
// picture upright first (SystemHelper::straightenImage) to work on what a person sees.
class Image {
public:
    enum class Format { Png, Jpeg };
    // Numbered as the EXIF orientation tag; the names say what shows it upright.
    enum class Orientation {
        Upright = 1,
        FlipHorizontal = 2,
        Rotate180 = 3,
        FlipVertical = 4,
        Transpose = 5,  // mirrored along the top-left to bottom-right diagonal
        Rotate90 = 6,   // clockwise
        Transverse = 7,  // mirrored along the top-right to bottom-left diagonal
        Rotate270 = 8,  // clockwise, a quarter turn counter-clockwise
    };
    // Whether showing it upright swaps width and height.
    static bool swapsSides(Orientation orientation) { return int(orientation) >= 5; }

    // Takes over a cairo image surface of format ARGB32.
    Image(cairo_surface_t* surface, double scale, Orientation orientation = Orientation::Upright);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // The largest bitmap decode() makes: at most kMaxSide pixels a side and at most
    // kMaxPixels in all. A picture of a few hundred bytes may announce any size, so a
    // size beyond these is never allocated. A larger JPEG that its decoder makes a band
    // of rows at a time (a phone camera's 48 megapixels) is decoded at the largest of
    // the decoder's reduced scales (7/8 down to 1/8) that fits, which keeps the memory
    // to that bitmap's. A larger PNG, a larger JPEG in several scans (progressive),
    // whose decoder would hold the whole picture, and a JPEG too large even at 1/8 are
    // refused before decoding.
    static constexpr int kMaxSide = 16384;
    static constexpr int64_t kMaxPixels = int64_t(4096) * 4096;

    // Why decode() answered nothing: bytes that are no picture it reads (damaged, or
    // neither PNG nor JPEG), or a picture past the bounds above, of the kind and the
    // size that its header announces.
    struct DecodeFailure {
        bool tooLarge = false;
        std::string kind;  // "PNG", "JPEG", "multi-scan (progressive) JPEG"
        int64_t width = 0;
        int64_t height = 0;
        // The most of that kind it decodes, a side and in all.
        int64_t maxSide = 0;
        int64_t maxPixels = 0;
        // "not a readable PNG or JPEG", or "too large: a PNG of 8000x8000 pixels (at
        // most 4096x4096)" ("(at most 16384 a side)" when a side is past that).
        std::string text() const;
    };

    // Decodes PNG or JPEG bytes (told apart by their signature); nullptr for anything
    // else, for damaged data, for a size beyond the bounds above and for a scale that
    // is not positive, with why in the failure when one is given. A JPEG takes the
    // orientation of its EXIF; an absent, damaged or unknown one counts as upright.
    static std::shared_ptr<Image> decode(const std::vector<uint8_t>& bytes, double scale = 1.0,
                                         DecodeFailure* failure = nullptr);
    // decode() of a file's bytes, named after the file; nullptr when the file cannot
    // be read.
    static std::shared_ptr<Image> fromFile(const std::string& path, double scale = 1.0,
                                           DecodeFailure* failure = nullptr);
    // The file name an image came from without its scale mark ("online@2x.png" gives
    // "online.png"), so tests can tell which picture a view shows; empty for an
    // image made in code.
    const std::string& name() const { return name_; }
    static std::string nameOfFile(const std::string& path);
    // The image, not yet shared, given the name of the picture it was drawn for.
    static std::shared_ptr<Image> named(std::shared_ptr<Image> image, std::string name);
    // Whether it is an icon: a glyph or a mark on nothing, which a person reads
    // against whatever lies under the view that shows it; a photo, an avatar or a
    // background is a picture, read by what it holds itself.
    bool isIcon() const { return icon_; }
    // Of an icon drawn on a ground of its own (a white glyph on a disc of colour): the
    // ground alone, which a person reads the glyph against wherever the icon lies, and
    // the glyph alone. Null for an icon that is all glyph, and for a picture.
    const std::shared_ptr<const Image>& ground() const { return ground_; }
    const std::shared_ptr<const Image>& glyph() const { return glyph_; }
    // The image, not yet shared, told that it is an icon: the glyph on the ground, when
    // both are given (each of the image's size and scale).
    static std::shared_ptr<Image> asIcon(std::shared_ptr<Image> image, std::shared_ptr<const Image> ground = nullptr,
                                         std::shared_ptr<const Image> glyph = nullptr);
    // An icon's shape in the one colour, keeping its name and being an icon: a glyph
    // drawn in the colour of the text beside it reads wherever that text does.
    std::shared_ptr<Image> inColor(const Color& color) const;
    // An image of the size (points) at the scale, filled with the colour.
    static std::shared_ptr<Image> filled(Size size, const Color& color, double scale = 1.0);

    int pixelWidth() const;
    int pixelHeight() const;
    double scale() const { return scale_; }
    Size size() const;
    Orientation orientation() const { return orientation_; }

    // The encoded forms; empty when encoding fails. JPEG quality is 1 to 100 and
    // drops the alpha channel (transparent areas become black).
    std::vector<uint8_t> pngData() const;
    std::vector<uint8_t> jpegData(int quality = 90) const;
    // Writes the encoded form to path through a temporary file renamed into place,
    // so a reader never sees half a file. Answers whether it was written.
    bool writeAtomically(const std::string& path, Format format = Format::Png) const;

    // This image drawn into the size (points) in a context that is not opaque, at
    // the given scale (0: the screen's scale).
    std::shared_ptr<Image> resized(Size size, double scale = 0) const;
    // The rectangle (points) cut out of the image; the rectangle is multiplied by the
    // scale when that is above 1. The part outside the image is dropped; nullptr when
    // nothing is left.
    std::shared_ptr<Image> cropped(Rect rect) const;

    // The pixel at (x, y) in pixels; a transparent black pixel outside the image.
    Pixel pixelAt(int x, int y) const;
    // The pixel under a point (points).
    Pixel pixelAtPoint(Point point) const { return pixelAt(int(point.x * scale_), int(point.y * scale_)); }

    cairo_surface_t* surface() const { return surface_; }

private:
    cairo_surface_t* surface_;
    double scale_;
    Orientation orientation_;
    std::string name_;
    bool icon_ = false;
    std::shared_ptr<const Image> ground_;
    std::shared_ptr<const Image> glyph_;
};

}  // namespace tovik::kit
