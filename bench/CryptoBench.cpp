// Our voice cipher and RSA signatures against bare OpenSSL EVP on the same bytes.
// Prints, after the usual table, each pair's ratio: bare time / our time (1.0 is
// as fast as the bare library; the targets are 0.8 for the voice cipher, 0.9 for
// RSA signing and checking).
#include "foundation/AesKeyImpl.h"
#include "foundation/CryptoImpl.h"
#include "foundation/EncipherImpl.h"
#include "foundation/RsaKeysImpl.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

using namespace tovik;

constexpr size_t kVoicePacket = 333;  // a typical voice packet; its last block is partial

std::vector<uint8_t> packetBytes() {
    std::vector<uint8_t> bytes(kVoicePacket);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7);
    return bytes;
}

std::shared_ptr<AesKeyImpl> messageKey() {
    static auto key = AesKeyImpl::newKey();
    return key;
}

void OurVoiceEncipher(benchmark::State& state) {
    auto bytes = packetBytes();
    EncipherImpl encipher;
    encipher.setKey(messageKey());
    for (auto _ : state) benchmark::DoNotOptimize(encipher.encode(bytes, 0, int64_t(bytes.size())));
    state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}

// The bare library: one prepared ECB context enciphering the zero-filled blocks
// into a buffer of the caller's, as the voice form needs them.
void BareEvpVoiceEncipher(benchmark::State& state) {
    auto bytes = packetBytes();
    auto key = messageKey()->getKeyData();
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(context, EVP_aes_256_ecb(), nullptr, key.data(), nullptr);
    EVP_CIPHER_CTX_set_padding(context, 0);
    for (auto _ : state) {
        std::vector<uint8_t> out(2 + (bytes.size() + 15) / 16 * 16, 0);
        std::copy(bytes.begin(), bytes.end(), out.begin() + 2);
        int written = 0;
        EVP_EncryptUpdate(context, out.data() + 2, &written, out.data() + 2, int(out.size() - 2));
        out[0] = uint8_t(bytes.size());
        out[1] = uint8_t(bytes.size() >> 8);
        benchmark::DoNotOptimize(out);
    }
    EVP_CIPHER_CTX_free(context);
    state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}

std::shared_ptr<RsaKeyPairImpl> keyPair() {
    static auto pair = std::make_shared<RsaKeyPairImpl>(1024);
    return pair;
}

const std::vector<uint8_t>& signedBytes() {
    static std::vector<uint8_t> bytes(600, 0x42);
    return bytes;
}

void OurRsaSign(benchmark::State& state) {
    auto key = keyPair()->getKeyPrivate();
    for (auto _ : state) benchmark::DoNotOptimize(key->sign(signedBytes()));
}

EVP_PKEY* rawKey() { return static_cast<RsaKeyPublicImpl&>(*keyPair()->getKeyPublic()).rsaKey().get(); }

// The bare library's steps for one signature or check: the MD5 digest of the bytes
// and a context for PKCS#1 v1.5 over MD5.
EVP_PKEY_CTX* md5Context(EVP_PKEY* key, unsigned char* digest, bool signing) {
    unsigned int digestLength = 0;
    EVP_Digest(signedBytes().data(), signedBytes().size(), digest, &digestLength, EVP_md5(), nullptr);
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr);
    if (signing) EVP_PKEY_sign_init(context);
    else EVP_PKEY_verify_init(context);
    EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING);
    EVP_PKEY_CTX_set_signature_md(context, EVP_md5());
    return context;
}

void BareEvpRsaSign(benchmark::State& state) {
    EVP_PKEY* key = rawKey();
    std::vector<uint8_t> signature(size_t(EVP_PKEY_get_size(key)));
    for (auto _ : state) {
        unsigned char digest[16];
        EVP_PKEY_CTX* context = md5Context(key, digest, true);
        size_t length = signature.size();
        EVP_PKEY_sign(context, signature.data(), &length, digest, sizeof digest);
        EVP_PKEY_CTX_free(context);
        benchmark::DoNotOptimize(signature);
    }
}

void OurRsaVerify(benchmark::State& state) {
    auto key = keyPair()->getKeyPublic();
    std::string signature = *keyPair()->getKeyPrivate()->sign(signedBytes());
    for (auto _ : state)
        benchmark::DoNotOptimize(key->verify(signedBytes(), 0, int64_t(signedBytes().size()), signature));
}

void BareEvpRsaVerify(benchmark::State& state) {
    EVP_PKEY* key = rawKey();
    std::string text = *keyPair()->getKeyPrivate()->sign(signedBytes());
    std::vector<uint8_t> signature = CryptoImpl::instance()->decodeBase64(text);
    for (auto _ : state) {
        unsigned char digest[16];
        EVP_PKEY_CTX* context = md5Context(key, digest, false);
        benchmark::DoNotOptimize(EVP_PKEY_verify(context, signature.data(), signature.size(), digest, sizeof digest));
        EVP_PKEY_CTX_free(context);
    }
}

BENCHMARK(OurVoiceEncipher);
BENCHMARK(BareEvpVoiceEncipher);
BENCHMARK(OurRsaSign);
BENCHMARK(BareEvpRsaSign);
BENCHMARK(OurRsaVerify);
BENCHMARK(BareEvpRsaVerify);

// Keeps each run's time per iteration so that the pairs can be compared.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatio(const char* label, const std::string& ours, const std::string& bare, double target) const {
        auto o = times_.find(ours), b = times_.find(bare);
        if (o == times_.end() || b == times_.end() || o->second <= 0) return;
        double ratio = b->second / o->second;
        std::printf("ratio %-22s %.3f (target >= %.1f) %s\n", label, ratio, target, ratio >= target ? "ok" : "BELOW");
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("voice encipher (AES)", "OurVoiceEncipher", "BareEvpVoiceEncipher", 0.8);
    reporter.printRatio("RSA sign", "OurRsaSign", "BareEvpRsaSign", 0.9);
    reporter.printRatio("RSA verify", "OurRsaVerify", "BareEvpRsaVerify", 0.9);
    benchmark::Shutdown();
    return 0;
}
