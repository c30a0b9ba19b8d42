#include "foundation/EncipherImpl.h"

#include "foundation/EncipheredVoiceData.h"

#include <cstring>

namespace tovik {
namespace {

bool rangeInside(const std::vector<uint8_t>& bytes, int64_t offset, int64_t length) {
    return offset >= 0 && length > 0 && uint64_t(offset) + uint64_t(length) <= bytes.size();
}

std::vector<uint8_t> keyBytes(const std::shared_ptr<AesKey>& key) {
    return key ? key->getKeyData() : std::vector<uint8_t>();
}

}  // namespace

void EncipherImpl::setKey(const std::shared_ptr<AesKey>& key) {
    aesKey_.setKey(keyBytes(key), AesBlockCipher::Direction::Encrypt);
}

std::optional<std::vector<uint8_t>> EncipherImpl::encode(const std::vector<uint8_t>& bytes, int64_t offset,
                                                         int64_t length) {
    if (!aesKey_.isSet() || !rangeInside(bytes, offset, length) ||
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

void DecipherImpl::setKey(const std::shared_ptr<AesKey>& key) {
    aesKey_.setKey(keyBytes(key), AesBlockCipher::Direction::Decrypt);
}

std::optional<std::vector<uint8_t>> DecipherImpl::decode(const std::vector<uint8_t>& bytes, int64_t offset,
                                                         int64_t length) {
    if (!aesKey_.isSet() || !rangeInside(bytes, offset, length) ||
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
