/*
 * Steps through one stored message, moving position_ on only after a whole chunk was read, so End
 * and Broken leave it where it was.
 */
#include "history/HistoryChunkReader.h"

#include "kit/log/Log.h"

namespace tovik {

HistoryChunkReader::Step HistoryChunkReader::next(HistoryChunkHeader& header, std::vector<uint8_t>& payload) {
    const int64_t headerSize = HistoryChunkHeader::getSize();
    const int64_t dataStart = position_ + headerSize;
    std::vector<uint8_t> headerBytes;
    if (dataStart >= end_ || !storage_.read(headerBytes, position_, headerSize) || !header.setHeader(headerBytes))
        return Step::End;
    const int64_t size = header.getChunkSize();
    const int64_t next = dataStart + size;
    if (next > end_) {
        TLOG_VERBOSE("[HH] RestoreAudio - chunkSize:{} dataStart + chunkSize > dataEnd ->> Yes", size);
        return Step::Broken;
    }
    payload.clear();
    // The storage refuses reads of less than one byte, so an empty chunk skips the read and keeps
    // the cleared payload.
    if (size > 0 && !storage_.read(payload, dataStart, size)) return Step::Broken;
    position_ = next;
    return Step::Chunk;
}

}  // namespace tovik
