#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tovik {

// Deflate and inflate in the zlib stream format (header and checksum) that packet
// bodies use. Stateless; callable from any thread.
class ZlibStream {
public:
    ZlibStream() = delete;

    // One pass at the default level; empty input stays empty.
    static std::vector<uint8_t> deflate(const uint8_t* data, size_t size);
    // The inflated bytes when the stream ends properly within maxOutput bytes of
    // output; nil when it is broken, truncated or would produce more. Never writes or
    // allocates more than maxOutput bytes.
    static std::optional<std::vector<uint8_t>> inflate(const uint8_t* data, size_t size, size_t maxOutput);
};

}  // namespace tovik
