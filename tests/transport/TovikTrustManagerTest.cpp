/*
 * Checks which server certificates the trust manager accepts, against roots and servers generated
 * anew for each fixture test. The fixture's check() reads a PEM file into a leaf and the remaining
 * certificates and passes both straight to the manager. handshake() takes the other way in:
 * OpenSSL calls the manager through its verify callback during an in-memory TLS exchange. The last
 * two tests use no fixture and so generate nothing. Since a manager depends on the root files and
 * the clock, the tests that alter either do so before constructing the manager they examine.
 */
#include "foundation/Deployment.h"
#include "foundation/TovikTrustManager.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "support/TrustPki.h"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace tovik {
namespace {

// The PEM certificates of a file: the server's own first, then what it sends along.
struct PresentedChain {
    // Stays null if the file cannot be opened or holds no certificate; the fixture's check() turns
    // that into a test failure naming the file.
    X509* leaf = nullptr;
    STACK_OF(X509)* rest = sk_X509_new_null();

    // PEM_read_X509 allocates a new certificate per call and returns null once no further one can
    // be read, which ends the loop. Each certificate passes into this object's ownership, so a raw
    // pointer taken from leaf is valid only as long as the object lives.
    explicit PresentedChain(const std::filesystem::path& path) {
        FILE* file = std::fopen(path.c_str(), "r");
        if (!file) return;
        while (X509* certificate = PEM_read_X509(file, nullptr, nullptr, nullptr)) {
            if (!leaf) leaf = certificate;
            else sk_X509_push(rest, certificate);
        }
        std::fclose(file);
    }
    ~PresentedChain() {
        X509_free(leaf);
        // Frees the stack together with the certificates pushed onto it.
        sk_X509_pop_free(rest, X509_free);
    }
};

// Generates throw-away roots and servers with the openssl command line and makes
// them, with the shipped deployment values, this process's bundled resources.
class TovikTrustManagerTest : public ::testing::Test {
protected:
    static constexpr const char* kRealm = test::TrustPki::kEnterpriseRealm;

    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test judges
        // certificates that were not generated.
        ASSERT_TRUE(pki_.make());
        folder_ = pki_.folder();
        serviceName_ = pki_.serviceName();
    }

    bool check(const TovikTrustManager& manager, const char* file) {
        PresentedChain chain(folder_ / file);
        // This expectation does not stop the test: after a failure the manager is still asked,
        // with a null leaf.
        EXPECT_NE(chain.leaf, nullptr) << file;
        return manager.checkTrust(chain.leaf, chain.rest);
    }

    test::TrustPki pki_;
    std::filesystem::path folder_;
    std::string serviceName_;
};

TEST_F(TovikTrustManagerTest, TheServiceNamesPinTheServiceRootAndItsExactSubject) {
    TovikTrustManager manager(serviceName_);
    EXPECT_EQ(manager.cert(), TovikTrustManager::getTovikCertificate());
    // Collects log output from here on, so it has to exist before the checks whose messages are
    // looked up below.
    kit::log::Capture capture;
    EXPECT_TRUE(check(manager, "service.pem"));
    EXPECT_TRUE(check(manager, "service-chain.pem"));
    EXPECT_FALSE(check(manager, "service-upper.pem"));
    // The temporary chain lives until the end of the whole statement, long enough for
    // subjectSummary to read its leaf. If no summary comes back, value() throws and the test
    // fails.
    EXPECT_TRUE(capture.contains("We cannot trust this certificate! Subject: " +
                                 TovikTrustManager::subjectSummary(PresentedChain(folder_ / "service-upper.pem").leaf)
                                     .value()));
    EXPECT_FALSE(check(manager, "enterprise.pem"));  // issued by the other pinned root
    EXPECT_FALSE(check(manager, "stranger.pem"));
    EXPECT_TRUE(capture.contains("Cannot trust certificate. TrustResultType: "));
}

TEST_F(TovikTrustManagerTest, OtherRealmsPinTheEnterpriseRoot) {
    // The braces matter: with parentheses around std::string(kRealm) this line would declare a
    // function named manager instead of an object.
    TovikTrustManager manager{std::string(kRealm)};
    EXPECT_EQ(manager.cert(), TovikTrustManager::getKvsCertificate());
    EXPECT_TRUE(check(manager, "enterprise.pem"));
    EXPECT_FALSE(check(manager, "service.pem"));

    // Without a realm any subject under the enterprise root will do.
    TovikTrustManager anySubject;
    EXPECT_EQ(anySubject.allowedCN(), std::nullopt);
    EXPECT_TRUE(check(anySubject, "enterprise.pem"));
    EXPECT_FALSE(check(anySubject, "service.pem"));
    EXPECT_FALSE(check(anySubject, "stranger.pem"));
}

TEST_F(TovikTrustManagerTest, ValidityIsJudgedOnTheSystemClock) {
    // Moves the kit clock 30 days ahead, 30 * 86400 = 2,592,000 seconds. The same file is accepted
    // at the present time in the first test, so the refusal here comes from the time the manager
    // reads from that clock.
    kit::Clock::useManualTime(kit::Clock::now() + 30 * 86400.0);
    TovikTrustManager manager(serviceName_);
    EXPECT_FALSE(check(manager, "service.pem"));
}

