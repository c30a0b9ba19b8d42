#include "foundation/EncipherImpl.h"

#include "foundation/ByteRange.h"
#include "foundation/EncipheredVoiceData.h"

#include <cstring>

namespace tovik {

void EncipherImpl::setKey(const std::shared_ptr<AesKey>& key) {
    aesKey_.setKey(key, AesBlockCipher::Direction::Encrypt);
}

std::optional<std::vector<uint8_t>> EncipherImpl::encode(const std::vector<uint8_t>& bytes, int64_t offset,
                                                         int64_t length) {
    if (!aesKey_.isSet() || length <= 0 || !isRangeInside(bytes.size(), offset, length) ||
        uint64_t(length) > EncipheredVoiceData::kMaxPlainLength)
        return std::nullopt;
    const size_t plainLength = size_t(length);
    // The zero-filled result takes the plain text behind the header and is
    // enciphered in place, so the zero fill of the last block comes for free.
    std::vector<uint8_t> result(EncipheredVoiceData::size(plainLength), 0);
    uint8_t* blocks = result.data() + EncipheredVoiceData::kHeaderSize;
    std::memcpy(blocks, bytes.data() + offset, plainLength);
    if (!aesKey_.run(blocks, blocks, EncipheredVoiceData::cipherLength(plainLength))) return std::nullopt;
    EncipheredVoiceData::writeLength(result.data(), plainLength);
    return result;
}

}  // namespace tovik
