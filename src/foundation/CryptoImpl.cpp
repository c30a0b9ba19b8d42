#include "foundation/CryptoImpl.h"

#include "foundation/Base64.h"
#include "foundation/ByteRange.h"
#include "foundation/CryptoLibraryThreadLocks.h"
#include "kit/clock/Clock.h"

#include <fmt/format.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdlib>

namespace tovik {
namespace {

bool randomBytes(uint8_t* bytes, size_t length) {
    return RAND_bytes(bytes, int(length)) == 1;
}

}  // namespace

CryptoImpl::CryptoImpl() {
    CryptoLibraryThreadLocks::install();
    std::srand(static_cast<unsigned>(kit::Clock::now()));
}

CryptoImpl* CryptoImpl::instance() {
    static CryptoImpl* crypto = new CryptoImpl();  // stateless; lives until the process ends
    return crypto;
}

std::vector<uint8_t> CryptoImpl::md5(const uint8_t* bytes, size_t length) {
    std::vector<uint8_t> digest(16);
    unsigned int size = 0;
    if (EVP_Digest(bytes, length, digest.data(), &size, EVP_md5(), nullptr) != 1 || size != digest.size())
        return {};
    return digest;
}

std::vector<uint8_t> CryptoImpl::md5(const std::vector<uint8_t>& bytes) const {
    return md5(bytes.data(), bytes.size());
}

std::vector<uint8_t> CryptoImpl::decodeBase64(const std::string& text) const {
    return Base64::decodeLenient(text);
}

std::string CryptoImpl::encodeBase64(const std::vector<uint8_t>& bytes) const {
    return Base64::encode(bytes.data(), bytes.size());
}

std::optional<std::string> CryptoImpl::encodeBase64(const std::vector<uint8_t>& bytes, int64_t offset,
                                                    int64_t length) const {
    if (!isRangeInside(bytes.size(), offset, length)) return std::nullopt;
    return Base64::encode(bytes.data() + offset, size_t(length));
}

uint32_t CryptoImpl::rand(uint32_t bound) const {
    if (bound < 2) return 0;
    // Rejection sampling keeps the result uniform: values in the incomplete last
    // stretch of the 32-bit range are drawn again.
    const uint32_t limit = uint32_t(-bound) % bound;  // 2^32 mod bound
    for (;;) {
        uint32_t value = 0;
        if (!randomBytes(reinterpret_cast<uint8_t*>(&value), sizeof value)) return 0;
        if (value >= limit) return value % bound;
    }
}

std::optional<std::vector<uint8_t>> CryptoImpl::generateAesKeyData() const {
    std::vector<uint8_t> key(32);
    if (!randomBytes(key.data(), key.size())) return std::nullopt;
    return key;
}

std::string CryptoImpl::generateUuid() const {
    uint8_t bytes[16] = {};
    randomBytes(bytes, sizeof bytes);
    bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40);  // version 4: random
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    std::string text;
    for (uint8_t b : bytes) text += fmt::format("{:02X}", b);
    return text;
}

}  // namespace tovik
