// A typical 2 KB JSON command built into a text packet (deflate, AES, key wrap, sign)
// and read back (verify, unwrap, decipher, inflate) by TovikProtocol and ProtocolParser,
// against the same sequence of bare zlib and OpenSSL EVP calls on keys of the account's
// size. The ratio of their throughputs is printed at the end (target: 0.8 or more).
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"

#include "RatioReporter.h"
#include "foundation/RsaKeysImpl.h"
#include "wire/ClientKeyPairSource.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Both benchmarks carry one JSON body through building and reading in each iteration and compare
// the result with the input, so a broken round trip is reported as an error. BM_TovikPacket
// installs a key source and goes through the protocol classes, while BM_BareZlibEvp chains the
// helpers base64, unbase64, rsa and aesEcb by hand. In both, a single key pair made before the
// loop acts as sender and recipient, which keeps key generation out of the timing. main feeds both
// to one reporter and divides their fastest times.
constexpr int kKeyBits = 1024;

std::vector<uint8_t> typicalJson() {
    std::string json = R"({"command":"status_update","username":"alice.walker","status":"online","platform":)"
                       R"("ios","cr":12,"sf":7,"f":31,"users":[)";
    // The size is tested before an entry is added, so the last entry may pass 1,950; with the
    // closing brackets the body ends between 1,952 and 2,008 bytes.
    for (int i = 0; json.size() < 1950; ++i) {
        // The values follow from i alone, so both benchmarks get identical bytes. The numbers jump
        // (0, 919, 838, ...) and do not repeat within the list, which keeps the entries from being
        // trivially alike for deflate.
        json += (i ? "," : "") + std::string(R"({"name":"contact_)") + std::to_string(i * 7919 % 1000) +
                R"(","status":")" + (i % 3 ? "online" : "away") + R"(","ts":)" + std::to_string(1700000000 + i * 37) +
                "}";
    }
    json += "]}";
    return std::vector<uint8_t>(json.begin(), json.end());
}

// Hands out the same pair on each call, made once when the object is constructed.
class BenchKeyPair : public tovik::ClientKeyPairSource {
public:
    std::shared_ptr<tovik::RsaKeyPair> getRSAKeyPair() override { return pair; }
    std::shared_ptr<tovik::RsaKeyPairImpl> pair = std::make_shared<tovik::RsaKeyPairImpl>(kKeyBits);
};

void BM_TovikPacket(benchmark::State& state) {
    const auto keys = std::make_shared<BenchKeyPair>();
    // Installed before the first packet is built and taken out after the loop; the calls inside
    // the loop are passed only the public half of the pair.
    tovik::ClientKeyPairSource::install(keys);
    const auto recipient = keys->pair->getKeyPublic();
    const auto json = typicalJson();
    for (auto _ : state) {
        const auto packet = tovik::TovikProtocol::getEncryptedPacket(0, json, "alice.walker", "c17", "r42", true, "",
                                                                     "UDP 192.0.2.1:5000 20", -1, "", "", "",
                                                                     recipient, nullptr, true);
        tovik::ProtocolParser parser;
        parser.write(*packet, 0, static_cast<int64_t>(packet->size()));
        // The recipient's key can check the signature here only because the same pair signs the
        // packet and receives it.
        if (!parser.verifySignature(recipient)) state.SkipWithError("signature");
        const auto body = parser.getBodyCopy();
        // A missing body is tested first, since comparing it would dereference null.
        if (!body || *body != json) state.SkipWithError("body");
        benchmark::DoNotOptimize(body);
    }
    // Counts the JSON bytes, not the larger or smaller packet, as the bare side does, so the two
    // rates are comparable.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(json.size()));
    tovik::ClientKeyPairSource::install(nullptr);
}

std::string base64(const std::vector<uint8_t>& bytes) {
    // Four characters for each three bytes begun, and one more for the NUL that EVP_EncodeBlock
    // writes. A 128-byte signature needs 4 * 43 = 172 characters, so 173 are reserved and the
    // resize drops the NUL.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                       static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(length));
    return text;
}

std::vector<uint8_t> unbase64(const std::string& text) {
    std::vector<uint8_t> bytes(3 * text.size() / 4 + 1);
    const int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    // EVP_DecodeBlock counts the padding as zero bytes.
    const size_t padding = text.size() >= 2 ? (text[text.size() - 1] == '=') + (text[text.size() - 2] == '=') : 0;
    // For the 172 characters of a 128-byte signature the decoder reports 129 bytes; the text ends
    // in one '=', so 128 remain. Without the cut the signature would have the wrong length for the
    // check.
    bytes.resize(static_cast<size_t>(length) - padding);
    return bytes;
}

std::vector<uint8_t> rsa(EVP_PKEY* key, const std::vector<uint8_t>& in, bool encrypt) {
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key, nullptr);
    (encrypt ? EVP_PKEY_encrypt_init : EVP_PKEY_decrypt_init)(context);
    // The padding can be set only after the init call, which fixes the operation of the context.
    EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING);
    size_t length = 0;
    const auto run = encrypt ? EVP_PKEY_encrypt : EVP_PKEY_decrypt;
    // With no output buffer the call only reports the largest size the result can have. The second
    // call writes the data and sets the true length: unwrapping a body key reserves 128 bytes and
    // keeps 32, hence the resize after it.
    run(context, nullptr, &length, in.data(), in.size());
    std::vector<uint8_t> out(length);
    run(context, out.data(), &length, in.data(), in.size());
    out.resize(length);
    EVP_PKEY_CTX_free(context);
    return out;
}

