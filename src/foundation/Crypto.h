#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

// Digests, base64 and random values. The system reaches them through
// CryptoImpl::instance(); every operation is safe from any thread.
class Crypto {
public:
    virtual ~Crypto() = default;
    // The 16-byte MD5 digest.
    virtual std::vector<uint8_t> md5(const std::vector<uint8_t>& bytes) const = 0;
    // Lenient base64 decoding (characters outside the alphabet are skipped).
    virtual std::vector<uint8_t> decodeBase64(const std::string& text) const = 0;
    virtual std::string encodeBase64(const std::vector<uint8_t>& bytes) const = 0;
    // Base64 of bytes [offset, offset + length); nothing when the range leaves the bytes.
    virtual std::optional<std::string> encodeBase64(const std::vector<uint8_t>& bytes, int64_t offset,
                                                    int64_t length) const = 0;
    // A uniformly distributed integer in 0 to bound - 1 from the cryptographic
    // generator; 0 for a bound of 0 or 1.
    virtual uint32_t rand(uint32_t bound) const = 0;
    // 32 random key bytes; nothing when the generator fails.
    virtual std::optional<std::vector<uint8_t>> generateAesKeyData() const = 0;
    // A random UUID as 32 upper-case hexadecimal digits, without dashes.
    virtual std::string generateUuid() const = 0;
};

}  // namespace tovik
