#include "kit/graphics/JpegScans.h"

#include <cstddef>

namespace tovik::kit {

namespace {

constexpr uint8_t kStartOfScan = 0xDA;

// Markers that stand alone, with no length after them: restarts and TEM.
bool standsAlone(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

// The frames decoded a band at a time: baseline, extended sequential, and extended
// sequential with arithmetic coding.
bool isSequentialFrame(uint8_t marker) { return marker == 0xC0 || marker == 0xC1 || marker == 0xC9; }

// Any start of frame (C0 to CF but for the Huffman and arithmetic tables and JPG).
bool isFrame(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

bool decodesBandByBand(const std::vector<uint8_t>& jpeg) {
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return false;
    size_t at = 2;
    bool sequential = false;
    int components = -1;
    while (at < jpeg.size()) {
        if (jpeg[at] != 0xFF) return false;
        while (at < jpeg.size() && jpeg[at] == 0xFF) ++at;  // a marker may be padded with fill bytes
        if (at >= jpeg.size()) return false;
        const uint8_t marker = jpeg[at++];
        if (standsAlone(marker)) continue;
        if (at + 2 > jpeg.size()) return false;
        const size_t length = size_t(jpeg[at]) << 8 | jpeg[at + 1];
        if (length < 2 || length > jpeg.size() - at) return false;
        const uint8_t* body = jpeg.data() + at + 2;
        const size_t bodyLength = length - 2;
        if (isFrame(marker)) {
            // precision, height, width, then the number of components
            if (components >= 0 || bodyLength < 6) return false;
            sequential = isSequentialFrame(marker);
            components = body[5];
        } else if (marker == kStartOfScan) {
            return sequential && bodyLength >= 1 && body[0] == components;
        }
        at += length;
    }
    return false;
}

}  // namespace tovik::kit
