#pragma once

#include <openssl/x509.h>

#include <memory>
#include <optional>
#include <string>

namespace tovik {

// Decides whether the server at the other end of a TLS connection is genuine,
// without the system's trust store: the server's chain must end in the one
// pinned root chosen by the TLS realm, and, when a subject is required, the
// server's own certificate must carry exactly that common name.
//
// The service's own TLS names (the deployment's two `ServiceTlsNames`) pin the
// service root "tovik-root-ca.der"; every other realm, and none, pins the
// enterprise server root "kvs-root-ca.der". Both roots are loaded once per process
// and kept for its life; a root that failed to load makes every check refuse.
//
// A manager serves one connection at a time: the TLS socket makes one per
// connect and calls checkTrust() on its callback queue. The class operations are
// safe from any thread.
class TovikTrustManager {
public:
    // No required subject: pins the enterprise server root.
    TovikTrustManager();
    // Pins the service root when the subject is one of the service's TLS names,
    // else the enterprise server root (also for none).
    explicit TovikTrustManager(std::optional<std::string> allowedCN);

    // The server's own certificate and the further certificates it sent. Answers
    // whether to accept the server; logs the reason of a refusal.
    bool checkTrust(X509* serverCertificate, STACK_OF(X509)* presentedChain) const;
    // The same for a handshake's verification context, as handed to the callback of
    // SSL_CTX_set_cert_verify_callback.
    bool checkTrust(X509_STORE_CTX* handshake) const;

    const std::optional<std::string>& allowedCN() const { return allowedCN_; }
    void setAllowedCN(std::optional<std::string> value) { allowedCN_ = std::move(value); }
    // The pinned root of this manager; not owned, nullptr when it failed to load.
    X509* cert() const { return cert_; }
    void setCert(X509* value) { cert_ = value; }

    // Whether the text is exactly one of the service's two TLS names.
    static bool isTovikCN(const std::optional<std::string>& text);
    static X509* getTovikCertificate();
    static X509* getKvsCertificate();
    // The certificate in resource "<name>.der"; nullptr, after a log line with the
    // path, when it is missing or no certificate. The caller owns the answer.
    static X509* loadCertificate(const std::string& name);

    // The common name of a certificate's subject (its last CN entry), if any.
    static std::optional<std::string> subjectSummary(X509* certificate);

private:
    std::optional<std::string> allowedCN_;
    X509* cert_ = nullptr;
};

}  // namespace tovik
