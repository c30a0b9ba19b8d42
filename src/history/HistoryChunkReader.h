#pragma once

#include <cstdint>
#include <vector>

#include "history/HistoryDataStorage.h"

namespace tovik {

// Walks the chunks of one stored message in the ring file, checking each chunk's
// size against the message's range, since the ring keeps no record of what it
// holds and a newer message may have overwritten part of it. The caller holds
// the storage's lock across the walk.
class HistoryChunkReader {
public:
    enum class Step {
        Chunk,   // a whole chunk was read
        End,     // no further chunk fits the range, or its header could not be read
        Broken,  // a chunk runs past the message's end, or its bytes could not be read
    };

    HistoryChunkReader(HistoryDataStorage& storage, HistoryDataRange range)
        : storage_(storage), position_(int64_t(range.first)), end_(int64_t(range.second)) {}

    // Reads the next chunk into header and payload.
    Step next(HistoryChunkHeader& header, std::vector<uint8_t>& payload);

private:
    HistoryDataStorage& storage_;
    int64_t position_;
    const int64_t end_;
};

}  // namespace tovik
