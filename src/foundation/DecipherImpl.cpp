#include "foundation/DecipherImpl.h"

#include "foundation/ByteRange.h"
#include "foundation/EncipheredVoiceData.h"

#include <cstring>

namespace tovik {

void DecipherImpl::setKey(const std::shared_ptr<AesKey>& key) {
    aesKey_.setKey(key, AesBlockCipher::Direction::Decrypt);
}

std::optional<std::vector<uint8_t>> DecipherImpl::decode(const std::vector<uint8_t>& bytes, int64_t offset,
                                                         int64_t length) {
    if (!aesKey_.isSet() || !isRangeInside(bytes.size(), offset, length) ||
        size_t(length) < EncipheredVoiceData::kHeaderSize)
        return std::nullopt;
    const uint8_t* start = bytes.data() + offset;
    const size_t plainLength = EncipheredVoiceData::readLength(start);
    if (plainLength == 0 || plainLength > size_t(length) - EncipheredVoiceData::kHeaderSize ||
        size_t(length) < EncipheredVoiceData::size(plainLength))
        return std::nullopt;
    const uint8_t* blocks = start + EncipheredVoiceData::kHeaderSize;
    const size_t wholeBlocks = plainLength / 16 * 16;
    std::vector<uint8_t> result(plainLength);
    if (wholeBlocks > 0 && !aesKey_.run(blocks, result.data(), wholeBlocks)) return std::nullopt;
    if (wholeBlocks < plainLength) {
        // The last block goes through the scratch block; only its first bytes are plain text.
        if (!aesKey_.run(blocks + wholeBlocks, sz_, sizeof sz_)) return std::nullopt;
        std::memcpy(result.data() + wholeBlocks, sz_, plainLength - wholeBlocks);
    }
    return result;
}

}  // namespace tovik
