/*
 * Tests RSA key pairs in three ways: signing, encrypting and serializing within the code, how long
 * key material lives as pairs are reset or generated again, and exchange with the openssl command
 * line. Fixture tests share one generated pair, while tests that reset or regenerate make their
 * own. The exchange tests pass keys, data and signatures through files in the data folder. On the
 * code's side signatures and keys are Base64 text, on openssl's side PEM or raw bytes, so these
 * tests convert between the two.
 */
#include "foundation/Base64.h"
#include "foundation/PublicKeyText.h"
#include "foundation/RsaKeysImpl.h"
#include "kit/storage/AtomicFile.h"
#include "kit/storage/DataFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tovik {
namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

class RsaTest : public ::testing::Test {
protected:
    // The pair is generated at the first call and kept for later ones, as generating a key is
    // slow. Since the tests share it, none of them may reset it or generate it again.
    static std::shared_ptr<RsaKeyPairImpl> pair() {
        static auto shared = std::make_shared<RsaKeyPairImpl>(1024);
        return shared;
    }

    fs::path folder = kit::storage::dataFolder();

    void writeText(const std::string& name, const std::string& text) {
        ASSERT_TRUE(kit::storage::writeFileAtomically(folder / name, bytesOf(text), 0600));
    }
    std::string readText(const std::string& name) {
        auto bytes = kit::storage::readWholeFile(folder / name);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }
    // Runs the openssl command line in the test's data folder; answers its exit status.
    int openssl(const std::string& arguments) {
        // The folder is quoted because its path may hold blanks. Both output streams go to
        // openssl.log, which each run overwrites, so a failing check has to print the log before
        // the next command.
        std::string command = "cd '" + folder.string() + "' && openssl " + arguments + " >openssl.log 2>&1";
        int status = std::system(command.c_str());
        // std::system answers a wait status, not an exit code. A shell ended by a signal has no
        // exit code and gives -1, which cannot be mistaken for success.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(RsaTest, SignAndVerify) {
    ASSERT_TRUE(pair()->isValid());
    Bytes data = bytesOf("the quick brown fox");
    auto signature = pair()->getKeyPrivate()->sign(data);
    ASSERT_TRUE(signature);
    // A 1024-bit key signs with 128 bytes, and Base64 turns those into 43 groups of four
    // characters, 172 in all.
    EXPECT_EQ(signature->size(), 172u);
    auto key = pair()->getKeyPublic();
    EXPECT_TRUE(key->verify(data, 0, int64_t(data.size()), *signature));
    data[3] ^= 1;
    EXPECT_FALSE(key->verify(data, 0, int64_t(data.size()), *signature));
    EXPECT_FALSE(key->verify(data, 0, int64_t(data.size()), "abc"));
    EXPECT_FALSE(key->verify(data, 1, int64_t(data.size()), *signature));  // beyond the bytes
    // 168 characters are 42 whole groups, which decode well but give 126 bytes, two short of a
    // signature.
    EXPECT_FALSE(key->verify(data, 0, int64_t(data.size()), signature->substr(0, 168)));
}

TEST_F(RsaTest, VerifiesARange) {
    Bytes packet = bytesOf("headerBODYtrailer");
    auto signature = pair()->getKeyPrivate()->sign(bytesOf("BODY"));
    ASSERT_TRUE(signature);
    // The arguments are an offset and a length: "header" takes the first 6 bytes and "BODY" the
    // next 4. The signature was made over those 4 bytes alone, so including a neighbouring byte
    // would fail.
    EXPECT_TRUE(pair()->getKeyPublic()->verify(packet, 6, 4, *signature));
}

TEST_F(RsaTest, WrapsAndUnwrapsKeys) {
    Bytes key(32, 0x5A);
    auto first = pair()->getKeyPublic()->encrypt(key);
    auto second = pair()->getKeyPublic()->encrypt(key);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->size(), 128u);
    // The padding holds random bytes, so encrypting the same key twice gives different results
    // that both decrypt to it.
    EXPECT_NE(*first, *second);
    EXPECT_EQ(pair()->getKeyPrivate()->decrypt(*first), key);
    EXPECT_FALSE(pair()->getKeyPublic()->encrypt(Bytes(118, 1)));  // more than 128 - 11 bytes

    RsaKeyPairImpl other(1024);
    EXPECT_FALSE(other.getKeyPrivate()->decrypt(*first));
}

