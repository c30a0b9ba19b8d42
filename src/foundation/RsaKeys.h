#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

// The private half of the user's key pair: signs (RSASSA-PKCS1-v1_5 over MD5)
// and unwraps keys (RSAES-PKCS1-v1_5). Safe from several threads at once.
class RsaKeyPrivate {
public:
    virtual ~RsaKeyPrivate() = default;
    // The signature of the bytes as base64 text; nothing without key material or on failure.
    virtual std::optional<std::string> sign(const std::vector<uint8_t>& bytes) const = 0;
    // The unwrapped message; nothing for the wrong key, a bad block or no key material.
    virtual std::optional<std::vector<uint8_t>> decrypt(const std::vector<uint8_t>& bytes) const = 0;
};

// An RSA public key that travels as a PublicKeyText, wraps keys and checks
// signatures. serialize(), isValid(), verify() and encrypt() are safe from several
// threads at once; deserialize() is not run while another thread uses the object.
class RsaKeyPublic {
public:
    virtual ~RsaKeyPublic() = default;
    virtual std::optional<std::string> serialize() const = 0;
    virtual bool deserialize(const std::string& publicKeyText) = 0;
    virtual bool isValid() const = 0;
    // Whether the base64 signature text is a valid signature of [offset, offset + length).
    virtual bool verify(const std::vector<uint8_t>& bytes, int64_t offset, int64_t length,
                        const std::string& signature) const = 0;
    virtual std::optional<std::vector<uint8_t>> encrypt(const std::vector<uint8_t>& bytes) const = 0;
};

// The user's key pair.
class RsaKeyPair {
public:
    virtual ~RsaKeyPair() = default;
    virtual std::shared_ptr<RsaKeyPublic> getKeyPublic() const = 0;
    virtual std::shared_ptr<RsaKeyPrivate> getKeyPrivate() const = 0;
    virtual bool isValid() const = 0;
};

}  // namespace tovik
