/*
 * Makes, stores and uses RSA keys through OpenSSL's EVP interface: a pair generates one key, and
 * its public and private halves share that key by reference count. Encryption and decryption run
 * through one PKCS#1 routine, while signing and verifying share one MD5 setup, so both sides of
 * each operation agree on padding and digest. A public key can also travel as text, encoded to PEM
 * and shortened on the way out, rebuilt and decoded on the way in. Failures are answered with an
 * empty result or false, and a half without material refuses its operations.
 */
#include "foundation/RsaKeysImpl.h"

#include "foundation/Base64.h"
#include "foundation/ByteRange.h"
#include "foundation/Constants.h"
#include "foundation/CryptoImpl.h"
#include "foundation/PublicKeyText.h"
#include "kit/log/Log.h"

#include <openssl/core_names.h>
#include <openssl/decoder.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <cstring>

namespace tovik {
namespace {

struct ContextFree {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_PKEY_CTX, ContextFree>;

// Ties the key to EVP_PKEY_free, so the last holder frees it; the caller must not free the key
// itself. A null key becomes an empty pointer, which is what the checks for missing material test.
RsaKeyMaterial holdKey(EVP_PKEY* key) { return key ? RsaKeyMaterial(key, EVP_PKEY_free) : nullptr; }

// RSA material with exponent 65537 (the library's default) of the modulus size; nothing on failure.
RsaKeyMaterial generatedMaterial(int bits) {
    Context context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* key = nullptr;
    // The order is fixed: the size can be set only on a context already initialized for key
    // generation, and && stops at the first step that fails. EVP calls report errors as 0 or a
    // negative number, hence the <= 0.
    if (!context || EVP_PKEY_keygen_init(context.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_keygen_bits(context.get(), bits) <= 0 || EVP_PKEY_keygen(context.get(), &key) <= 0)
        return nullptr;
    return holdKey(key);
}

// Each operation gets a context of its own, so const methods of one key share no operation state.
// The result may be empty, and callers check it before use.
Context contextFor(const RsaKeyMaterial& key) { return Context(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr)); }

constexpr size_t kMd5Length = 16;

// PKCS#1 v1.5 padding; a decryption with the wrong key fails on every library
// version: implicit rejection (a random answer instead of an error, since 3.2) is
// turned off where the provider offers it.
bool setPkcs1Padding(EVP_PKEY_CTX* context, bool decrypting) {
    // OpenSSL accepts a padding only after the context was initialized for an operation, so
    // callers run the init function first.
    if (EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) <= 0) return false;
    if (!decrypting) return true;
    static const char kImplicitRejection[] = "implicit-rejection";
    const OSSL_PARAM* settable = EVP_PKEY_CTX_settable_params(context);
    // A provider that doesn't list the parameter has no such behaviour to turn off, so its absence
    // counts as success.
    if (settable == nullptr || OSSL_PARAM_locate_const(settable, kImplicitRejection) == nullptr) return true;
    unsigned int off = 0;
    // The parameter holds the address of off, not its value, so off must stay alive until
    // EVP_PKEY_CTX_set_params returns.
    OSSL_PARAM params[] = {OSSL_PARAM_construct_uint(kImplicitRejection, &off), OSSL_PARAM_construct_end()};
    return EVP_PKEY_CTX_set_params(context, params) > 0;
}

// RSAES-PKCS1-v1_5 encryption with the public key or decryption with the private one.
std::optional<std::vector<uint8_t>> pkcs1Cipher(const RsaKeyMaterial& key, const std::vector<uint8_t>& bytes,
                                                bool decrypting) {
    if (!key) return std::nullopt;
    Context context = contextFor(key);
    int initialized = !context ? 0 : decrypting ? EVP_PKEY_decrypt_init(context.get()) : EVP_PKEY_encrypt_init(context.get());
    if (initialized <= 0 || !setPkcs1Padding(context.get(), decrypting)) return std::nullopt;
    // The key size is the upper limit for either direction: 256 bytes for a 2048-bit key. Padding
    // takes at least 11 of them, so such a key encrypts at most 245 bytes in one call, and longer
    // input ends in nullopt.
    std::vector<uint8_t> result(size_t(EVP_PKEY_get_size(key.get())));
    // Goes in as the buffer's capacity and comes out as the number of bytes written, which after a
    // decryption is smaller than the key size; the resize below cuts off the rest.
    size_t length = result.size();
    auto run = decrypting ? EVP_PKEY_decrypt : EVP_PKEY_encrypt;
    if (run(context.get(), result.data(), &length, bytes.data(), bytes.size()) <= 0) return std::nullopt;
    result.resize(length);
    return result;
}

// Naming MD5 makes OpenSSL wrap the digest in the PKCS#1 structure that identifies the algorithm.
// It doesn't hash anything: sign and verify must pass the finished 16-byte digest.
bool setMd5Signature(EVP_PKEY_CTX* context) {
    return EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) > 0 &&
           EVP_PKEY_CTX_set_signature_md(context, EVP_md5()) > 0;
}

}  // namespace

