#pragma once

#include <cstdint>

namespace tovik::kit {

// Blurs an alpha bitmap (one byte a pixel, rows stride bytes apart) in place, close to
// a Gaussian blur whose spread is half pixels; bytes beyond the edges count 0. It
// touches only the box round the non-zero bytes that the blur can reach, so a small
// shadow in a large bitmap costs what its own size does.
void blurAlpha(std::uint8_t* data, int width, int height, int stride, int half);

}  // namespace tovik::kit
