#pragma once

#include <cstdint>

namespace tovik {

// The encoder parameters that depend on the connection rank; a rank without a
// row of its own takes the "other" row (rank 0 included).
struct CodecRankTable {
    std::int32_t speexFramesPerPacket = 10;
    std::int32_t speexBitrate = 12000;     // bit/s
    std::int32_t speexSampleRate = 8000;   // Hz
    std::int32_t opusSampleRate = 8000;    // Hz, unless configured

    static CodecRankTable forRank(std::int32_t rank);
};

}  // namespace tovik
