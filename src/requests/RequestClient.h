#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

class ContactList;
class QualityOfService;
class RsaKeyPublic;

// What a request asks of the client it runs for (the hub, which hands itself to the
// requests it makes): the signed-in user and the session's settings that go into
// bodies and headers, the client's contact list, its quality meter and supernode
// keys, the channel-subscription notice, and what to do when the server cannot
// verify the client's signature. A request made without a client asks none of it.
// Called on the request's thread.
class RequestClient {
public:
    virtual ~RequestClient() = default;

    // --- The signed-in user and the session ---
    virtual std::string username() const = 0;
    virtual std::string network() const = 0;
    // Whether the login-server connection uses TLS.
    virtual bool useTLS() const = 0;
    virtual std::string getDeviceId() const = 0;
    virtual std::string connectionCookie() const = 0;
    virtual std::string language() const = 0;
    // The rank of the client's own connection, reported in its status.
    virtual int connectionRank() const = 0;
    // The client's feature flags (ContactFeatureFlags).
    virtual int64_t getFeatureFlags() const = 0;
    // The names of the codecs the client supports, lowest codec bit first.
    virtual std::vector<std::string> getSupportedCodecNames() const = 0;
    // Keep-alive figures in seconds for the current network type.
    virtual int64_t serverSnKeepAliveTimeout() const = 0;
    virtual int64_t rlkaTimeout() const = 0;
    virtual int64_t snkaTimeout() const = 0;
    // The text form of the client's reply-to address, or none.
    virtual std::optional<std::string> getReplyToAddress() const = 0;

    // --- What the client holds ---
    // Never nullptr.
    virtual std::shared_ptr<ContactList> getContactList() const = 0;
    virtual std::shared_ptr<QualityOfService> getQualityOfService() const = 0;
    // The public key of the supernode at the host (an address text when
    // fromNetworkAddress, else a supernode name); nullptr when it cannot be had.
    // May block while it fetches.
    virtual std::shared_ptr<RsaKeyPublic> getSupernodePublicKey(const std::string& host, bool fromNetworkAddress) = 0;
    // A channel subscription has started.
    virtual void onChannelSubscribeStarted() = 0;

    // --- The server could not verify the client's signature ---
    // YES when the login server still holds the client's own public key. Blocks.
    virtual bool validatePublicKey() = 0;
    // YES while the client handles a kick of the signed-in user.
    virtual bool isProcessingKick() const = 0;
    virtual void reLogin() = 0;
};

}  // namespace tovik