std::vector<uint8_t> aesEcb(const std::vector<uint8_t>& key, const std::vector<uint8_t>& in, bool encrypt) {
    std::vector<uint8_t> padded(in);
    // Fills the last block with zeros: 500 bytes become 512, and 512 stay 512. The true length is
    // not recorded, so the caller has to keep it and cut the deciphered data itself.
    padded.resize((in.size() + 15) / 16 * 16, 0);
    std::vector<uint8_t> out(padded.size());
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(context, EVP_aes_256_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0);
    // The input is already whole blocks. With EVP's own padding off, the update call puts out all
    // of them, so no final call is needed in either direction.
    EVP_CIPHER_CTX_set_padding(context, 0);
    int length = 0;
    EVP_CipherUpdate(context, out.data(), &length, padded.data(), static_cast<int>(padded.size()));
    EVP_CIPHER_CTX_free(context);
    return out;
}

void BM_BareZlibEvp(benchmark::State& state) {
    EVP_PKEY* key = EVP_RSA_gen(kKeyBits);
    const auto json = typicalJson();
    for (auto _ : state) {
        // Build: deflate, new body key wrapped for the recipient, AES-ECB, MD5 signature.
        uLongf deflatedSize = compressBound(json.size());
        // compressBound gives the worst case. compress2 takes that as the capacity and overwrites
        // it with the size used, to which the buffer is then cut.
        std::vector<uint8_t> deflated(deflatedSize);
        compress2(deflated.data(), &deflatedSize, json.data(), json.size(), Z_DEFAULT_COMPRESSION);
        deflated.resize(deflatedSize);
        // 32 bytes are the key size of AES-256. A new key is drawn in each iteration, so the
        // wrapping is paid for every packet.
        std::vector<uint8_t> bodyKey(32);
        RAND_bytes(bodyKey.data(), 32);
        const std::string keyText = base64(rsa(key, bodyKey, true));
        const auto body = aesEcb(bodyKey, deflated, true);
        EVP_MD_CTX* signing = EVP_MD_CTX_new();
        EVP_DigestSignInit(signing, nullptr, EVP_md5(), nullptr, key);
        size_t signatureSize = 0;
        // Without a buffer this only asks for the signature's size; the next call signs. What is
        // signed is the enciphered body, so the reader can verify before it deciphers.
        EVP_DigestSign(signing, nullptr, &signatureSize, body.data(), body.size());
        std::vector<uint8_t> signature(signatureSize);
        EVP_DigestSign(signing, signature.data(), &signatureSize, body.data(), body.size());
        EVP_MD_CTX_free(signing);
        const std::string signatureText = base64(signature);

        // Read: verify, unwrap the key, decipher, inflate.
        EVP_MD_CTX* verifying = EVP_MD_CTX_new();
        EVP_DigestVerifyInit(verifying, nullptr, EVP_md5(), nullptr, key);
        const auto decodedSignature = unbase64(signatureText);
        // Only 1 means a valid signature; a mismatch and an error give other values.
        if (EVP_DigestVerify(verifying, decodedSignature.data(), decodedSignature.size(), body.data(), body.size()) != 1)
            state.SkipWithError("signature");
        EVP_MD_CTX_free(verifying);
        const auto unwrapped = rsa(key, unbase64(keyText), false);
        auto plain = aesEcb(unwrapped, body, false);
        // Drops the zeros that aesEcb added, using the length remembered from the build.
        plain.resize(deflated.size());
        std::vector<uint8_t> inflated(json.size() + 1);
        // Goes in as the capacity of the buffer and comes back as the number of bytes inflated.
        uLongf inflatedSize = inflated.size();
        uncompress(inflated.data(), &inflatedSize, plain.data(), plain.size());
        inflated.resize(inflatedSize);
        if (inflated != json) state.SkipWithError("body");
        benchmark::DoNotOptimize(inflated);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(json.size()));
    EVP_PKEY_free(key);
}

BENCHMARK(BM_TovikPacket)->UseRealTime()->Repetitions(8);
BENCHMARK(BM_BareZlibEvp)->UseRealTime()->Repetitions(8);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tovik::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The reporter's key is the function name, a slash and the arguments, so a benchmark without
    // arguments ends in the slash. An unknown name gives 0, and then no ratio is printed, for
    // instance when a filter left one side out.
    const double ours = reporter.fastest("BM_TovikPacket/");
    const double bare = reporter.fastest("BM_BareZlibEvp/");
    if (ours > 0 && bare > 0) {
        // Throughput is the inverse of time, so the bare time goes on top: 80 us bare against 100
        // us ours prints 0.80.
        std::printf("packet build and parse, throughput against bare zlib + EVP: %.2f (target >= 0.8)\n", bare / ours);
    }
    benchmark::Shutdown();
    return 0;
}
