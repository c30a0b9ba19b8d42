#pragma once

#include "foundation/RsaKeys.h"

#include <mutex>

typedef struct evp_pkey_st EVP_PKEY;

namespace tovik {

// RSA key material: modulus, exponents and primes (or only the public part).
// Shared by a pair and its two halves; freed when the last holder goes.
using RsaKeyMaterial = std::shared_ptr<EVP_PKEY>;

class RsaKeyPrivateImpl : public RsaKeyPrivate {
public:
    explicit RsaKeyPrivateImpl(RsaKeyMaterial key);
    std::optional<std::string> sign(const std::vector<uint8_t>& bytes) const override;
    std::optional<std::vector<uint8_t>> decrypt(const std::vector<uint8_t>& bytes) const override;

private:
    RsaKeyMaterial privatekey_;
};

class RsaKeyPublicImpl : public RsaKeyPublic {
public:
    // An empty key, to be filled by deserialize().
    RsaKeyPublicImpl() = default;
    // A key over a pair's material (keyPassedIn).
    explicit RsaKeyPublicImpl(RsaKeyMaterial key);

    std::optional<std::string> serialize() const override;
    // Reads a PublicKeyText, also one broken into lines of 64 characters. A failed
    // read leaves the object empty.
    bool deserialize(const std::string& publicKeyText) override;
    bool isValid() const override;
    std::optional<std::vector<uint8_t>> encrypt(const std::vector<uint8_t>& bytes) const override;
    // NO without material, for a signature text shorter than 4 characters, or a
    // range that leaves the bytes.
    bool verify(const std::vector<uint8_t>& bytes, int64_t offset, int64_t length,
                const std::string& signature) const override;
    // The check itself, on a 16-byte MD5 digest already made.
    bool verify(const std::vector<uint8_t>& digest, const std::string& signature) const;
    // Forgets material that the object read itself; a pair's material stays.
    void reset();
    void clear() { reset(); }

    const RsaKeyMaterial& rsaKey() const { return rsaKey_; }
    bool keyPassedIn() const { return keyPassedIn_; }

private:
    RsaKeyMaterial rsaKey_;
    bool keyPassedIn_ = false;
};

// A key pair generated in full when it is made (this takes noticeable time).
// The halves are replaced whole under the pair's lock, so they may be asked for
// from any thread while the pair makes new ones.
class RsaKeyPairImpl : public RsaKeyPair {
public:
    // A pair of the account's key size, Constants::getRsaSize().
    RsaKeyPairImpl();
    explicit RsaKeyPairImpl(int bits);

    std::shared_ptr<RsaKeyPublic> getKeyPublic() const override;
    std::shared_ptr<RsaKeyPrivate> getKeyPrivate() const override;
    // NO when the last generation failed (the halves then hold no material).
    bool isValid() const override;

    // Releases the earlier material, generates new RSA material with exponent 65537
    // of the given modulus size and puts new halves over it. Halves handed out
    // before keep the earlier material, and keep working, for as long as they live.
    void generateKeyPair(int bits);
    // Releases the pair's own hold on its material; the halves keep theirs, so the
    // material lives until the last of them goes.
    void reset();

private:
    mutable std::mutex mutex_;
    RsaKeyMaterial rsaKey_;
    std::shared_ptr<RsaKeyPublicImpl> keyPublic_;
    std::shared_ptr<RsaKeyPrivateImpl> keyPrivate_;
};

}  // namespace tovik
