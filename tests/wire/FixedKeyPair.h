#pragma once

#include "foundation/RsaKeys.h"
#include "wire/ClientKeyPairSource.h"

#include <memory>

namespace tovik::testing {

// A key-pair source that answers the pair it was given.
class FixedKeyPair : public ClientKeyPairSource {
public:
    explicit FixedKeyPair(std::shared_ptr<RsaKeyPair> pair) : pair_(std::move(pair)) {}
    std::shared_ptr<RsaKeyPair> getRSAKeyPair() override { return pair_; }

private:
    std::shared_ptr<RsaKeyPair> pair_;
};

}  // namespace tovik::testing
