#pragma once

#include "requests/NetworkDialogue.h"

namespace tovik {

class RsaKeyPublic;

// Asks a login server for a public key: a user's by user name, the login server's
// own when no user name is given, or a supernode's by its IP address. Run with
// fetchKeySync() on the caller's thread (it blocks up to the read time-out). The
// request's username() and network() name the user whose key is asked for.
class NetworkPublicKeyGet : public NetworkDialogue {
public:
    // tls: the login server address with the hub's TLS use and the customization's realm.
    NetworkPublicKeyGet(std::shared_ptr<RequestClient> client, std::optional<std::string> username, std::string network,
                        bool sign, bool tls, const std::shared_ptr<NetworkAddress>& loginServer);
    // The login server address in use.
    NetworkPublicKeyGet(std::shared_ptr<RequestClient> client, std::optional<std::string> username, std::string network,
                        bool sign, bool tls);
    NetworkPublicKeyGet(std::shared_ptr<RequestClient> client, std::optional<std::string> username, std::string network,
                        bool tls);
    // The key of the supernode at the IP address, from the login server in use.
    NetworkPublicKeyGet(std::shared_ptr<RequestClient> client, const std::string& networkAddress);

    std::shared_ptr<TovikConnection> createConnection(const std::shared_ptr<Context>& context) override;
    std::optional<std::vector<uint8_t>> getMessage(const std::shared_ptr<Context>& context) override;
    int64_t getTimeout() const override;
    void onSendError(const std::shared_ptr<Context>& context) override;
    void onReadError(const std::shared_ptr<Context>& context) override;
    bool onReadComplete(const std::shared_ptr<Context>& context) override;

    // The JSON body.
    std::string getPublicKeyGet() const;
    // runSynch(), then key().
    std::shared_ptr<RsaKeyPublic> fetchKeySync();
    // The key of a good reply, else nullptr.
    std::shared_ptr<RsaKeyPublic> key() const;
    // The reply's contact list time stamp, -1 until one is read.
    double getContactListTimestamp() const { return clts_; }
    bool sign() const { return sign_; }
    std::string networkAddress() const { return networkAddress_; }

private:
    NetworkPublicKeyGet(std::shared_ptr<RequestClient> client, std::optional<std::string> username, std::string network,
                        bool sign, bool tls, const std::shared_ptr<NetworkAddress>& loginServer,
                        std::string networkAddress);
    // The user name for the log lines: "the login server" without one.
    std::string whose() const;

    const bool sign_;
    const bool hasUsername_;
    const std::string networkAddress_;
    std::atomic<double> clts_{-1.0};
    mutable std::mutex keyMutex_;
    std::shared_ptr<RsaKeyPublic> key_;
};

}  // namespace tovik
