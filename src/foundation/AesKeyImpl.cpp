/*
 * Implements the key object over shared, immutable key bytes: each operation takes one snapshot of
 * the pointer through dataKey, checks the range and runs a cipher of its own. A key replaced
 * through setDataKey during an operation therefore affects only later ones.
 */
#include "foundation/AesKeyImpl.h"

#include "foundation/AesBlockCipher.h"
#include "foundation/ByteRange.h"
#include "foundation/CryptoImpl.h"

#include <cstring>

namespace tovik {

// Empty input is stored as a null pointer, the state that isValid reports as false and that
// encrypt and decrypt refuse.
AesKeyImpl::AesKeyImpl(std::vector<uint8_t> dataKey)
    : dataKey_(dataKey.empty() ? nullptr : std::make_shared<const std::vector<uint8_t>>(std::move(dataKey))) {}

std::shared_ptr<AesKeyImpl> AesKeyImpl::newKey() {
    return std::make_shared<AesKeyImpl>(CryptoImpl::instance()->generateAesKeyData().value_or(std::vector<uint8_t>()));
}

std::shared_ptr<const std::vector<uint8_t>> AesKeyImpl::dataKey() const {
    // Only the pointer is copied under the lock; the shared ownership keeps the bytes alive after
    // setDataKey replaces them.
    std::lock_guard lock(mutex_);
    return dataKey_;
}

void AesKeyImpl::setDataKey(std::shared_ptr<const std::vector<uint8_t>> dataKey) {
    std::lock_guard lock(mutex_);
    dataKey_ = std::move(dataKey);
}

std::vector<uint8_t> AesKeyImpl::getKeyData() const {
    auto key = dataKey();
    return key ? *key : std::vector<uint8_t>();
}

// Tells only that key bytes are held; their length is checked when an operation calls setKey.
bool AesKeyImpl::isValid() const { return dataKey() != nullptr; }

std::optional<std::vector<uint8_t>> AesKeyImpl::encrypt(const std::vector<uint8_t>& bytes) const {
    return encrypt(bytes, 0, int64_t(bytes.size()));
}

std::optional<std::vector<uint8_t>> AesKeyImpl::encrypt(const std::vector<uint8_t>& bytes, int64_t offset,
                                                        int64_t length) const {
    auto key = dataKey();
    // An empty range gives no result here, whereas decrypt answers an empty vector for it.
    if (!key || length <= 0 || !isRangeInside(bytes.size(), offset, length)) return std::nullopt;
    AesBlockCipher cipher;
    if (!cipher.setKey(*key, AesBlockCipher::Direction::Encrypt)) return std::nullopt;
    // The zero-filled result takes the plain text first and is enciphered in place.
    std::vector<uint8_t> result((size_t(length) + 15) / 16 * 16, 0);
    std::memcpy(result.data(), bytes.data() + offset, size_t(length));
    if (!cipher.run(result.data(), result.data(), result.size())) return std::nullopt;
    return result;
}

std::optional<std::vector<uint8_t>> AesKeyImpl::decrypt(const std::vector<uint8_t>& bytes, int64_t offset,
                                                        int64_t length) const {
    auto key = dataKey();
    if (!key || !isRangeInside(bytes.size(), offset, length) || length % 16 != 0) return std::nullopt;
    if (length == 0) return std::vector<uint8_t>();
    AesBlockCipher cipher;
    if (!cipher.setKey(*key, AesBlockCipher::Direction::Decrypt)) return std::nullopt;
    // The result is as long as the cipher text, so a 20-byte text comes back as 32 bytes and the
    // caller must know the true length to cut the zeros.
    std::vector<uint8_t> result(static_cast<size_t>(length));
    if (!cipher.run(bytes.data() + offset, result.data(), result.size())) return std::nullopt;
    return result;
}

}  // namespace tovik
