#pragma once

#include <cstdint>
#include <vector>

namespace tovik::test {

// The JPEG with an EXIF segment right after its start marker whose first directory
// holds one entry: the orientation tag with the value, in the byte order asked for.
inline std::vector<uint8_t> withExifOrientation(const std::vector<uint8_t>& jpeg, uint16_t value,
                                                bool bigEndian = false) {
    std::vector<uint8_t> tiff;
    auto put16 = [&](uint16_t v) {
        if (bigEndian) {
            tiff.push_back(uint8_t(v >> 8));
            tiff.push_back(uint8_t(v));
        } else {
            tiff.push_back(uint8_t(v));
            tiff.push_back(uint8_t(v >> 8));
        }
    };
    auto put32 = [&](uint32_t v) {
        if (bigEndian) {
            put16(uint16_t(v >> 16));
            put16(uint16_t(v));
        } else {
            put16(uint16_t(v));
            put16(uint16_t(v >> 16));
        }
    };
    tiff.push_back(bigEndian ? 'M' : 'I');
    tiff.push_back(bigEndian ? 'M' : 'I');
    put16(42);
    put32(8);  // the first directory follows the header
    put16(1);  // one entry
    put16(0x0112);
    put16(3);  // SHORT
    put32(1);
    put16(value);
    put16(0);
    put32(0);  // no further directory

    std::vector<uint8_t> segment{0xFF, 0xE1};
    size_t length = 2 + 6 + tiff.size();
    segment.push_back(uint8_t(length >> 8));
    segment.push_back(uint8_t(length));
    for (char c : {'E', 'x', 'i', 'f', '\0', '\0'}) segment.push_back(uint8_t(c));
    segment.insert(segment.end(), tiff.begin(), tiff.end());

    std::vector<uint8_t> result = jpeg;
    result.insert(result.begin() + 2, segment.begin(), segment.end());
    return result;
}

}  // namespace tovik::test