TEST_F(TovikTrustManagerTest, AMissingRootRefusesEveryServer) {
    // The file goes before the manager is built and the capture is opened in between, so the
    // loading error is recorded whether it arises in the constructor or in cert().
    std::filesystem::remove(folder_ / "tovik-root-ca.der");
    kit::log::Capture capture;
    TovikTrustManager manager(serviceName_);
    EXPECT_EQ(manager.cert(), nullptr);
    EXPECT_TRUE(capture.contains("@@@@@@@@@@@@@@@@ Error loading Tovik certificate from " +
                                 (folder_ / "tovik-root-ca.der").string()));
    // With no root to pin to, the manager must refuse rather than fall back to accepting. The next
    // line shows that the other root still loads and works.
    EXPECT_FALSE(check(manager, "service.pem"));
    EXPECT_TRUE(check(TovikTrustManager{std::string(kRealm)}, "enterprise.pem"));
}

TEST_F(TovikTrustManagerTest, AFileThatIsNoCertificateCountsAsMissing) {
    // The file under the expected name exists and has content, but not in the form the loader can
    // decode. Without overwrite_existing, copy_file reports an error when the target is already
    // there.
    std::filesystem::copy_file(folder_ / "kvs-root.pem", folder_ / "kvs-root-ca.der",
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(TovikTrustManager::getKvsCertificate(), nullptr);
    EXPECT_FALSE(check(TovikTrustManager(), "enterprise.pem"));
}

// Runs a TLS handshake in memory between a server with the given certificate
// files and a client that lets the manager decide; answers whether it completed.
bool handshake(const TovikTrustManager& manager, const std::filesystem::path& certificate,
               const std::filesystem::path& key) {
    SSL_CTX* serverContext = SSL_CTX_new(TLS_server_method());
    SSL_CTX* clientContext = SSL_CTX_new(TLS_client_method());
    EXPECT_EQ(SSL_CTX_use_certificate_chain_file(serverContext, certificate.c_str()), 1);
    EXPECT_EQ(SSL_CTX_use_PrivateKey_file(serverContext, key.c_str(), SSL_FILETYPE_PEM), 1);
    // Peer verification makes a refusal count: under SSL_VERIFY_NONE a client carries on with the
    // handshake whatever the verification result was.
    SSL_CTX_set_verify(clientContext, SSL_VERIFY_PEER, nullptr);
    // The callback replaces OpenSSL's own chain verification, so the manager's answer alone
    // decides. OpenSSL hands the argument back as a plain void pointer, hence the const_cast below
    // and the cast back to const here. The manager must outlive the handshake.
    SSL_CTX_set_cert_verify_callback(
        clientContext,
        [](X509_STORE_CTX* context, void* argument) {
            return static_cast<const TovikTrustManager*>(argument)->checkTrust(context) ? 1 : 0;
        },
        const_cast<TovikTrustManager*>(&manager));
    SSL* server = SSL_new(serverContext);
    SSL* client = SSL_new(clientContext);
    BIO *clientSide = nullptr, *serverSide = nullptr;
    // Joins two buffers so that what one side writes the other can read; size 0 selects OpenSSL's
    // default buffer size.
    BIO_new_bio_pair(&clientSide, 0, &serverSide, 0);
    // The same BIO serves for reading and writing and passes to the SSL object, which releases it
    // in SSL_free. It must not be freed separately.
    SSL_set_bio(client, clientSide, clientSide);
    SSL_set_bio(server, serverSide, serverSide);
    SSL_set_connect_state(client);
    SSL_set_accept_state(server);
    bool clientDone = false, failed = false;
    // The client goes first because it sends the opening message. An answer of 1 means it has
    // finished, and WANT_READ means it waits for the server, which then gets its turn. Any other
    // error, such as the callback's refusal, ends the loop. The bound of 20 rounds keeps a stalled
    // exchange from running forever; it then counts as not completed.
    for (int round = 0; round < 20 && !clientDone && !failed; ++round) {
        int answer = SSL_do_handshake(client);
        clientDone = answer == 1;
        failed = answer <= 0 && SSL_get_error(client, answer) != SSL_ERROR_WANT_READ;
        SSL_do_handshake(server);
    }
    SSL_free(client);
    SSL_free(server);
    SSL_CTX_free(clientContext);
    SSL_CTX_free(serverContext);
    return clientDone;
}

TEST_F(TovikTrustManagerTest, DecidesARealHandshake) {
    TovikTrustManager manager(serviceName_);
    // The key must belong to the first certificate in the file, as the server context would
    // otherwise reject the pair.
    EXPECT_TRUE(handshake(manager, folder_ / "service-chain.pem", folder_ / "service-leaf.key"));
    EXPECT_FALSE(handshake(manager, folder_ / "stranger.pem", folder_ / "stranger.key"));
    EXPECT_FALSE(handshake(manager, folder_ / "service-upper.pem", folder_ / "service-upper.key"));
}

TEST(TovikTrustManager, OnlyTheExactServiceNamesAreTovikNames) {
    const auto& names = Deployment::get().serviceTlsNames;
    // Fatal, because names[1] is read below and would lie outside a shorter list.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(TovikTrustManager::isTovikCN(names[0]));
    EXPECT_TRUE(TovikTrustManager::isTovikCN(names[1]));
    std::string upper = names[0];
    // toupper is undefined for negative values other than EOF, which a plain char may hold, hence
    // the cast to unsigned char.
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::optional<std::string>& other :
         {std::optional<std::string>(upper), std::optional<std::string>("x" + names[0]),
          std::optional<std::string>(names[0] + "."), std::optional<std::string>(""),
          std::optional<std::string>()})
        EXPECT_FALSE(TovikTrustManager::isTovikCN(other));
}

TEST(TovikTrustManager, ShippedRootsLoad) {
    // Runs without the generated roots, so a null here means that a root of the ordinary resources
    // could not be loaded.
    EXPECT_NE(TovikTrustManager::getTovikCertificate(), nullptr);
    EXPECT_NE(TovikTrustManager::getKvsCertificate(), nullptr);
}

}  // namespace
}  // namespace tovik