TEST_F(RsaTest, SerializesToOneLineAndBack) {
    auto text = pair()->getKeyPublic()->serialize();
    ASSERT_TRUE(text);
    // 188 characters are 47 Base64 groups, enough for 139 to 141 bytes: the 128 bytes of the
    // modulus plus the exponent and the DER framing.
    EXPECT_EQ(text->size(), 188u);
    EXPECT_EQ(text->find_first_of("\r\n"), std::string::npos);

    RsaKeyPublicImpl read;
    EXPECT_FALSE(read.isValid());
    ASSERT_TRUE(read.deserialize(*text));
    EXPECT_FALSE(read.keyPassedIn());
    EXPECT_EQ(read.serialize(), text);
    Bytes data = bytesOf("payload");
    EXPECT_TRUE(read.verify(data, 0, 7, *pair()->getKeyPrivate()->sign(data)));

    for (const char* lineBreak : {"\n", "\r\n"}) {
        // Breaks after 64 and 128 characters leave a last line of 60. Either kind of line break
        // must be skipped on reading, and serializing again gives the single line.
        std::string broken = text->substr(0, 64) + lineBreak + text->substr(64, 64) + lineBreak + text->substr(128);
        RsaKeyPublicImpl fromLines;
        EXPECT_TRUE(fromLines.deserialize(broken));
        EXPECT_EQ(fromLines.serialize(), text);
    }
}

TEST_F(RsaTest, NotAKeyLeavesTheObjectEmpty) {
    RsaKeyPublicImpl key;
    ASSERT_TRUE(key.deserialize(*pair()->getKeyPublic()->serialize()));
    // The object held a good key until now. A failed read must drop it, or the calls below would
    // go on working with the earlier key.
    EXPECT_FALSE(key.deserialize("bm90IGEga2V5"));
    EXPECT_FALSE(key.isValid());
    EXPECT_FALSE(key.serialize());
    EXPECT_FALSE(key.encrypt(Bytes(4)));
    EXPECT_FALSE(key.verify(Bytes(4), 0, 4, "AAAA"));
}

TEST(RsaKeyPairTest, DefaultSizeIsTheAccountKeySize) {
    RsaKeyPairImpl pair;
    ASSERT_TRUE(pair.isValid());
    EXPECT_EQ(pair.getKeyPublic()->serialize()->size(), 188u);  // 1024 bits until set
}

TEST(RsaKeyPairTest, FailedGenerationIsNotValid) {
    // Twelve bits are too few for a key. Both halves must exist all the same, since callers use
    // them without a null check; their calls then answer with nothing.
    RsaKeyPairImpl pair(12);
    EXPECT_FALSE(pair.isValid());
    EXPECT_FALSE(pair.getKeyPublic()->isValid());
    EXPECT_FALSE(pair.getKeyPublic()->serialize());
    EXPECT_FALSE(pair.getKeyPrivate()->sign(Bytes(3)));
    EXPECT_FALSE(pair.getKeyPrivate()->decrypt(Bytes(128)));
}

// Holders of a pair's key material: the pair itself and each of its halves.
long materialHolders(const RsaKeyPairImpl& pair) {
    // getKeyPublic() answers the interface type, so a cast is needed to reach the shared pointer
    // to the material, whose use count is the number of holders.
    return std::dynamic_pointer_cast<RsaKeyPublicImpl>(pair.getKeyPublic())->rsaKey().use_count();
}

TEST(RsaKeyPairTest, ResetLeavesTheMaterialToTheHalves) {
    RsaKeyPairImpl pair(1024);
    EXPECT_EQ(materialHolders(pair), 3);
    pair.reset();
    // Reset gives up the pair's own hold, taking the count from 3 to 2. The two halves keep the
    // material alive, so signing and verifying go on working.
    EXPECT_EQ(materialHolders(pair), 2);
    EXPECT_TRUE(pair.isValid());
    Bytes data = bytesOf("still signed");
    auto signature = pair.getKeyPrivate()->sign(data);
    ASSERT_TRUE(signature);
    EXPECT_TRUE(pair.getKeyPublic()->verify(data, 0, int64_t(data.size()), *signature));
}

TEST(RsaKeyPairTest, GeneratingAgainMakesANewPairAndOldHalvesKeepTheirs) {
    RsaKeyPairImpl pair(1024);
    auto oldPublic = pair.getKeyPublic();
    auto oldPrivate = pair.getKeyPrivate();
    // The old halves are still held by the test. Generating must give the pair new material
    // instead of changing the shared one, or the old halves would change with it.
    pair.generateKeyPair(1024);
    ASSERT_TRUE(pair.isValid());
    auto newPublic = pair.getKeyPublic();
    auto newPrivate = pair.getKeyPrivate();
    EXPECT_NE(newPublic->serialize(), oldPublic->serialize());
    EXPECT_EQ(materialHolders(pair), 3);

    Bytes data = bytesOf("which key signed this");
    struct Case {
        const char* name;
        std::shared_ptr<RsaKeyPrivate> signer;
        std::shared_ptr<RsaKeyPublic> checker;
        bool verifies;
    };
    // The mixed cases matter as much as the matching ones: if old and new halves shared material,
    // all four would verify.
    const Case cases[] = {
        {"old with old", oldPrivate, oldPublic, true},
        {"new with new", newPrivate, newPublic, true},
        {"old with new", oldPrivate, newPublic, false},
        {"new with old", newPrivate, oldPublic, false},
    };
    for (const auto& c : cases) {
        auto signature = c.signer->sign(data);
        ASSERT_TRUE(signature) << c.name;
        EXPECT_EQ(c.checker->verify(data, 0, int64_t(data.size()), *signature), c.verifies) << c.name;
    }
}

