/*
 * Moves from one atom header to the next by seeking, so payloads are skipped rather than read; the
 * stream's own position carries the walk, and anything that fails ends it with an empty result.
 */
#include "ui/settings/QuicktimeAtomWalk.h"

#include <array>
#include <cstring>

namespace tovik {

namespace {
// The bytes count may be at most 8, the size of the buffer. The first byte read becomes the
// highest: 00 00 01 10 gives 272. A short read gives nothing.
std::optional<uint64_t> readBigEndian(std::istream& in, int bytes) {
    std::array<unsigned char, 8> raw{};
    if (!in.read(reinterpret_cast<char*>(raw.data()), bytes)) return std::nullopt;
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | raw[std::size_t(i)];
    return value;
}
}  // namespace

std::optional<uint64_t> QuicktimeAtomWalk::findMdat(std::istream& movie) {
    movie.seekg(0, std::ios::end);
    const auto end = movie.tellg();
    movie.seekg(0, std::ios::beg);
    if (end < 0 || !movie) return std::nullopt;
    const auto fileSize = uint64_t(end);
    for (;;) {
        const auto atomStart = uint64_t(movie.tellg());
        const auto size32 = readBigEndian(movie, 4);
        std::array<char, 4> type{};
        if (!size32 || !movie.read(type.data(), type.size())) return std::nullopt;
        uint64_t header = 8, size = *size32;
        if (size == 1) {
            const auto size64 = readBigEndian(movie, 8);
            if (!size64) return std::nullopt;
            header = 16;
            size = *size64;
        }
        const bool isMdat = std::memcmp(type.data(), "mdat", 4) == 0;
        const uint64_t left = fileSize - atomStart;
        if (size == 0) {
            if (!isMdat) return std::nullopt;
            size = left;
        }
        // The lower bound also makes each step advance by at least 8 bytes, so the loop ends.
        // Comparing with what is left, instead of adding to atomStart, keeps a huge 64-bit size
        // from wrapping round. An "mdat" of 24 bytes with a short header gives 16.
        if (size < header || size > left) return std::nullopt;
        if (isMdat) return size - header;
        movie.seekg(std::streamoff(atomStart + size), std::ios::beg);
        if (!movie) return std::nullopt;
    }
}

}  // namespace tovik
