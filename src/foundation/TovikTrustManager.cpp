/*
 * Accepts or refuses a TLS server by verifying its certificate chain against a single pinned root
 * and then, if one is required, comparing the subject's common name. The constructor picks the
 * root from the required name. Each evaluation in checkTrust() builds its own certificate store
 * holding just that root, so no verification state passes from one check to the next.
 */
#include "foundation/TovikTrustManager.h"

#include "foundation/Deployment.h"
#include "kit/bundle/Bundle.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"

#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <iterator>
#include <set>
#include <vector>

namespace tovik {
namespace {

const std::set<std::string>& serviceTlsNames() {
    // Never destroyed: connections still opening at exit read it.
    static const std::set<std::string>* const names = [] {
        auto* made = new std::set<std::string>;
        for (const auto& name : Deployment::get().serviceTlsNames)
            if (!name.empty()) made->insert(name);
        return made;
    }();
    return *names;
}

struct StoreDeleter {
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
    void operator()(X509_STORE_CTX* context) const { X509_STORE_CTX_free(context); }
};

}  // namespace

TovikTrustManager::TovikTrustManager() : TovikTrustManager(std::nullopt) {}

// allowedCN_ must stay declared before cert_: members are initialized in that order, and the root
// is chosen from the member because the parameter has already been moved from. A later
// setAllowedCN() changes the name test but not the root.
TovikTrustManager::TovikTrustManager(std::optional<std::string> allowedCN)
    : allowedCN_(std::move(allowedCN)), cert_(isTovikCN(allowedCN_) ? getTovikCertificate() : getKvsCertificate()) {}

bool TovikTrustManager::isTovikCN(const std::optional<std::string>& text) {
    return text && serviceTlsNames().count(*text) > 0;
}

X509* TovikTrustManager::loadCertificate(const std::string& name) {
    auto path = kit::Bundle::resourcePath(name, "der");
    X509* certificate = nullptr;
    if (path) {
        std::ifstream in(*path, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const unsigned char* cursor = bytes.data();
        // d2i_X509 moves cursor past what it parsed, which the length test below relies on: a
        // 900-byte certificate in a 901-byte file leaves it one byte short. An unreadable file
        // yields no bytes and fails to parse.
        certificate = d2i_X509(nullptr, &cursor, static_cast<long>(bytes.size()));
        // Trailing bytes mean the file is something else that merely starts like one.
        if (certificate && cursor != bytes.data() + bytes.size()) {
            X509_free(certificate);
            certificate = nullptr;
        }
    }
    if (!certificate) {
        std::string shown = path ? path->string() : (kit::Bundle::resourcesFolder() / (name + ".der")).string();
        TLOG_ERROR("@@@@@@@@@@@@@@@@ Error loading Tovik certificate from {}", shown);
    }
    return certificate;
}

// Both roots live for the process: managers hold them without owning them.
X509* TovikTrustManager::getTovikCertificate() {
    static X509* const certificate = loadCertificate("tovik-root-ca");
    return certificate;
}

X509* TovikTrustManager::getKvsCertificate() {
    static X509* const certificate = loadCertificate("kvs-root-ca");
    return certificate;
}

std::optional<std::string> TovikTrustManager::subjectSummary(X509* certificate) {
    X509_NAME* subject = certificate ? X509_get_subject_name(certificate) : nullptr;
    if (!subject) return std::nullopt;
    int index = -1;
    // With common names at entries 2 and 5 the search gives 2, 5, then -1, leaving index at 5;
    // without one it stays -1.
    for (int next = X509_NAME_get_index_by_NID(subject, NID_commonName, -1); next >= 0;
         next = X509_NAME_get_index_by_NID(subject, NID_commonName, next))
        index = next;
    if (index < 0) return std::nullopt;
    ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index));
    unsigned char* utf8 = nullptr;
    int length = ASN1_STRING_to_UTF8(&utf8, data);
    if (length < 0) return std::nullopt;
    // Built with the explicit length, so a zero byte inside the name is kept and cannot make it
    // equal to a shorter one.
    std::string name(reinterpret_cast<char*>(utf8), static_cast<std::size_t>(length));
    OPENSSL_free(utf8);
    return name;
}

bool TovikTrustManager::checkTrust(X509* serverCertificate, STACK_OF(X509)* presentedChain) const {
    if (!cert_) return false;
    // Declared before the context that refers to it, so it is freed after it. The store holds its
    // own reference to cert_, so freeing it leaves the shared root alive.
    std::unique_ptr<X509_STORE, StoreDeleter> anchors(X509_STORE_new());
    std::unique_ptr<X509_STORE_CTX, StoreDeleter> evaluation(X509_STORE_CTX_new());
    if (!anchors || !evaluation || X509_STORE_add_cert(anchors.get(), cert_) != 1 || !serverCertificate ||
        X509_STORE_CTX_init(evaluation.get(), anchors.get(), serverCertificate, presentedChain) != 1) {
        TLOG_ERROR("Creating trust failed: {}", -1);
        return false;
    }
    // The pinned root is the only anchor; validity is judged at the system's time.
    X509_STORE_CTX_set_purpose(evaluation.get(), X509_PURPOSE_SSL_SERVER);
    X509_VERIFY_PARAM_set_time(X509_STORE_CTX_get0_param(evaluation.get()),
                               static_cast<time_t>(kit::Clock::now()));
    int verified = X509_verify_cert(evaluation.get());
    if (verified < 0) {
        TLOG_ERROR("Creating trust failed: {}", verified);
        return false;
    }
    if (verified != 1) {
        TLOG_ERROR("Cannot trust certificate. TrustResultType: {}", X509_STORE_CTX_get_error(evaluation.get()));
        return false;
    }
    auto summary = subjectSummary(serverCertificate);
    // Reached only with a verified chain. A certificate without a common name gives no summary,
    // which never equals a required name.
    if (!allowedCN_ || summary == allowedCN_) return true;
    TLOG_ERROR("We cannot trust this certificate! Subject: {}", summary.value_or("(null)"));
    return false;
}

// Only takes the certificates out of the handshake's context; the verdict comes from a new
// evaluation against the pinned root, not from the context's own store.
bool TovikTrustManager::checkTrust(X509_STORE_CTX* handshake) const {
    if (!handshake) return false;
    return checkTrust(X509_STORE_CTX_get0_cert(handshake), X509_STORE_CTX_get0_untrusted(handshake));
}

}  // namespace tovik
