#pragma once

#include "foundation/AesKey.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tovik {

// Turns EncipheredVoiceData back into the voice data.
class Decipher {
public:
    virtual ~Decipher() = default;
    virtual void setKey(const std::shared_ptr<AesKey>& key) = 0;
    virtual std::optional<std::vector<uint8_t>> decode(const std::vector<uint8_t>& bytes, int64_t offset,
                                                       int64_t length) = 0;
};

}  // namespace tovik