// --- RsaKeyPrivateImpl ---

RsaKeyPrivateImpl::RsaKeyPrivateImpl(RsaKeyMaterial key) : privatekey_(std::move(key)) {}

std::optional<std::string> RsaKeyPrivateImpl::sign(const std::vector<uint8_t>& bytes) const {
    TLOG_VERBOSE("RsaKeyPrivateImpl: sign");
    if (!privatekey_) return std::nullopt;
    std::vector<uint8_t> digest = CryptoImpl::md5(bytes.data(), bytes.size());
    Context context = contextFor(privatekey_);
    if (!context || EVP_PKEY_sign_init(context.get()) <= 0 || !setMd5Signature(context.get())) return std::nullopt;
    std::vector<uint8_t> signature(size_t(EVP_PKEY_get_size(privatekey_.get())));
    size_t length = signature.size();
    if (EVP_PKEY_sign(context.get(), signature.data(), &length, digest.data(), digest.size()) <= 0)
        return std::nullopt;
    return Base64::encode(signature.data(), length);
}

std::optional<std::vector<uint8_t>> RsaKeyPrivateImpl::decrypt(const std::vector<uint8_t>& bytes) const {
    TLOG_VERBOSE("RsaKeyPrivateImpl: decrypt");
    if (bytes.empty()) return std::nullopt;
    return pkcs1Cipher(privatekey_, bytes, true);
}

// --- RsaKeyPublicImpl ---

RsaKeyPublicImpl::RsaKeyPublicImpl(RsaKeyMaterial key) : rsaKey_(std::move(key)), keyPassedIn_(rsaKey_ != nullptr) {
    TLOG_VERBOSE("RsaKeyPublicImpl: initWithKey");
}

std::optional<std::string> RsaKeyPublicImpl::serialize() const {
    TLOG_VERBOSE("RsaKeyPublicImpl: serialize");
    if (!rsaKey_) return std::nullopt;
    // "type-specific" is the PKCS#1 RSAPublicKey structure, "RSA PUBLIC KEY" in PEM.
    OSSL_ENCODER_CTX* encoder =
        OSSL_ENCODER_CTX_new_for_pkey(rsaKey_.get(), EVP_PKEY_PUBLIC_KEY, "PEM", "type-specific", nullptr);
    unsigned char* pem = nullptr;
    size_t length = 0;
    // OpenSSL can return a context that found no matching encoder, so the count is checked too.
    // With pem null on entry, OSSL_ENCODER_to_data allocates the buffer, which then belongs to
    // this method.
    bool written = encoder != nullptr && OSSL_ENCODER_CTX_get_num_encoders(encoder) > 0 &&
                   OSSL_ENCODER_to_data(encoder, &pem, &length) == 1;
    OSSL_ENCODER_CTX_free(encoder);
    if (!written) return std::nullopt;
    std::string_view pemText(reinterpret_cast<const char*>(pem), length);
    TLOG_VERBOSE("PublicKeyString:\n{}", pemText);
    std::string text = PublicKeyText::fromPem(pemText);
    // pemText is only a view into this buffer, so the buffer is freed after the last use of the
    // view.
    OPENSSL_free(pem);
    TLOG_VERBOSE("keyData:\n{}", text);
    if (text.empty()) return std::nullopt;
    return text;
}

bool RsaKeyPublicImpl::deserialize(const std::string& publicKeyText) {
    TLOG_VERBOSE("RsaKeyPublicImpl: deserialize");
    reset();
    // reset() leaves a key that was passed in, so it is dropped here as well. Only this object's
    // hold ends; a pair sharing the material keeps it.
    rsaKey_ = nullptr;
    keyPassedIn_ = false;
    TLOG_VERBOSE("RsaKeyPublicImpl: writeOpenSSLString len: {}", publicKeyText.size());
    std::string pem = PublicKeyText::toPem(publicKeyText);
    EVP_PKEY* key = nullptr;
    OSSL_DECODER_CTX* decoder =
        OSSL_DECODER_CTX_new_for_pkey(&key, "PEM", "type-specific", "RSA", EVP_PKEY_PUBLIC_KEY, nullptr, nullptr);
    const unsigned char* data = reinterpret_cast<const unsigned char*>(pem.data());
    size_t length = pem.size();
    // Without a decoder, key is still null from its declaration, so both kinds of failure leave
    // rsaKey_ empty and answer false.
    if (decoder != nullptr && OSSL_DECODER_from_data(decoder, &data, &length) != 1) key = nullptr;
    OSSL_DECODER_CTX_free(decoder);
    rsaKey_ = holdKey(key);
    return rsaKey_ != nullptr;
}

