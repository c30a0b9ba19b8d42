// The text packet builders of TovikProtocol.
#include "wire/TovikProtocol.h"
#include "wire/ZlibStream.h"

#include "foundation/AesKeyImpl.h"
#include "foundation/Constants.h"
#include "foundation/CryptoImpl.h"
#include "foundation/RsaKeys.h"
#include "wire/ClientKeyPairSource.h"
#include "kit/log/Log.h"

namespace tovik {

namespace {

constexpr const char* kBuilder = "getCommandHeader";

// The body's signature with the account's key; empty without a valid key pair.
std::string signatureOf(const std::vector<uint8_t>& data) {
    const auto keyPair = ClientKeyPairSource::currentKeyPair();
    if (!keyPair || !keyPair->isValid()) return {};
    const auto privateKey = keyPair->getKeyPrivate();
    if (!privateKey) return {};
    return privateKey->sign(data).value_or("");
}

}  // namespace

std::optional<std::vector<uint8_t>> TovikProtocol::getCommandHeader(
    const std::optional<std::vector<uint8_t>>& data, const std::optional<std::string>& username,
    const std::string& connectionId, const std::string& confirmationId, bool sign, const std::string& replyTo,
    const std::optional<std::string>& network, const std::optional<std::string>& encryptionKey, int64_t ocl,
    int64_t icl, int64_t imageType, const std::string& channelName, int64_t keyIndex, const std::string& contentType,
    const std::string& uid, int64_t jsonLength) {
    if (!data) return std::nullopt;
    std::string header = "QM\n";
    if (imageType == 5) appendLine(header, kBuilder, "cmd", uploadImage());
    if (imageType == 4) appendLine(header, kBuilder, "cmd", uploadImageThumbnail());
    if (!appendLine(header, kBuilder, "ct", contentType.empty() ? std::string("json") : contentType)) {
        return std::nullopt;
    }
    if (!uid.empty() && !appendLine(header, kBuilder, "id", uid)) return std::nullopt;
    if (!channelName.empty() && !appendLine(header, kBuilder, "ch", channelName)) return std::nullopt;
    if (keyIndex > 0) appendLine(header, kBuilder, "ki", std::to_string(keyIndex));
    if (jsonLength > 0) appendLine(header, kBuilder, "jl", std::to_string(jsonLength));
    if (username) {
        const auto common = buildCommon(username, connectionId, confirmationId, replyTo, sign, data);
        if (!common) return std::nullopt;
        header += *common;
    }
    const auto end = buildEnd(network, encryptionKey, ocl, icl, data);
    if (!end) return std::nullopt;
    header += *end;
    return std::vector<uint8_t>(header.begin(), header.end());
}

std::optional<std::vector<uint8_t>> TovikProtocol::getCommandHeader(
    const std::optional<std::vector<uint8_t>>& data, const std::optional<std::string>& username,
    const std::string& connectionId, const std::string& confirmationId, bool sign, const std::string& replyTo,
    const std::optional<std::string>& network, const std::optional<std::string>& encryptionKey, int64_t ocl,
    int64_t icl, int64_t imageType, const std::string& channelName, int64_t keyIndex, const std::string& contentType,
    const std::string& uid) {
    return getCommandHeader(data, username, connectionId, confirmationId, sign, replyTo, network, encryptionKey, ocl,
                            icl, imageType, channelName, keyIndex, contentType, uid, 0);
}

std::optional<std::vector<uint8_t>> TovikProtocol::getCommandHeader(
    const std::optional<std::vector<uint8_t>>& data, const std::optional<std::string>& username,
    const std::string& connectionId, const std::string& confirmationId, bool sign, const std::string& replyTo,
    const std::optional<std::string>& network, const std::optional<std::string>& encryptionKey, int64_t ocl,
    int64_t icl) {
    return getCommandHeader(data, username, connectionId, confirmationId, sign, replyTo, network, encryptionKey, ocl,
                            icl, -1, "", 0, "", "", 0);
}

std::optional<std::vector<uint8_t>> TovikProtocol::getCommandHeader(
    const std::optional<std::vector<uint8_t>>& data, const std::optional<std::string>& username,
    const std::string& connectionId, const std::string& confirmationId, bool sign, const std::string& replyTo,
    const std::optional<std::string>& network) {
    return getCommandHeader(data, username, connectionId, confirmationId, sign, replyTo, network, std::nullopt, -1,
                            -1);
}

std::optional<std::vector<uint8_t>> TovikProtocol::getCommandHeader(
    const std::optional<std::vector<uint8_t>>& data, const std::optional<std::string>& username,
    const std::string& connectionId, const std::string& confirmationId, bool sign, int64_t imageType,
    const std::string& contentType, const std::string& channelName, int64_t keyIndex) {
    return getCommandHeader(data, username, connectionId, confirmationId, sign, "", std::nullopt, std::nullopt, -1, -1,
                            imageType, channelName, keyIndex, contentType, "", 0);
}

std::optional<std::string> TovikProtocol::buildCommon(const std::optional<std::string>& username,
                                                      const std::string& connectionId,
                                                      const std::string& confirmationId, const std::string& replyTo,
                                                      bool sign, const std::optional<std::vector<uint8_t>>& data) {
    std::string lines;
    if (!username) return lines;
    if (!appendLine(lines, kBuilder, "un", *username)) return std::nullopt;
    if (!connectionId.empty() && !appendLine(lines, kBuilder, "cid", connectionId)) return std::nullopt;
    if (!confirmationId.empty() && !appendLine(lines, kBuilder, "rid", confirmationId)) return std::nullopt;
    if (!replyTo.empty() && !appendLine(lines, kBuilder, "rt", replyTo)) return std::nullopt;
    if (sign && data) {
        const std::string signature = signatureOf(*data);
        if (!signature.empty() && !appendLine(lines, kBuilder, "sign", signature)) return std::nullopt;
    }
    return lines;
}

std::optional<std::string> TovikProtocol::buildEnd(const std::optional<std::string>& network,
                                                   const std::optional<std::string>& encryptionKey, int64_t ocl,
                                                   int64_t icl, const std::optional<std::vector<uint8_t>>& data) {
    std::string lines;
    const std::string effectiveNetwork = network ? *network : Constants::getNetwork();
    if (!effectiveNetwork.empty() && !appendLine(lines, kBuilder, "nw", effectiveNetwork)) return std::nullopt;
    if (encryptionKey && !appendLine(lines, kBuilder, "key", *encryptionKey)) return std::nullopt;
    if (ocl > 0) appendLine(lines, kBuilder, "ocl", std::to_string(ocl));
    if (icl > 0) appendLine(lines, kBuilder, "icl", std::to_string(icl));
    appendLine(lines, kBuilder, "cl", std::to_string(data ? data->size() : 0));
    lines += '\n';
    return lines;
}

std::optional<std::vector<uint8_t>> TovikProtocol::getEncryptedPacket(
    int64_t keyIndex, const std::optional<std::vector<uint8_t>>& data, const std::optional<std::string>& username,
    const std::string& connectionId, const std::string& confirmationId, bool sign,
    const std::optional<std::string>& network, const std::string& replyTo, int64_t type, const std::string& channel,
    const std::string& contentType, const std::string& uid, const std::shared_ptr<RsaKeyPublic>& serverPublicKey,
    const std::shared_ptr<AesKey>& blockKey, bool compress, int64_t jsonLength) {
    if (!data) return std::nullopt;
    std::vector<uint8_t> body;
    int64_t icl = -1;
    if (compress) {
        icl = static_cast<int64_t>(data->size());
        body = ZlibStream::deflate(data->data(), data->size());
    } else {
        body = *data;
    }
    int64_t ocl = -1;
    std::optional<std::string> keyText;
    if (serverPublicKey) {
        ocl = static_cast<int64_t>(body.size());
        const std::shared_ptr<AesKey> key = blockKey ? blockKey : AesKeyImpl::newKey();
        const auto wrapped = key ? serverPublicKey->encrypt(key->getKeyData()) : std::nullopt;
        if (wrapped) keyText = CryptoImpl::instance()->encodeBase64(*wrapped);
        if (!keyText || keyText->empty()) {
            TLOG_ERROR("getEncryptedPacket: Failed to serialize encryption key");
            return std::nullopt;
        }
        // An empty body cannot be enciphered; it goes out empty.
        if (!body.empty()) {
            auto enciphered = key->encrypt(body);
            if (!enciphered) {
                TLOG_ERROR("getEncryptedPacket: Failed to encrypt the body");
                return std::nullopt;
            }
            body = std::move(*enciphered);
        }
    }
    auto packet = getCommandHeader(body, username, connectionId, confirmationId, sign, replyTo, network, keyText, ocl,
                                   icl, type, channel, keyIndex, contentType, uid, jsonLength);
    if (!packet) return std::nullopt;
    packet->insert(packet->end(), body.begin(), body.end());
    return packet;
}

std::optional<std::vector<uint8_t>> TovikProtocol::getEncryptedPacket(
    int64_t keyIndex, const std::optional<std::vector<uint8_t>>& data, const std::optional<std::string>& username,
    const std::string& connectionId, const std::string& confirmationId, bool sign,
    const std::optional<std::string>& network, const std::string& replyTo, int64_t type, const std::string& channel,
    const std::string& contentType, const std::string& uid, const std::shared_ptr<RsaKeyPublic>& serverPublicKey,
    const std::shared_ptr<AesKey>& blockKey, bool compress) {
    return getEncryptedPacket(keyIndex, data, username, connectionId, confirmationId, sign, network, replyTo, type,
                              channel, contentType, uid, serverPublicKey, blockKey, compress, 0);
}

std::optional<std::vector<uint8_t>> TovikProtocol::getEncryptedUncompressedPacket(
    int64_t keyIndex, const std::optional<std::vector<uint8_t>>& data, const std::optional<std::string>& username,
    const std::string& connectionId, const std::string& confirmationId, bool sign,
    const std::optional<std::string>& network, const std::string& replyTo, int64_t type, const std::string& channel,
    const std::string& contentType, const std::string& uid, const std::shared_ptr<RsaKeyPublic>& serverPublicKey) {
    return getEncryptedPacket(keyIndex, data, username, connectionId, confirmationId, sign, network, replyTo, type,
                              channel, contentType, uid, serverPublicKey, nullptr, false, 0);
}

}  // namespace tovik
