/*
 * Decodes PNG and JPEG bytes into cairo ARGB32 surfaces and wraps each in an Image, which owns its
 * surface from then on. decode() picks the decoder by the leading bytes, and fromFile() goes
 * through it. Both decoders check the announced size before they allocate pixels and describe a
 * picture past the bounds in the caller's DecodeFailure. Methods that derive a picture draw it on
 * a new surface or through an ImageContext, while named() and asIcon() change the very image they
 * are handed.
 */
#include "kit/graphics/Image.h"

#include <cairo.h>
#include <libexif/exif-data.h>
#include <turbojpeg.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "kit/graphics/ImageContext.h"
#include "kit/graphics/JpegScans.h"

namespace tovik::kit {

namespace {

// The sides are checked before the product, so it is formed only from values up to kMaxSide; a PNG
// may announce sides of 32 bits, whose product could overflow int64_t.
bool isAcceptableSize(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= Image::kMaxSide && height <= Image::kMaxSide &&
           width * height <= Image::kMaxPixels;
}

// Records in the failure, when one is asked for, that a picture of the kind and the
// size announced is past what is decoded of it: the bounds, widened for a JPEG by the
// reduction its decoder may make (its side by it, its pixels by its square).
void refuseAsTooLarge(Image::DecodeFailure* failure, const char* kind, int64_t width, int64_t height,
                      int64_t reduction = 1) {
    // Without a place to report to, the caller just gets no picture.
    if (failure == nullptr) return;
    *failure = {true, kind, width, height, Image::kMaxSide * reduction, Image::kMaxPixels * reduction * reduction};
}

// The size a PNG announces in its first chunk, which must be the header; none when
// that chunk does not read.
std::optional<std::pair<int64_t, int64_t>> pngSize(const std::vector<uint8_t>& bytes) {
    // The first chunk starts after the 8 signature bytes: length at 8, type at 12, width at 16,
    // height at 20.
    constexpr size_t kHeaderEnd = 24;  // signature, chunk length and type, width, height
    if (bytes.size() < kHeaderEnd || !std::equal(bytes.begin() + 12, bytes.begin() + 16, "IHDR")) return std::nullopt;
    auto bigEndian = [&bytes](size_t at) {
        // Widened before the shift, so that a top byte of 0x80 or more does not make the number
        // negative. The bytes 00 00 02 80 give 2 x 256 + 128 = 640.
        return (int64_t(bytes[at]) << 24) | (int64_t(bytes[at + 1]) << 16) | (int64_t(bytes[at + 2]) << 8) |
               int64_t(bytes[at + 3]);
    };
    return std::pair{bigEndian(16), bigEndian(20)};
}

// Cairo keeps an ARGB32 pixel as one native 32-bit word with alpha in the top byte, so the order
// of its bytes in memory depends on the processor: B, G, R, A on a little-endian one.
constexpr int kTurboPixelFormat = std::endian::native == std::endian::little ? TJPF_BGRA : TJPF_ARGB;
constexpr int kTurboPixelFormatNoAlpha = std::endian::native == std::endian::little ? TJPF_BGRX : TJPF_XRGB;

// The length is compared first, since std::equal reads as many bytes as the prefix has.
bool hasPrefix(const std::vector<uint8_t>& bytes, std::initializer_list<uint8_t> prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// Any cairo image surface as a fresh ARGB32 surface (PNG files may decode as RGB24 or A8).
cairo_surface_t* toArgb32(cairo_surface_t* source) {
    // Takes over the caller's reference: the source is either handed back as it is or destroyed
    // after copying, so the caller ends up owning just the surface returned.
    if (cairo_image_surface_get_format(source) == CAIRO_FORMAT_ARGB32) return source;
    int width = cairo_image_surface_get_width(source);
    int height = cairo_image_surface_get_height(source);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(target);
    // A8 holds coverage without colour; black painted through it as a mask yields black pixels
    // with that alpha.
    if (cairo_image_surface_get_format(source) == CAIRO_FORMAT_A8) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_mask_surface(cr, source, 0, 0);
    } else {
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(source);
    return target;
}

// Borrows the bytes, which must outlive the decoding that reads through it.
struct ReadCursor {
    const std::vector<uint8_t>* bytes;
    size_t offset = 0;
};

cairo_status_t readFromCursor(void* closure, unsigned char* data, unsigned int length) {
    auto* cursor = static_cast<ReadCursor*>(closure);
    // The offset never passes the size, so the subtraction cannot wrap. A file cut short ends here
    // with an error, which makes decodePng() give up.
    if (cursor->bytes->size() - cursor->offset < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, cursor->bytes->data() + cursor->offset, length);
    cursor->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

// Cairo hands the PNG over in pieces, so each call adds to what is there.
cairo_status_t appendToVector(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

cairo_surface_t* decodePng(const std::vector<uint8_t>& bytes, Image::DecodeFailure* failure) {
    // The header is read by hand so that a huge picture is refused before cairo allocates memory
    // for it.
    const auto size = pngSize(bytes);
    if (!size || size->first <= 0 || size->second <= 0) return nullptr;
    if (!isAcceptableSize(size->first, size->second)) {
        refuseAsTooLarge(failure, "PNG", size->first, size->second);
        return nullptr;
    }
    // Starts at the signature again, as cairo wants the whole stream.
    ReadCursor cursor{&bytes};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readFromCursor, &cursor);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        !isAcceptableSize(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface))) {
        // On failure cairo answers a surface in an error state, not null, and that one has to be
        // released as well.
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return toArgb32(surface);
}

// The largest of the decoder's scaling factors, one at most, at which a picture of the
// size fits the bounds; none when even the smallest (1/8) leaves it too large.
std::optional<tjscalingfactor> fittingScale(int width, int height) {
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    std::optional<tjscalingfactor> best;
    for (int i = 0; factors != nullptr && i < count; ++i) {
        const tjscalingfactor factor = factors[i];
        // Factors above one would enlarge. TJSCALED rounds up, so the check sees the size really
        // decoded: 1001 pixels at 1/8 become 126, not 125.
        if (factor.num > factor.denom || !isAcceptableSize(TJSCALED(width, factor), TJSCALED(height, factor))) continue;
        // Compares the fractions by cross-multiplying, without rounding and whatever the order of
        // the list: 3/8 replaces 1/4 because 3 x 4 = 12 is more than 1 x 8 = 8.
        if (!best || factor.num * best->denom > best->num * factor.denom) best = factor;
    }
    return best;
}

cairo_surface_t* decodeJpeg(const std::vector<uint8_t>& bytes, Image::DecodeFailure* failure) {
    constexpr int kSmallestScale = 8;  // the decoder reduces to 1/8 at most
    tjhandle handle = tjInitDecompress();
    if (handle == nullptr) return nullptr;
    cairo_surface_t* surface = nullptr;
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    auto size = static_cast<unsigned long>(bytes.size());
    // A stream of tables with no frame reads as a header of no size: no picture.
    if (tjDecompressHeader3(handle, bytes.data(), size, &width, &height, &subsampling, &colorspace) == 0 &&
        width > 0 && height > 0) {
        // A picture within the bounds is decoded at full size; only a larger one has its scale
        // worked out again. An empty scale means refused, and the surface then stays null.
        std::optional<tjscalingfactor> scale = tjscalingfactor{1, 1};
        if (!isAcceptableSize(width, height)) {
            // Only a JPEG that decodes band by band may be reduced. Any other is held to the plain
            // bounds, which is why its refusal names no reduction.
            const bool inBands = decodesBandByBand(bytes);
            scale = inBands ? fittingScale(width, height) : std::nullopt;
            if (!inBands) refuseAsTooLarge(failure, "multi-scan (progressive) JPEG", width, height);
            else if (!scale) refuseAsTooLarge(failure, "JPEG", width, height, kSmallestScale);
        }
        if (scale) {
            const tjscalingfactor factor = *scale;
            const int scaledWidth = TJSCALED(width, factor), scaledHeight = TJSCALED(height, factor);
            surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, scaledWidth, scaledHeight);
            // Cairo must finish its own work on the surface before the decoder writes into its
            // memory.
            cairo_surface_flush(surface);
            // Cairo may pad its rows, so the decoder is told their real length.
            int stride = cairo_image_surface_get_stride(surface);
            // A warning (data cut short or damaged) fails the decoding as an error does:
            // stopping at it spares decoding the rest of a huge picture from nothing.
            if (tjDecompress2(handle, bytes.data(), size, cairo_image_surface_get_data(surface), scaledWidth, stride,
                              scaledHeight, kTurboPixelFormat, TJFLAG_STOPONWARNING) != 0) {
                // Rows decoded before the error are dropped; a partial picture is never handed
                // out.
                cairo_surface_destroy(surface);
                surface = nullptr;
            } else {
                // Tells cairo that the pixels changed behind its back, so that it uses nothing it
                // had cached.
                cairo_surface_mark_dirty(surface);
            }
        }
    }
    // Reached on success and failure alike, so the handle is released on each path.
    tjDestroy(handle);
    return surface;
}

// Answers Upright whenever the tag is absent or malformed, so a bad tag never costs the picture.
// The pixels are not turned here; the orientation is only recorded beside them.
Image::Orientation exifOrientation(const std::vector<uint8_t>& jpeg) {
    // libexif takes the length as an unsigned int; a longer one would be cut off by the cast.
    if (jpeg.size() > std::numeric_limits<unsigned int>::max()) return Image::Orientation::Upright;
    ExifData* exif = exif_data_new_from_data(jpeg.data(), static_cast<unsigned int>(jpeg.size()));
    if (exif == nullptr) return Image::Orientation::Upright;
    auto orientation = Image::Orientation::Upright;
    ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    // The entry comes from the file, so its type and length are checked before two bytes are read
    // as a short.
    if (entry != nullptr && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->size >= 2) {
        // An EXIF block states its own byte order, which need not be the processor's.
        ExifShort value = exif_get_short(entry->data, exif_data_get_byte_order(exif));
        // The number is cast straight to the enum, so the enumerators must keep the EXIF values 1
        // to 8.
        if (value >= 1 && value <= 8) orientation = static_cast<Image::Orientation>(value);
    }
    // The entry belongs to this data, so its value has to be read before this.
    exif_data_unref(exif);
    return orientation;
}

}  // namespace

// Takes over the caller's reference without adding one; the destructor gives it back. The caller
// must not destroy the surface itself.
Image::Image(cairo_surface_t* surface, double scale, Orientation orientation)
    : surface_(surface), scale_(scale), orientation_(orientation) {}

Image::~Image() { cairo_surface_destroy(surface_); }

std::string Image::DecodeFailure::text() const {
    if (!tooLarge) return "not a readable PNG or JPEG";
    // The pixel bound is shown as the square that just fits it. With maxSide 1000 and maxPixels
    // 250000, a picture of 2000x10 reads "at most 1000 a side" and one of 800x800 "at most
    // 500x500".
    const auto side = int64_t(std::sqrt(double(maxPixels)));
    const std::string bound = std::max(width, height) > maxSide ? std::to_string(maxSide) + " a side"
                                                                : std::to_string(side) + "x" + std::to_string(side);
    return "too large: a " + kind + " of " + std::to_string(width) + "x" + std::to_string(height) +
           " pixels (at most " + bound + ")";
}

std::shared_ptr<Image> Image::decode(const std::vector<uint8_t>& bytes, double scale, DecodeFailure* failure) {
    // Cleared first, so a failure that no decoder describes reads as "not a readable PNG or JPEG"
    // and nothing is left from an earlier call.
    if (failure != nullptr) *failure = {};
    // Written this way round to turn down a NaN along with 0 and negatives; size() divides by the
    // scale.
    if (!(scale > 0)) return nullptr;
    cairo_surface_t* surface = nullptr;
    auto orientation = Orientation::Upright;
    // The content decides, not a file name: the eight signature bytes mean PNG, and FF D8 FF a
    // JPEG.
    if (hasPrefix(bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) {
        surface = decodePng(bytes, failure);
    } else if (hasPrefix(bytes, {0xFF, 0xD8, 0xFF})) {
        surface = decodeJpeg(bytes, failure);
        // Looked up only once the pixels have decoded; a PNG stays Upright.
        if (surface != nullptr) orientation = exifOrientation(bytes);
    }
    if (surface == nullptr) return nullptr;
    return std::make_shared<Image>(surface, scale, orientation);
}

std::shared_ptr<Image> Image::fromFile(const std::string& path, double scale, DecodeFailure* failure) {
    // decode() clears it too, but is not reached when the file does not open.
    if (failure != nullptr) *failure = {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto image = decode(bytes, scale, failure);
    if (image != nullptr) image->name_ = nameOfFile(path);
    return image;
}

// Names the object passed in rather than a copy, so every holder of it sees the new name. Null
// passes through, which lets a decoding call be wrapped directly.
std::shared_ptr<Image> Image::named(std::shared_ptr<Image> image, std::string name) {
    if (image != nullptr) image->name_ = std::move(name);
    return image;
}

std::shared_ptr<Image> Image::asIcon(std::shared_ptr<Image> image, std::shared_ptr<const Image> ground,
                                     std::shared_ptr<const Image> glyph) {
    if (image == nullptr) return image;
    image->icon_ = true;
    // The two layers are taken only as a pair; with one missing, the image is still marked as an
    // icon but its layers stay as they were.
    if (ground != nullptr && glyph != nullptr) image->ground_ = std::move(ground), image->glyph_ = std::move(glyph);
    return image;
}

std::string Image::nameOfFile(const std::string& path) {
    std::filesystem::path p(path);
    std::string stem = p.stem().string();
    // "online@2x" is the 2x variant of "online".
    if (stem.size() > 3 && stem[stem.size() - 1] == 'x' && std::isdigit(static_cast<unsigned char>(stem[stem.size() - 2])) &&
        stem[stem.size() - 3] == '@')
        stem.resize(stem.size() - 3);
    return stem + p.extension().string();
}

std::shared_ptr<Image> Image::inColor(const Color& color) const {
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth(), pixelHeight());
    cairo_t* cr = cairo_create(target);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    // Only the alpha of this image matters: it is the mask the colour is painted through, so its
    // own colours vanish and soft edges stay soft.
    cairo_mask_surface(cr, surface_, 0, 0);
    cairo_destroy(cr);
    auto image = std::make_shared<Image>(target, scale_, orientation_);
    // The name and the icon mark carry over, but not the ground and glyph layers, which still have
    // their old colours.
    image->name_ = name_;
    image->icon_ = icon_;
    return image;
}

std::shared_ptr<Image> Image::filled(Size size, const Color& color, double scale) {
    ImageContext context(size, false, scale);
    context.fillRect(Rect({0, 0}, size), color);
    return context.image();
}

int Image::pixelWidth() const { return cairo_image_surface_get_width(surface_); }

int Image::pixelHeight() const { return cairo_image_surface_get_height(surface_); }

// In points: 100 pixels at scale 2 are 50. The sides are those of the stored pixels, before any
// orientation.
Size Image::size() const { return {pixelWidth() / scale_, pixelHeight() / scale_}; }

std::vector<uint8_t> Image::pngData() const {
    std::vector<uint8_t> out;
    // Bytes gathered before an error are thrown away; an empty vector is the sign of failure that
    // writeAtomically() looks for.
    if (cairo_surface_write_to_png_stream(surface_, appendToVector, &out) != CAIRO_STATUS_SUCCESS) return {};
    return out;
}

// A quality outside 1 to 100 is brought into that range. Empty on failure, as with pngData().
std::vector<uint8_t> Image::jpegData(int quality) const {
    if (pixelWidth() == 0 || pixelHeight() == 0) return {};
    tjhandle handle = tjInitCompress();
    if (handle == nullptr) return {};
    // Drawing still pending must reach the memory the compressor reads directly.
    cairo_surface_flush(surface_);
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    // Premultiplied pixels without their alpha are the image composed over black.
    int rc = tjCompress2(handle, cairo_image_surface_get_data(surface_), pixelWidth(),
                         cairo_image_surface_get_stride(surface_), pixelHeight(), kTurboPixelFormatNoAlpha, &jpeg,
                         &jpegSize, TJSAMP_420, std::clamp(quality, 1, 100), 0);
    std::vector<uint8_t> out;
    // The compressor allocated the buffer itself, so it is copied out and then released with
    // tjFree().
    if (rc == 0) out.assign(jpeg, jpeg + jpegSize);
    tjFree(jpeg);
    tjDestroy(handle);
    return out;
}

// Writes a neighbouring file first and renames it over the path, so a reader finds the old content
// or the whole new one, never half a picture. Being in the same directory keeps the rename within
// one file system.
bool Image::writeAtomically(const std::string& path, Format format) const {
    std::vector<uint8_t> bytes = format == Format::Png ? pngData() : jpegData();
    if (bytes.empty()) return false;
    std::string temporary = path + ".partial";
    {
        // The stream lives in its own scope so that it is closed before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Small writes may sit in the stream's buffer; flushing brings out an error such as a full
        // disk while the old file is still untouched.
        if (!out.flush()) {
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) std::filesystem::remove(temporary, error);
    return !error;
}

std::shared_ptr<Image> Image::resized(Size size, double scale) const {
    ImageContext context(size, false, scale);
    // Fills the size the context reports, not the one asked for.
    context.drawImage(*this, Rect({0, 0}, context.size()));
    return context.image();
}

// The rectangle is in points and grows outwards to whole pixels, then is cut to the bitmap. At
// scale 2, x 10.25 and width 5 run from 20.5 to 30.5, so pixels 20 up to 31 are taken, 11 in all.
std::shared_ptr<Image> Image::cropped(Rect rect) const {
    double factor = scale_ > 1 ? scale_ : 1;
    double left = std::max(0.0, std::floor(rect.x() * factor));
    double top = std::max(0.0, std::floor(rect.y() * factor));
    double right = std::min<double>(pixelWidth(), std::ceil((rect.x() + rect.width()) * factor));
    double bottom = std::min<double>(pixelHeight(), std::ceil((rect.y() + rect.height()) * factor));
    // An empty rectangle, or one wholly outside the bitmap, gives null rather than an image
    // without pixels.
    if (!(right > left) || !(bottom > top)) return nullptr;
    int width = static_cast<int>(right - left);
    int height = static_cast<int>(bottom - top);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(target);
    // Shifts the source so that the crop's corner lands on the origin; the shift is in whole
    // pixels, so nothing is resampled.
    cairo_set_source_surface(cr, surface_, -left, -top);
    // Copies the pixels with their alpha instead of blending them onto the target.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return std::make_shared<Image>(target, scale_);
}

Pixel Image::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return {};
    cairo_surface_flush(surface_);
    const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    uint32_t value = 0;
    // Read as a native word, alpha is in the top 8 bits on any processor, so the shifts below need
    // no case for byte order.
    std::memcpy(&value, row + x * 4, 4);
    auto alpha = static_cast<uint8_t>(value >> 24);
    auto unpremultiply = [alpha](uint32_t c) {
        // The shifted word still carries the higher channels, which this removes.
        c &= 0xFF;
        // Undoes the premultiplying, rounding to the nearest: a stored 64 under alpha 128 gives
        // (16320 + 64) / 128 = 128. Alpha 0 has no colour to recover and would divide by zero; the
        // cap holds a channel stored above its alpha to 255.
        return static_cast<uint8_t>(alpha == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + alpha / 2) / alpha));
    };
    return {unpremultiply(value >> 16), unpremultiply(value >> 8), unpremultiply(value), alpha};
}

}  // namespace tovik::kit