TEST(RsaKeyPairTest, AFailedGenerationLeavesEarlierHalvesWorking) {
    RsaKeyPairImpl pair(1024);
    auto oldPublic = pair.getKeyPublic();
    // A failed generation does not leave the pair with its earlier key: the pair now has empty
    // halves, while the half fetched before keeps the old material.
    pair.generateKeyPair(12);
    EXPECT_FALSE(pair.isValid());
    EXPECT_FALSE(pair.getKeyPublic()->isValid());
    EXPECT_FALSE(pair.getKeyPrivate()->sign(Bytes(3)));
    EXPECT_TRUE(oldPublic->isValid());
    EXPECT_TRUE(oldPublic->serialize());
}

TEST_F(RsaTest, OpensslReadsOurPublicKeyText) {
    std::string pem = PublicKeyText::toPem(*pair()->getKeyPublic()->serialize());
    writeText("ours.pem", pem);
    ASSERT_EQ(openssl("rsa -RSAPublicKey_in -in ours.pem -RSAPublicKey_out -out again.pem"), 0) << readText("openssl.log");
    // Openssl writes the key afresh, so equal text means that the marker lines, the line width and
    // the final line break all agree with its own.
    EXPECT_EQ(readText("again.pem"), pem);
}

TEST_F(RsaTest, OpensslAcceptsOurSignature) {
    writeText("ours.pem", PublicKeyText::toPem(*pair()->getKeyPublic()->serialize()));
    // The verify option of dgst reads a public key in the SPKI form, so the RSAPublicKey text is
    // converted first.
    ASSERT_EQ(openssl("rsa -RSAPublicKey_in -in ours.pem -pubout -out ours.spki.pem"), 0) << readText("openssl.log");
    std::string data = "signed by us";
    writeText("data.txt", data);
    // sign() answers Base64 text, while openssl expects the raw signature bytes in the file.
    auto signature = Base64::decodeStrict(*pair()->getKeyPrivate()->sign(bytesOf(data)));
    ASSERT_TRUE(kit::storage::writeFileAtomically(folder / "data.sig", *signature, 0600));
    // The digest named here has to be the one sign() uses; with another, openssl would end with a
    // non-zero status.
    EXPECT_EQ(openssl("dgst -md5 -verify ours.spki.pem -signature data.sig data.txt"), 0) << readText("openssl.log");
}

TEST_F(RsaTest, WeVerifyASignatureOfOpenssl) {
    ASSERT_EQ(openssl("genrsa -out theirs.key 1024"), 0) << readText("openssl.log");
    ASSERT_EQ(openssl("rsa -in theirs.key -RSAPublicKey_out -out theirs.pem"), 0) << readText("openssl.log");
    std::string data = "signed by openssl";
    writeText("data.txt", data);
    ASSERT_EQ(openssl("dgst -md5 -sign theirs.key -out data.sig data.txt"), 0) << readText("openssl.log");

    RsaKeyPublicImpl theirs;
    ASSERT_TRUE(theirs.deserialize(PublicKeyText::fromPem(readText("theirs.pem"))));
    auto signature = kit::storage::readWholeFile(folder / "data.sig");
    ASSERT_TRUE(signature);
    // The opposite conversion: openssl wrote raw bytes, and verify() takes Base64 text.
    std::string text = Base64::encode(signature->data(), signature->size());
    Bytes bytes = bytesOf(data);
    EXPECT_TRUE(theirs.verify(bytes, 0, int64_t(bytes.size()), text));
    bytes.back() ^= 1;
    EXPECT_FALSE(theirs.verify(bytes, 0, int64_t(bytes.size()), text));
}

TEST(PublicKeyTextTest, PemLines) {
    std::string body(100, 'A');
    std::string pem = PublicKeyText::toPem(body);
    EXPECT_EQ(pem, std::string(PublicKeyText::kBeginLine) + "\n" + std::string(64, 'A') + "\n" + std::string(36, 'A') +
                       "\n" + std::string(PublicKeyText::kEndLine) + "\n");
    // Line breaks already in the input are taken out before wrapping, so 64 characters, a break
    // and 36 more give the same text as 100 in one run.
    EXPECT_EQ(PublicKeyText::toPem(std::string(64, 'A') + "\r\n" + std::string(36, 'A')), pem);
    EXPECT_EQ(PublicKeyText::fromPem(pem), body);
    EXPECT_EQ(PublicKeyText::fromPem("no markers"), "");
}

}  // namespace
}  // namespace tovik
