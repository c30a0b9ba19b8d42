#pragma once

#include "requests/NetworkDialogue.h"

#include <nlohmann/json.hpp>

namespace tovik {

class AesKey;

// The base of the requests to another party rather than a server: one context per
// location of the contact (the subclass adds them), each reached through the
// transport (UDP, or the pipe with a routing line). A location that fails only
// drops out; the first good JSON reply completes the request, and an "authorize"
// error from any location fails it. The packet is signed, carries the client's
// reply-to address and, with encrypt, a body enciphered under a block key wrapped
// with the contact's key (or with the key of the supernode at the destination).
//
// success: with ignoreReply it is set at the first confirmed send; otherwise only a
// good JSON reply sets it, so an error reply never counts as success.
class NetworkDialogueToContact : public NetworkDialogue {
public:
    // Adds no context: the subclass adds the contact's locations. Without a contact
    // the request has nothing to send (see hasContact()).
    NetworkDialogueToContact(std::shared_ptr<RequestClient> client, std::shared_ptr<Contact> contact);

    // NO, with the error log, for a missing contact: subclass factories make no
    // request then.
    static bool hasContact(const std::shared_ptr<Contact>& contact);

    bool ignoreReply() const { return ignoreReply_; }
    void setIgnoreReply(bool value) { ignoreReply_ = value; }
    bool encrypt() const { return encrypt_; }
    void setEncrypt(bool value) { encrypt_ = value; }
    bool encodeForSupernode() const { return encodeForSupernode_; }
    void setEncodeForSupernode(bool value) { encodeForSupernode_ = value; }
    const std::shared_ptr<Contact>& contact() const { return contact_; }
    int messageId() const { return messageId_; }
    void setMessageId(int value) { messageId_ = value; }
    std::vector<uint8_t> packetData() const;
    void setPacketData(std::vector<uint8_t> data);
    // The message's own id on the packet's "id" line, outside the enciphered body:
    // whoever keeps the packet for an absent recipient (the supernode's store) or
    // cannot open it (a recipient without the key) can still name the message to
    // its sender. Empty: no line.
    std::string envelopeUid() const;
    void setEnvelopeUid(std::string uid);
    // The block key of every packet of this request; without one a fresh key is
    // made for each packet.
    void setAesKey(std::shared_ptr<AesKey> key);
    std::shared_ptr<AesKey> aesBlockKey() const;

    // Adds the sender's company data to a body addressed to a channel; a body for a
    // user is left as it is.
    void addCrosslinkData(nlohmann::json& body) const;

    std::optional<std::vector<uint8_t>> getMessage(const std::shared_ptr<Context>& context) override;
    std::string messageDescription() const override;
    int64_t getTimeout() const override;
    void onConnectError(const std::shared_ptr<Context>& context) override;
    void onSendError(const std::shared_ptr<Context>& context) override;
    void onSendComplete(const std::shared_ptr<Context>& context) override;
    void onReadError(const std::shared_ptr<Context>& context) override;
    bool onReadComplete(const std::shared_ptr<Context>& context) override;

protected:
    // For logs: the contact, and the context's address; "(null)" for none.
    std::string contactText() const;
    std::string addressText(const std::shared_ptr<Context>& context) const;

private:
    std::atomic<bool> ignoreReply_{false};
    std::atomic<bool> encrypt_{false};
    std::atomic<bool> encodeForSupernode_{false};
    std::atomic<int> messageId_{0};
    const std::shared_ptr<Contact> contact_;
    mutable std::mutex dataMutex_;
    std::vector<uint8_t> packetData_;
    std::string envelopeUid_;
    std::shared_ptr<AesKey> aesBlockKey_;
};

}  // namespace tovik
