#pragma once

#include "foundation/Crypto.h"

namespace tovik {

// Crypto over OpenSSL: MD5 through EVP, random values from RAND_bytes.
class CryptoImpl : public Crypto {
public:
    // The single instance, made on first use (once, also under concurrent first calls).
    static CryptoImpl* instance();

    std::vector<uint8_t> md5(const std::vector<uint8_t>& bytes) const override;
    std::vector<uint8_t> decodeBase64(const std::string& text) const override;
    std::string encodeBase64(const std::vector<uint8_t>& bytes) const override;
    std::optional<std::string> encodeBase64(const std::vector<uint8_t>& bytes, int64_t offset,
                                            int64_t length) const override;
    uint32_t rand(uint32_t bound) const override;
    std::optional<std::vector<uint8_t>> generateAesKeyData() const override;
    std::string generateUuid() const override;

    // MD5 of a byte range; the caller keeps the range inside its buffer.
    static std::vector<uint8_t> md5(const uint8_t* bytes, size_t length);

private:
    CryptoImpl();
};

}  // namespace tovik
