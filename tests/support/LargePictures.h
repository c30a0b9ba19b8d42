#pragma once

#include <zlib.h>

#include <cstdint>
#include <utility>
#include <vector>

// Pictures of any size in a few hundred kilobytes at most, written by hand: an
// encoder wants the whole bitmap first, and a camera's 8000x6000 picture would cost
// a test 192 MB before the code under test has begun.
namespace tovik::test {

// A grey PNG of one bit a pixel, all black.
inline std::vector<uint8_t> blackPng(uint32_t width, uint32_t height) {
    std::vector<uint8_t> rows(size_t(height) * (1 + (width + 7) / 8), 0);
    uLongf packedSize = compressBound(uLong(rows.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, rows.data(), uLong(rows.size()), 1);
    packed.resize(packedSize);
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    auto put32 = [&png](uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(uint8_t(value >> shift));
    };
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        put32(uint32_t(data.size()));
        const size_t start = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        put32(uint32_t(crc32(0, png.data() + start, uInt(png.size() - start))));
    };
    std::vector<uint8_t> header;
    for (uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) header.push_back(uint8_t(value >> shift));
    header.insert(header.end(), {1, 0, 0, 0, 0});  // one bit, grey, no interlace
    chunk("IHDR", header);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return png;
}

// A baseline greyscale JPEG whose 8x8 blocks are each of one grey, the level that
// `grey` gives the block's column and row, at a few bits a block.
template <typename Grey>
std::vector<uint8_t> flatJpeg(int width, int height, const Grey& grey) {
    std::vector<uint8_t> jpeg{0xFF, 0xD8};
    auto segment = [&jpeg](uint8_t marker, const std::vector<uint8_t>& body) {
        jpeg.insert(jpeg.end(), {0xFF, marker, uint8_t((body.size() + 2) >> 8), uint8_t(body.size() + 2)});
        jpeg.insert(jpeg.end(), body.begin(), body.end());
    };
    std::vector<uint8_t> quantization(65, 1);  // table 0, every step 1
    quantization[0] = 0;
    segment(0xDB, quantization);
    segment(0xC0, {8, uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8), uint8_t(width), 1, 1, 0x11, 0});
    // The DC differences in the usual table of their categories; of the AC codes only
    // the end of block, one bit.
    const std::vector<uint8_t> dcCounts{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> dcTable{0x00};
    dcTable.insert(dcTable.end(), dcCounts.begin(), dcCounts.end());
    for (uint8_t category = 0; category < 12; ++category) dcTable.push_back(category);
    segment(0xC4, dcTable);
    std::vector<uint8_t> acTable{0x10, 1};
    acTable.resize(17, 0);
    acTable.push_back(0x00);
    segment(0xC4, acTable);
    segment(0xDA, {1, 1, 0x00, 0, 63, 0});

    // The DC table's codes, made as a decoder makes them from the counts.
    std::vector<std::pair<uint32_t, int>> dcCodes;
    uint32_t code = 0;
    for (int length = 1; length <= 16; ++length, code <<= 1)
        for (int i = 0; i < dcCounts[length - 1]; ++i) dcCodes.emplace_back(code++, length);
    uint64_t bits = 0;
    int pending = 0;
    auto put = [&](uint32_t value, int count) {
        bits = bits << count | (value & ((1u << count) - 1));
        for (pending += count; pending >= 8; pending -= 8) {
            const auto byte = uint8_t(bits >> (pending - 8));
            jpeg.push_back(byte);
            if (byte == 0xFF) jpeg.push_back(0x00);  // stuffed, so that it reads as no marker
        }
    };
    int previous = 0;
    for (int row = 0; row < (height + 7) / 8; ++row) {
        for (int column = 0; column < (width + 7) / 8; ++column) {
            const int dc = 8 * (int(grey(column, row)) - 128);  // a flat block's level after the inverse DCT
            const int difference = dc - previous;
            previous = dc;
            int category = 0;
            while ((difference < 0 ? -difference : difference) >> category) ++category;
            put(dcCodes[size_t(category)].first, dcCodes[size_t(category)].second);
            if (category > 0) put(uint32_t(difference > 0 ? difference : difference + (1 << category) - 1), category);
            put(0, 1);  // end of block
        }
    }
    if (pending > 0) put(0xFF, 8 - pending);
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    return jpeg;
}

}  // namespace tovik::test

namespace tovik::test {

// Black on the left half, white on the right, a block at a time.
inline std::vector<uint8_t> halvesJpeg(int width, int height) {
    return flatJpeg(width, height, [columns = (width + 7) / 8](int column, int) {
        return uint8_t(column < columns / 2 ? 0 : 255);
    });
}

}  // namespace tovik::test
