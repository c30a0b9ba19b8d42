/*
 * Packs and unpacks whole buffers with zlib in single calls, keeping no state between them. A
 * failed deflate answers an empty vector, while a failed inflate answers none, so a stream that
 * unpacks to nothing stays distinct from a broken one.
 */
#include "protocol/ZlibStream.h"

#include <zlib.h>

#include <limits>

namespace tovik {

std::vector<uint8_t> ZlibStream::deflate(const uint8_t* data, size_t size) {
    if (size == 0 || size > std::numeric_limits<uLong>::max()) return {};
    // outputSize goes in as the room available and comes back as the bytes written, hence the
    // resize below.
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
    std::vector<uint8_t> output(maxOutput);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return std::nullopt;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(maxOutput);
    // All input and all room are handed over at once, so anything but the stream's end
    // means broken, truncated or too long.
    const int status = ::inflate(&stream, Z_FINISH);
    const size_t produced = maxOutput - stream.avail_out;
    // Frees zlib's internal state, so it has to run before the status check can return.
    inflateEnd(&stream);
    if (status != Z_STREAM_END) return std::nullopt;
    output.resize(produced);
    return output;
}

}  // namespace tovik
