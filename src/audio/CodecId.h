#pragma once

#include <cstdint>

namespace tovik {

// A voice message's codec, also a bit of the codec masks clients exchange.
using CodecId = std::int32_t;

inline constexpr CodecId kCodecSpeex = 1;
inline constexpr CodecId kCodecAmr = 2;
inline constexpr CodecId kCodecOpus = 4;
// Every codec this client encodes and decodes.
inline constexpr std::int32_t kSupportedCodecMask = kCodecSpeex | kCodecAmr | kCodecOpus;

}  // namespace tovik
