#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"

namespace tovik::kit {

// QR codes: written with libqrencode as black modules on white with the quiet
// zone around them, read with zbar from any picture. Safe from any thread.
class QrCode {
public:
    // The code of the text as a square picture of at most the size (points) at the
    // scale (0: the screen's), modules a whole number of pixels each and the code
    // centred; nullptr for an empty text, one too long for a code, or a size too
    // small for one pixel a module.
    static std::shared_ptr<Image> encode(const std::string& text, Size size, double scale = 0);
    // A white picture of the size with the code centred in its part above the band
    // of `bottom` points along its lower edge, so that a bar laid over that band
    // leaves the whole code and its quiet zone in sight; nullptr as encode() answers,
    // and when no part is left above the band.
    static std::shared_ptr<Image> encodeAbove(const std::string& text, Size size, double bottom, double scale = 0);
    // The texts of the QR codes found in the picture (transparent parts count as
    // white), in the order the reader met them; those in the rectangle (pixels)
    // only, when one is given.
    static std::vector<std::string> decode(const Image& image);
    static std::vector<std::string> decode(const Image& image, Rect pixels);
};

}  // namespace tovik::kit
