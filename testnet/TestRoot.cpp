/*
 * Makes three fresh P-256 keys, a root certificate signed with its own key and two leaves signed
 * with the root's, then writes them as six files. The certificates are built in memory first, so a
 * failure in OpenSSL leaves the folder without new files. OpenSSL objects are held by owning
 * pointers, which lets an early return free them. The file paths come from the returned object's
 * own accessors, so what is written and what is read later agree.
 */
#include "testnet/TestRoot.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace tovik::testnet {

namespace {

// One deleter with an overload per handle type. unique_ptr calls it only for a pointer that is not
// null, so fclose is not handed a null file.
struct Free {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    void operator()(X509* certificate) const { X509_free(certificate); }
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using Key = std::unique_ptr<EVP_PKEY, Free>;
using Certificate = std::unique_ptr<X509, Free>;
using File = std::unique_ptr<std::FILE, Free>;

constexpr long kDay = 24 * 60 * 60;

// Builds one extension from its text form and appends it (-1 means at the end). X509_add_ext
// stores a copy, so the extension is freed here whether or not it was added.
bool addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension) return false;
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// A certificate of the subject over the key, signed by the issuer (itself when null);
// a leaf names its alternative names when given ("IP:127.0.0.1").
Certificate issue(EVP_PKEY* key, const std::string& subject, X509* issuer, EVP_PKEY* issuerKey, long days,
                  bool authority, const std::string& alternativeNames = std::string()) {
    Certificate certificate(X509_new());
    if (!certificate) return nullptr;
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1) return nullptr;
    // The number is big-endian, so the sign bit sits in byte 0: 0xC3 becomes 0x43, and the
    // encoding needs no leading zero octet.
    serial[0] &= 0x7f;  // a positive serial number
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    const bool serialSet = number && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get()));
    BN_free(number);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    // Version 2 is how X.509 writes v3, which extensions need. The start lies a day back for
    // clocks that lag; 10 days come to 864000 seconds from now. The CN goes in before the issuer
    // name is set, because a self-signed certificate copies its own subject there.
    if (!serialSet || X509_set_version(certificate.get(), 2) != 1 ||
        !X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -kDay) ||
        !X509_gmtime_adj(X509_getm_notAfter(certificate.get()), days * kDay) ||
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(subject.c_str()),
                                   -1, -1, 0) != 1 ||
        X509_set_issuer_name(certificate.get(), issuer ? X509_get_subject_name(issuer) : name) != 1 ||
        X509_set_pubkey(certificate.get(), key) != 1)
        return nullptr;
    X509* signer = issuer ? issuer : certificate.get();
    const bool extended =
        authority ? addExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:TRUE") &&
                        addExtension(certificate.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign")
                  : addExtension(certificate.get(), signer, NID_basic_constraints, "CA:FALSE") &&
                        addExtension(certificate.get(), signer, NID_ext_key_usage, "serverAuth") &&
                        (alternativeNames.empty() ||
                         addExtension(certificate.get(), signer, NID_subject_alt_name, alternativeNames.c_str()));
    // Signing comes last since the signature covers all fields and extensions set above. X509_sign
    // returns the signature's length, hence the test for a positive result.
    if (!extended || X509_sign(certificate.get(), issuerKey ? issuerKey : key, EVP_sha256()) <= 0) return nullptr;
    return certificate;
}

// O_EXCL refuses an existing path, so the mode applies to a new file. The stream owns the
// descriptor once fdopen succeeds; only on failure is it closed here.
File create(const std::filesystem::path& path, mode_t mode) {
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (descriptor < 0) return nullptr;
    File file(fdopen(descriptor, "wb"));
    if (!file) close(descriptor);
    return file;
}

// Writes one file, created with the given rights whatever an earlier one allowed.
template <class Write>
bool writeFile(const std::filesystem::path& path, mode_t mode, Write write) {
    // A missing file is the usual case, so the error is dropped; an old file that could not be
    // removed makes create() fail instead.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    File file = create(path, mode);
    // The deleter drops fclose's result, so a late write error, such as a full disk, has to
    // surface in this flush.
    return file && write(file.get()) && std::fflush(file.get()) == 0;
}

}  // namespace

std::optional<TestRoot> TestRoot::make(const std::filesystem::path& folder, const std::string& serverName) {
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (code) return std::nullopt;
    Key rootKey(EVP_EC_gen("P-256"));
    Key serverKey(EVP_EC_gen("P-256"));
    Key webKey(EVP_EC_gen("P-256"));
    if (!rootKey || !serverKey || !webKey) return std::nullopt;
    Certificate root = issue(rootKey.get(), "Testnet Root", nullptr, nullptr, 365, true);
    if (!root) return std::nullopt;
    Certificate server = issue(serverKey.get(), serverName, root.get(), rootKey.get(), 10, false);
    Certificate web = issue(webKey.get(), "127.0.0.1", root.get(), rootKey.get(), 10, false, "IP:127.0.0.1");
    if (!server || !web) return std::nullopt;

    TestRoot made;
    made.folder_ = folder;
    // These return writers that hold bare pointers; the owners above live until make() returns,
    // which covers the writes below.
    const auto certificate = [](X509* written) {
        return [written](std::FILE* file) { return PEM_write_X509(file, written) == 1; };
    };
    const auto key = [](EVP_PKEY* written) {
        return [written](std::FILE* file) {
            return PEM_write_PrivateKey(file, written, nullptr, nullptr, 0, nullptr, nullptr) == 1;
        };
    };
    // The first failure stops the chain, and files written before it stay. The keys carry no
    // passphrase, so a server can load them unattended, and their mode is 0600.
    const bool written =
        writeFile(made.rootDerFile(), 0644, [&](std::FILE* file) { return i2d_X509_fp(file, root.get()) == 1; }) &&
        writeFile(made.rootPemFile(), 0644, certificate(root.get())) &&
        writeFile(made.serverIdentity().certificateChainFile, 0644, certificate(server.get())) &&
        writeFile(made.serverIdentity().privateKeyFile, 0600, key(serverKey.get())) &&
        writeFile(made.webIdentity().certificateChainFile, 0644, certificate(web.get())) &&
        writeFile(made.webIdentity().privateKeyFile, 0600, key(webKey.get()));
    if (!written) return std::nullopt;
    return made;
}

}  // namespace tovik::testnet
