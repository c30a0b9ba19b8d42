// The parts of ProtocolParser that use the account's and the peers' keys: deciphering
// the body and checking signatures.
#include "wire/ProtocolParser.h"

#include "wire/ContactSignerLookup.h"
#include "foundation/AesBlockCipher.h"
#include "foundation/AesKeyImpl.h"
#include "foundation/CryptoImpl.h"
#include "foundation/RsaKeys.h"
#include "foundation/Version.h"
#include "wire/ClientKeyPairSource.h"
#include "kit/log/Log.h"
#include "wire/CurrentSupernode.h"

#include <strings.h>

#include <cstring>

namespace tovik {

bool ProtocolParser::decipherLocked() {
    if (deciphered_) return true;
    const auto failed = [] {
        TLOG_ERROR("[PP] ExtCon: Failed to decrypt data");
        return false;
    };
    const auto keyPair = keyPair_ ? keyPair_ : ClientKeyPairSource::currentKeyPair();
    if (!keyPair || !keyPair->isValid() || !keyPair->getKeyPrivate()) return failed();
    const auto wrappedKey = CryptoImpl::instance()->decodeBase64(header_.cryptKey);
    const auto keyData = keyPair->getKeyPrivate()->decrypt(wrappedKey);
    // Only whole blocks under a key of a valid AES length can be deciphered in place.
    if (!keyData || !AesBlockCipher::isValidKeyLength(keyData->size()) || dataSize_ % 16 != 0) return failed();
    const auto plain = AesKeyImpl(*keyData).decrypt(buffer_, contentOffset_, dataSize_);
    if (!plain || plain->empty()) return failed();
    const auto plainSize = static_cast<int64_t>(plain->size());
    if (header_.decryptedDataSize > plainSize || plainSize > dataSize_) {
        TLOG_ERROR("[PP] ExtCon: Wrong decrypted data size");
        return false;
    }
    std::memcpy(buffer_.data() + contentOffset_, plain->data(), static_cast<size_t>(header_.decryptedDataSize));
    dataSize_ = header_.decryptedDataSize;
    deciphered_ = true;
    return true;
}

void ProtocolParser::setKeyPair(std::shared_ptr<RsaKeyPair> keyPair) {
    std::lock_guard lock(lock_);
    keyPair_ = std::move(keyPair);
}

bool ProtocolParser::verifySignature(const std::shared_ptr<RsaKeyPublic>& key) {
    std::lock_guard lock(lock_);
    return verifySignatureLocked(key);
}

bool ProtocolParser::verifySignatureLocked(const std::shared_ptr<RsaKeyPublic>& key) {
    if (!key || header_.signature.empty() || !ready_) return false;
    auto& checked = header_.checkedKeys;
    for (const auto& [checkedKey, valid] : checked)
        if (checkedKey == key) return valid;
    const auto signedBytes = signedBytesLocked();
    const bool valid = key->verify(signedBytes, 0, static_cast<int64_t>(signedBytes.size()), header_.signature);
    // A packet is checked with a key or two (the supernode's, its sender's); the
    // bound keeps a packet from collecting keys without end.
    if (checked.size() < kMaxCheckedKeys) checked.emplace_back(key, valid);
    return valid;
}

bool ProtocolParser::isSupernodeSignatureValid() {
    std::lock_guard lock(lock_);
    const std::string& name = header_.username;
    if (name.empty() || header_.signature.empty()) {
        TLOG_ERROR("[Parser] isSupernodeSignatureValid - Missing username or signature from {}", name);
        return false;
    }
    const auto supernode = CurrentSupernode::installed();
    if (supernode) {
        const std::string current = supernode->currentUsername();
        if (current.size() == name.size() && strncasecmp(current.data(), name.data(), name.size()) == 0 &&
            verifySignatureLocked(supernode->currentPublicKey())) {
            return true;
        }
    }
    TLOG_ERROR("[Parser] isSupernodeSignatureValid - Invalid signature from SN: {}", name);
    return false;
}

bool ProtocolParser::isContactSignatureValid(bool isChannel) {
    std::lock_guard lock(lock_);
    const std::string& name = header_.username;
    const char* kind = isChannel ? "channel " : "user";
    if (name.empty() || header_.signature.empty()) {
        TLOG_ERROR("[Parser]->isContactSignatureValid - Missing username or signature from {} : {}", kind, name);
        return false;
    }
    std::optional<ContactSignerLookup::Signer> signer;
    if (const auto contacts = ContactSignerLookup::installed()) {
        signer = contacts->getContact(name, isChannel ? 1 : 0);
        if (!signer && isChannel) {
            signer = Version::isMesh() ? contacts->getContact(name, 3) : contacts->getTrendingChannel(name);
        }
    }
    if (signer && signer->publicKey) {
        if (verifySignatureLocked(signer->publicKey)) return true;
        TLOG_ERROR("[Parser]->isContactSignatureValid - Invalid signature from {} {} - {}", kind, name,
                   signer->publicKey->serialize().value_or(""));
        return false;
    }
    TLOG_ERROR("[Parser]->isContactSignatureValid - Missing contact [{}] or contact.key from {} : {}",
               signer ? signer->description : std::string("(null)"), kind, name);
    return false;
}

}  // namespace tovik
