/*
 * Wraps an OpenSSL cipher context that is keyed once by setKey and then runs whole 16-byte blocks
 * in the chosen direction, call after call. The set_ flag links the two: run refuses to work until
 * a setKey has succeeded.
 */
#include "foundation/AesBlockCipher.h"

#include "foundation/AesKey.h"

#include <openssl/evp.h>

#include <limits>

namespace tovik {
namespace {

const EVP_CIPHER* ecbFor(size_t keyLength) {
    switch (keyLength) {
    case 16: return EVP_aes_128_ecb();
    case 24: return EVP_aes_192_ecb();
    case 32: return EVP_aes_256_ecb();
    default: return nullptr;
    }
}

}  // namespace

AesBlockCipher::AesBlockCipher() : context_(EVP_CIPHER_CTX_new()) {}

AesBlockCipher::~AesBlockCipher() { EVP_CIPHER_CTX_free(context_); }

bool AesBlockCipher::setKey(const std::vector<uint8_t>& key, Direction direction) {
    // Cleared first, so a failed change of key leaves the cipher unset instead of still running
    // under the old key.
    set_ = false;
    const EVP_CIPHER* cipher = ecbFor(key.size());
    if (context_ == nullptr || cipher == nullptr) return false;
    int encrypt = direction == Direction::Encrypt ? 1 : 0;
    if (EVP_CipherInit_ex(context_, cipher, nullptr, key.data(), nullptr, encrypt) != 1) return false;
    // With padding on, decryption would hold back the last block for a final step, and the written
    // count in run would not match.
    EVP_CIPHER_CTX_set_padding(context_, 0);
    set_ = true;
    return true;
}

bool AesBlockCipher::setKey(const std::shared_ptr<AesKey>& key, Direction direction) {
    // A null key becomes an empty vector, whose length of 0 matches no cipher, so the call fails
    // and clears the earlier key.
    return setKey(key ? key->getKeyData() : std::vector<uint8_t>(), direction);
}

bool AesBlockCipher::run(const uint8_t* in, uint8_t* out, size_t length) {
    if (!set_ || length % 16 != 0) return false;
    // ECB keeps no state between blocks, so the context serves call after call
    // without a final step; EVP takes int lengths, so long inputs go in slices.
    constexpr size_t kSlice = size_t(1) << 30;
    // The slice of 2^30 bytes fits an int and is a multiple of 16: an input of 2^30 + 32 bytes
    // runs as 2^30 and then 32. On failure, out may already hold earlier slices.
    for (size_t done = 0; done < length; done += kSlice) {
        int part = int(std::min(kSlice, length - done));
        int written = 0;
        if (EVP_CipherUpdate(context_, out + done, &written, in + done, part) != 1 || written != part) return false;
    }
    return true;
}

}  // namespace tovik
