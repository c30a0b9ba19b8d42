#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tovik {

// An AES key (16, 24 or 32 bytes: AES-128, -192 or -256) that enciphers byte
// ranges block by block (ECB, no IV), the last partial block completed with zero
// bytes, as the peers expect. Failures answer nothing.
class AesKey {
public:
    virtual ~AesKey() = default;
    virtual std::optional<std::vector<uint8_t>> encrypt(const std::vector<uint8_t>& bytes) const = 0;
    // 16 * ceil(length / 16) bytes of cipher text of [offset, offset + length).
    virtual std::optional<std::vector<uint8_t>> encrypt(const std::vector<uint8_t>& bytes, int64_t offset,
                                                        int64_t length) const = 0;
    // Exactly length bytes (a multiple of 16), the zero fill left on.
    virtual std::optional<std::vector<uint8_t>> decrypt(const std::vector<uint8_t>& bytes, int64_t offset,
                                                        int64_t length) const = 0;
    virtual std::vector<uint8_t> getKeyData() const = 0;
    virtual bool isValid() const = 0;
};

}  // namespace tovik
