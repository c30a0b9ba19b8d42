#pragma once

#include "wire/ProtocolParser.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tovik::testing {

inline std::vector<uint8_t> bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

inline std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Writes the stream in pieces of the given size and hands each complete packet to
// onPacket as soon as it is there, moving on to the next one as the transport does.
inline void feedInChunks(ProtocolParser& parser, const std::vector<uint8_t>& stream, size_t chunk,
                         const std::function<void(ProtocolParser&)>& onPacket) {
    for (size_t position = 0; position < stream.size(); position += chunk) {
        parser.write(stream, static_cast<int64_t>(position),
                     static_cast<int64_t>(std::min(chunk, stream.size() - position)));
        while (parser.isDone()) {
            onPacket(parser);
            if (!parser.nextPacket()) break;
        }
    }
}

}  // namespace tovik::testing
