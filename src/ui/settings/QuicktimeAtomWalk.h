#pragma once

#include <cstdint>
#include <istream>
#include <optional>

namespace tovik {

// Finds the media data of a QuickTime movie: walks the top-level atoms (a
// big-endian 32-bit size counting the whole atom, then four letters of type) to the
// first "mdat". A size of 1 means a 64-bit size follows the type; a size of 0 means
// the atom runs to the end of the file. The movie comes from the exporter, but its
// bytes are read as untrusted: a size from 2 to 7 (shorter than its own header), an
// atom running past the end or a size-0 atom before "mdat" end the walk with nothing.
class QuicktimeAtomWalk {
public:
    // The payload's length in bytes, with the stream standing at its first byte; nothing
    // when the movie holds no "mdat" atom that fits in the file.
    static std::optional<uint64_t> findMdat(std::istream& movie);

    QuicktimeAtomWalk() = delete;
};

}  // namespace tovik
