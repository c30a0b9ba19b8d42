#pragma once

#include "foundation/AesKey.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tovik {

// Turns pieces of voice data into EncipheredVoiceData with one message key.
class Encipher {
public:
    virtual ~Encipher() = default;
    virtual void setKey(const std::shared_ptr<AesKey>& key) = 0;
    virtual std::optional<std::vector<uint8_t>> encode(const std::vector<uint8_t>& bytes, int64_t offset,
                                                       int64_t length) = 0;
};

}  // namespace tovik
