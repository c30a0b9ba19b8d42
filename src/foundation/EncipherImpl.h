#pragma once

#include "foundation/AesBlockCipher.h"
#include "foundation/Encipher.h"

namespace tovik {

// The voice cipher of one message: setKey() expands the schedule once, then every
// encode() makes one result buffer and nothing else. One thread at a time (the
// voice engine's queue for its message). Without a valid key (16, 24 or 32
// bytes) every encode() answers nothing.
class EncipherImpl : public Encipher {
public:
    void setKey(const std::shared_ptr<AesKey>& key) override;
    // The EncipheredVoiceData of [offset, offset + length); nothing when the range
    // is empty, leaves the bytes or is longer than 65535 bytes.
    std::optional<std::vector<uint8_t>> encode(const std::vector<uint8_t>& bytes, int64_t offset,
                                               int64_t length) override;

private:
    AesBlockCipher aesKey_;
};

}  // namespace tovik
