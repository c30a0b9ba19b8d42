// The shadows' blur. Every tree compiles this file optimised (src/CMakeLists.txt): it is
// the window's costliest pixel loop, which unoptimised code runs several times slower.
#include "kit/graphics/AlphaBlur.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tovik::kit {
namespace {

// One pass of a box blur over a row of n alpha bytes: each becomes the mean of the
// 2 x half + 1 around it, those beyond the ends counting 0.
void blurRow(std::uint8_t* row, int n, int half, std::vector<std::uint8_t>& scratch) {
    scratch.assign(row, row + n);
    const std::uint8_t* copy = scratch.data();
    const int window = 2 * half + 1;
    int sum = 0;
    for (int i = 0; i < std::min(half, n); ++i) sum += copy[i];
    for (int i = 0; i < n; ++i) {
        if (i + half < n) sum += copy[i + half];
        if (i - half - 1 >= 0) sum -= copy[i - half - 1];
        row[i] = static_cast<std::uint8_t>(sum / window);
    }
}

// The same pass down every column of width bytes at once, row after row, so that the
// bitmap is read in the order it lies in memory.
void blurColumns(std::uint8_t* origin, int width, int height, int stride, int half,
                 std::vector<std::uint8_t>& scratch, std::vector<int>& sums) {
    const auto size = static_cast<std::size_t>(width);
    scratch.resize(size * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) std::copy_n(origin + y * stride, width, scratch.data() + y * size);
    const auto row = [&](int y) { return scratch.data() + static_cast<std::size_t>(y) * size; };
    sums.assign(size, 0);
    for (int y = 0; y < std::min(half, height); ++y)
        for (int x = 0; x < width; ++x) sums[x] += row(y)[x];
    const int window = 2 * half + 1;
    for (int y = 0; y < height; ++y) {
        if (y + half < height)
            for (int x = 0; x < width; ++x) sums[x] += row(y + half)[x];
        if (y - half - 1 >= 0)
            for (int x = 0; x < width; ++x) sums[x] -= row(y - half - 1)[x];
        std::uint8_t* out = origin + y * stride;
        for (int x = 0; x < width; ++x) out[x] = static_cast<std::uint8_t>(sums[x] / window);
    }
}

// The rows and columns of an alpha bitmap that hold a non-zero byte, each way grown
// by margin within the bitmap; empty when every byte is 0.
struct InkBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
};
InkBox inkBox(const std::uint8_t* data, int width, int height, int stride, int margin) {
    InkBox box{width, height, 0, 0};
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = data + y * stride;
        int first = 0;
        while (first < width && row[first] == 0) ++first;
        if (first == width) continue;
        int last = width - 1;
        while (row[last] == 0) --last;
        box = {std::min(box.left, first), std::min(box.top, y), std::max(box.right, last + 1), y + 1};
    }
    if (box.empty()) return {};
    return {std::max(0, box.left - margin), std::max(0, box.top - margin), std::min(width, box.right + margin),
            std::min(height, box.bottom + margin)};
}

}  // namespace

// Three box passes each way; they spread the ink at most three halves each way, and
// the bytes beyond stay 0.
void blurAlpha(std::uint8_t* data, int width, int height, int stride, int half) {
    if (half <= 0) return;
    const InkBox box = inkBox(data, width, height, stride, 3 * half);
    if (box.empty()) return;
    const int boxWidth = box.right - box.left, boxHeight = box.bottom - box.top;
    std::uint8_t* origin = data + box.top * stride + box.left;
    std::vector<std::uint8_t> scratch;
    std::vector<int> sums;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < boxHeight; ++y) blurRow(origin + y * stride, boxWidth, half, scratch);
        blurColumns(origin, boxWidth, boxHeight, stride, half, scratch, sums);
    }
}

}  // namespace tovik::kit