bool RsaKeyPublicImpl::isValid() const { return rsaKey_ != nullptr; }

std::optional<std::vector<uint8_t>> RsaKeyPublicImpl::encrypt(const std::vector<uint8_t>& bytes) const {
    return pkcs1Cipher(rsaKey_, bytes, false);
}

bool RsaKeyPublicImpl::verify(const std::vector<uint8_t>& bytes, int64_t offset, int64_t length,
                              const std::string& signature) const {
    if (!rsaKey_ || signature.size() < 4) return false;
    // Must precede the pointer arithmetic below, which relies on offset and length being
    // non-negative and inside the bytes.
    if (!isRangeInside(bytes.size(), offset, length)) return false;
    return verify(CryptoImpl::md5(bytes.data() + offset, size_t(length)), signature);
}

bool RsaKeyPublicImpl::verify(const std::vector<uint8_t>& digest, const std::string& signature) const {
    // The checks are repeated because this overload can also be called directly, with a digest of
    // any size.
    if (!rsaKey_ || signature.size() < 4 || digest.size() != kMd5Length) return false;
    auto decoded = Base64::decodeStrict(signature);
    if (!decoded || decoded->empty()) return false;
    Context context = contextFor(rsaKey_);
    if (!context || EVP_PKEY_verify_init(context.get()) <= 0 || !setMd5Signature(context.get())) return false;
    // 1 means a match, 0 a mismatch and a negative value an error, so a test for non-zero would
    // accept errors.
    return EVP_PKEY_verify(context.get(), decoded->data(), decoded->size(), digest.data(), digest.size()) == 1;
}

// The flag decides: material from a pair stays, while after deserialize() the flag is false and
// the material goes.
void RsaKeyPublicImpl::reset() {
    if (keyPassedIn_) return;
    rsaKey_ = nullptr;
}

// --- RsaKeyPairImpl ---

RsaKeyPairImpl::RsaKeyPairImpl() : RsaKeyPairImpl(int(Constants::getRsaSize())) {}

RsaKeyPairImpl::RsaKeyPairImpl(int bits) { generateKeyPair(bits); }

// Copies the pointer under the lock, so the half outlives a later replacement. Each getter locks
// separately: halves fetched by two calls may belong to different generations if one completes in
// between.
std::shared_ptr<RsaKeyPublic> RsaKeyPairImpl::getKeyPublic() const {
    std::lock_guard lock(mutex_);
    return keyPublic_;
}

std::shared_ptr<RsaKeyPrivate> RsaKeyPairImpl::getKeyPrivate() const {
    std::lock_guard lock(mutex_);
    return keyPrivate_;
}

bool RsaKeyPairImpl::isValid() const {
    std::lock_guard lock(mutex_);
    // Needs no null check because every constructor runs generateKeyPair(), which installs both
    // halves even when generation fails. It asks the public half, so the pair's reset() doesn't
    // change the answer.
    return keyPublic_->isValid();
}

// reset() takes the same non-recursive mutex, so it has to finish before this method locks.
void RsaKeyPairImpl::generateKeyPair(int bits) {
    reset();
    // Generated outside the lock: it takes long, and readers meanwhile get the halves in force.
    RsaKeyMaterial key = generatedMaterial(bits);
    // Both halves and the pair hold the same EVP_PKEY. If generation failed, key is null and the
    // new halves are empty, which isValid() reports.
    auto keyPublic = std::make_shared<RsaKeyPublicImpl>(key);
    auto keyPrivate = std::make_shared<RsaKeyPrivateImpl>(key);
    // Covers all three assignments, so no reader sees a half while it is being replaced.
    std::lock_guard lock(mutex_);
    rsaKey_ = std::move(key);
    keyPublic_ = std::move(keyPublic);
    keyPrivate_ = std::move(keyPrivate);
}

void RsaKeyPairImpl::reset() {
    std::lock_guard lock(mutex_);
    rsaKey_.reset();
}

}  // namespace tovik
