#pragma once

#include "foundation/AesKey.h"

#include <mutex>

namespace tovik {

// An AES key over its raw bytes. Each operation expands its own key schedule, so
// one key object may encrypt and decrypt on several threads at once.
class AesKeyImpl : public AesKey {
public:
    explicit AesKeyImpl(std::vector<uint8_t> dataKey);
    // A key over 32 fresh random bytes (no key bytes when the generator failed).
    static std::shared_ptr<AesKeyImpl> newKey();

    std::optional<std::vector<uint8_t>> encrypt(const std::vector<uint8_t>& bytes) const override;
    std::optional<std::vector<uint8_t>> encrypt(const std::vector<uint8_t>& bytes, int64_t offset,
                                                int64_t length) const override;
    std::optional<std::vector<uint8_t>> decrypt(const std::vector<uint8_t>& bytes, int64_t offset,
                                                int64_t length) const override;
    std::vector<uint8_t> getKeyData() const override;
    bool isValid() const override;

    std::shared_ptr<const std::vector<uint8_t>> dataKey() const;
    void setDataKey(std::shared_ptr<const std::vector<uint8_t>> dataKey);

private:
    mutable std::mutex mutex_;  // guards only the pointer to the key bytes
    std::shared_ptr<const std::vector<uint8_t>> dataKey_;
};

}  // namespace tovik
