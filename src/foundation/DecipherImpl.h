#pragma once

#include "foundation/AesBlockCipher.h"
#include "foundation/Decipher.h"

namespace tovik {

// The voice decipher of one message; one thread at a time (the voice engine's
// queue for its message); without a valid key every decode() answers nothing.
class DecipherImpl : public Decipher {
public:
    void setKey(const std::shared_ptr<AesKey>& key) override;
    // The plain text of the EncipheredVoiceData that starts at offset, within
    // [offset, offset + length); nothing when the range leaves the bytes, does not
    // hold the whole form or its length is 0.
    std::optional<std::vector<uint8_t>> decode(const std::vector<uint8_t>& bytes, int64_t offset,
                                               int64_t length) override;

private:
    AesBlockCipher aesKey_;
    uint8_t sz_[16] = {};
};

}  // namespace tovik
