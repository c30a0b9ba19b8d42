#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace tovik {

class AesKey;

// One expanded AES-ECB key schedule (no padding) over OpenSSL EVP, for one
// direction. Used by one thread at a time.
class AesBlockCipher {
public:
    enum class Direction { Encrypt, Decrypt };

    // An unset cipher: every operation fails until a key is set.
    AesBlockCipher();
    ~AesBlockCipher();
    AesBlockCipher(const AesBlockCipher&) = delete;
    AesBlockCipher& operator=(const AesBlockCipher&) = delete;

    // Expands a 16-, 24- or 32-byte key; any other length leaves the cipher unset.
    bool setKey(const std::vector<uint8_t>& key, Direction direction);
    // The same with a key object's bytes; no key leaves the cipher unset.
    bool setKey(const std::shared_ptr<AesKey>& key, Direction direction);
    bool isSet() const { return set_; }
    // Runs whole blocks (length a multiple of 16); in place when in == out.
    bool run(const uint8_t* in, uint8_t* out, size_t length);

    static bool isValidKeyLength(size_t length) { return length == 16 || length == 24 || length == 32; }

private:
    EVP_CIPHER_CTX* context_;
    bool set_ = false;
};

}  // namespace tovik
