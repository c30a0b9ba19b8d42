/*
 * Looks a rank up by exact match, so 60 takes the struct's defaults, not a neighbouring row.
 */
#include "audio/CodecRankTable.h"

namespace tovik {

CodecRankTable CodecRankTable::forRank(std::int32_t rank) {
    switch (rank) {
        case 20: return {10, 18000, 16000, 16000};
        case 40: return {5, 30000, 16000, 16000};
        case 80: return {5, 40000, 16000, 16000};
        case 100: return {1, 40000, 32000, 24000};
        default: return {};
    }
}

}  // namespace tovik
