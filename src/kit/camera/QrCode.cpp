/*
 * Draws QR codes with libqrencode and cairo and reads them back with zbar. Both encoders get the
 * modules from codeOf, work out a square in whole pixels and leave the painting to drawCode.
 * Decoding turns the asked rectangle into a tightly packed grey plane and scans that. Nothing is
 * kept between calls; each decode makes its own scanner.
 */
#include "kit/camera/QrCode.h"

#include <cairo.h>
#include <qrencode.h>
#include <zbar.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kit/graphics/Screen.h"

namespace tovik::kit {

namespace {

// Modules of white around the code, as readers expect.
constexpr int kQuietZone = 4;

// The code and its module data are allocated by the C library, so its own function has to free
// them.
struct QrFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

// The code drawn on a white picture of width x height pixels, centred in the square
// of `side` pixels whose corner is (left, top), its modules a whole number of pixels
// each; nullptr when the square is too small for one pixel a module.
std::shared_ptr<Image> drawCode(const QRcode& code, int width, int height, int left, int top, int side,
                                double scale) {
    // Whole pixels keep the module edges sharp. A code 21 modules wide needs 29 with its quiet
    // zone: in a square of 100 pixels a module gets 3, and offset becomes (100 - 63) / 2 = 18,
    // more than the 12 the zone asks for.
    const int modulePixels = side / (code.width + 2 * kQuietZone);
    if (modulePixels < 1) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // On failure cairo answers an error surface, not null, and that is released like any
        // other.
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int offset = (side - modulePixels * code.width) / 2;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        const int inY = y - top - offset;
        // Integer division rounds towards zero, so -2 / 3 would give module 0 and smear the first
        // row into the quiet zone; negative distances are therefore marked -1.
        const int my = inY >= 0 ? inY / modulePixels : -1;
        for (int x = 0; x < width; ++x) {
            const int inX = x - left - offset;
            const int mx = inX >= 0 ? inX / modulePixels : -1;
            // Only the lowest bit of a module's byte says dark or light; the others tell what the
            // module is for.
            const bool dark = mx >= 0 && my >= 0 && mx < code.width && my < code.width &&
                              (code.data[my * code.width + mx] & 1) != 0;
            row[x] = dark ? 0xFF000000u : 0xFFFFFFFFu;
        }
    }
    // Cairo has to be told of pixels written behind its back, or it may go on using what it
    // cached.
    cairo_surface_mark_dirty(surface);
    return std::make_shared<Image>(surface, scale);
}

std::unique_ptr<QRcode, QrFree> codeOf(const std::string& text) {
    if (text.empty()) return nullptr;
    // Version 0 lets the library choose the smallest code that fits. It answers null for a text
    // too long, and the callers pass that on. The text ends at its first NUL byte.
    return std::unique_ptr<QRcode, QrFree>(QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M));
}

}  // namespace

std::shared_ptr<Image> QrCode::encode(const std::string& text, Size size, double scale) {
    const auto code = codeOf(text);
    if (code == nullptr) return nullptr;
    if (scale <= 0) scale = Screen::scale();
    const int side = static_cast<int>(std::floor(std::min(size.width, size.height) * scale));
    return drawCode(*code, side, side, 0, 0, side, scale);
}

std::shared_ptr<Image> QrCode::encodeAbove(const std::string& text, Size size, double bottom, double scale) {
    const auto code = codeOf(text);
    if (code == nullptr) return nullptr;
    if (scale <= 0) scale = Screen::scale();
    const int width = static_cast<int>(std::floor(size.width * scale));
    const int height = static_cast<int>(std::floor(size.height * scale));
    // The band is rounded up, so that a fraction of a pixel is taken from the code's part and
    // never hidden under the bar. For 320 x 480 points at scale 1.5 with a bottom of 45.5, the
    // band takes 69 of 720 pixels, clear is 651, side 480 and the square's top 85.
    const int clear = height - static_cast<int>(std::ceil(std::max(0.0, bottom) * scale));
    const int side = std::min(width, clear);
    if (side < 1) return nullptr;
    return drawCode(*code, width, height, (width - side) / 2, (clear - side) / 2, side, scale);
}

std::vector<std::string> QrCode::decode(const Image& image) {
    return decode(image, {0, 0, double(image.pixelWidth()), double(image.pixelHeight())});
}

std::vector<std::string> QrCode::decode(const Image& image, Rect pixels) {
    // Rounds outwards, so that partly covered pixels count: x 10.4 with width 20.2 gives 10 to 31.
    // The far edges are clamped from the near ones, so a rectangle outside the picture comes out
    // empty, not negative.
    int left = std::clamp(static_cast<int>(std::floor(pixels.x())), 0, image.pixelWidth());
    int top = std::clamp(static_cast<int>(std::floor(pixels.y())), 0, image.pixelHeight());
    int right = std::clamp(static_cast<int>(std::ceil(pixels.x() + pixels.width())), left, image.pixelWidth());
    int bottom = std::clamp(static_cast<int>(std::ceil(pixels.y() + pixels.height())), top, image.pixelHeight());
    int width = right - left, height = bottom - top;
    if (width <= 0 || height <= 0) return {};

    // Grey levels over white: the surface is premultiplied, so adding what alpha
    // leaves out lays the picture on white.
    cairo_surface_t* surface = image.surface();
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    std::vector<unsigned char> grey(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y + top) * stride);
        for (int x = 0; x < width; ++x) {
            uint32_t p = row[x + left];
            unsigned a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            unsigned white = 255 - a;
            // The weights add up to 1000, so the result stays within 0 to 255. Black at alpha 128
            // gives 127, and a fully transparent pixel 255.
            grey[static_cast<size_t>(y) * width + x] =
                static_cast<unsigned char>(((r + white) * 299 + (g + white) * 587 + (b + white) * 114) / 1000);
        }
    }

    // Under C++ the header puts zbar's C interface in its namespace.
    using namespace zbar;
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    // Switches every symbology off first; in the other order this would switch QR codes off too.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* frame = zbar_image_create();
    zbar_image_set_format(frame, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(frame, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // The bytes stay ours: no cleanup handler.
    zbar_image_set_data(frame, grey.data(), grey.size(), nullptr);
    std::vector<std::string> texts;
    if (zbar_scan_image(scanner, frame) > 0) {
        for (const zbar_symbol_t* symbol = zbar_image_first_symbol(frame); symbol != nullptr;
             symbol = zbar_symbol_next(symbol)) {
            if (zbar_symbol_get_type(symbol) != ZBAR_QRCODE) continue;
            // The explicit length keeps NUL bytes inside a text. The copy is needed because the
            // symbol's data goes with the frame.
            texts.emplace_back(zbar_symbol_get_data(symbol), zbar_symbol_get_data_length(symbol));
        }
    }
    zbar_image_destroy(frame);
    zbar_image_scanner_destroy(scanner);
    return texts;
}

}  // namespace tovik::kit
