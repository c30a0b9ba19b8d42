/*
 * Packs one block of bytes into a zlib stream and unpacks one again, with the whole input in
 * memory and no state kept between calls.
 */
#include "wire/ZlibStream.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace tovik {

// An empty result stands for empty input and for a failed compression alike. It is not a stream:
// inflate answers nullopt for zero bytes.
std::vector<uint8_t> ZlibStream::deflate(const uint8_t* data, size_t size) {
    if (size == 0 || size > std::numeric_limits<uLong>::max()) return {};
    // outputSize is the worst-case capacity going into compress2 and the length written coming
    // out, hence the resize below.
    uLongf outputSize = compressBound(static_cast<uLong>(size));
    std::vector<uint8_t> output(outputSize);
    if (compress2(output.data(), &outputSize, data, static_cast<uLong>(size), Z_DEFAULT_COMPRESSION) != Z_OK) {
        return {};
    }
    output.resize(outputSize);
    return output;
}

std::optional<std::vector<uint8_t>> ZlibStream::inflate(const uint8_t* data, size_t size, size_t maxOutput) {
    if (size > std::numeric_limits<uInt>::max() || maxOutput > std::numeric_limits<uInt>::max()) {
        return std::nullopt;
    }
    // The size checks come first because zlib counts in uInt, so a larger size would be cut short
    // by the casts.
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return std::nullopt;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    // The output grows with what the stream yields, never beyond maxOutput, so a
    // short stream that claims a large size costs no more than it yields.
    std::vector<uint8_t> output(std::min(maxOutput, size * 4 + 256));
    size_t produced = 0;
    int status = Z_OK;
    for (;;) {
        // Grows by doubling up to the cap: 100 bytes of input start with 656 bytes of room, then
        // 1312, or 1000 if that is maxOutput.
        if (produced == output.size()) {
            if (output.size() == maxOutput) break;
            output.resize(std::min(maxOutput, output.size() * 2));
        }
        stream.next_out = output.data() + produced;
        stream.avail_out = static_cast<uInt>(output.size() - produced);
        status = ::inflate(&stream, Z_NO_FLUSH);
        produced = output.size() - stream.avail_out;
        if (status != Z_OK) break;
    }
    output.resize(produced);
    inflateEnd(&stream);
    // A truncated stream ends the loop with Z_BUF_ERROR and a full cap leaves Z_OK, so only
    // Z_STREAM_END vouches for complete output.
    if (status != Z_STREAM_END) return std::nullopt;
    return output;
}

}  // namespace tovik
