// Feeds arbitrary bytes to ProtocolParser three ways: in one write, in chunks of a size
// taken from the first byte, and as the transport feeds its pipe (as many bytes as
// the parser asks for); each complete packet is read through every body access.
#include "wire/ProtocolParser.h"

#include "foundation/RsaKeys.h"
#include "wire/ClientKeyPairSource.h"
#include "kit/log/Log.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

using namespace tovik;

// Keys that let every input reach the deciphering step: the "unwrapped" body key is
// the decoded "key" text itself, whatever its length.
class PassThroughPrivateKey : public RsaKeyPrivate {
public:
    std::optional<std::string> sign(const std::vector<uint8_t>&) const override { return std::nullopt; }
    std::optional<std::vector<uint8_t>> decrypt(const std::vector<uint8_t>& bytes) const override { return bytes; }
};

// Touches every byte it is asked to check, then refuses.
class ReadingPublicKey : public RsaKeyPublic {
public:
    std::optional<std::string> serialize() const override { return "key"; }
    bool deserialize(const std::string&) override { return false; }
    bool isValid() const override { return true; }
    bool verify(const std::vector<uint8_t>& bytes, int64_t offset, int64_t length,
                const std::string&) const override {
        volatile unsigned sum = 0;
        for (int64_t i = offset; i < offset + length; ++i) sum = sum + bytes.at(static_cast<size_t>(i));
        return false;
    }
    std::optional<std::vector<uint8_t>> encrypt(const std::vector<uint8_t>&) const override { return std::nullopt; }
};

class FuzzKeyPair : public RsaKeyPair, public ClientKeyPairSource {
public:
    std::shared_ptr<RsaKeyPublic> getKeyPublic() const override { return publicKey; }
    std::shared_ptr<RsaKeyPrivate> getKeyPrivate() const override { return privateKey; }
    bool isValid() const override { return true; }
    std::shared_ptr<RsaKeyPair> getRSAKeyPair() override { return self.lock(); }

    std::shared_ptr<RsaKeyPublic> publicKey = std::make_shared<ReadingPublicKey>();
    std::shared_ptr<RsaKeyPrivate> privateKey = std::make_shared<PassThroughPrivateKey>();
    std::weak_ptr<FuzzKeyPair> self;
};

std::shared_ptr<FuzzKeyPair> keys;

void readPackets(ProtocolParser& parser) {
    for (int packets = 0; parser.isDone() && packets < 64; ++packets) {
        parser.verifySignature(keys->publicKey);
        parser.getBodyString();
        parser.getJson();
        parser.getBodyCopy();
        const auto whole = parser.getDataCopy();
        if (whole && parser.getData().size() < whole->size()) __builtin_trap();
        parser.verifySignature(keys->publicKey);
        auto copy = parser.copyProtocolParser();
        copy->getJson();
        copy->verifySignature(keys->publicKey);
        if (!parser.nextPacket()) break;
    }
    if (parser.isFailed()) parser.nextPacket();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kit::log::removeAllLoggers();
    keys = std::make_shared<FuzzKeyPair>();
    keys->self = keys;
    ClientKeyPairSource::install(keys);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto total = static_cast<int64_t>(size);
    {
        ProtocolParser parser;
        parser.write(data, size, 0, total);
        readPackets(parser);
    }
    if (size > 1) {
        const int64_t chunk = data[0] % 97 + 1;
        ProtocolParser parser;
        for (int64_t position = 1; position < total; position += chunk) {
            parser.write(data, size, position, std::min(chunk, total - position));
            readPackets(parser);
        }
    }
    {
        ProtocolParser parser;
        for (int64_t position = 0; position < total;) {
            const int64_t missing = parser.getMissingLength();
            if (missing <= 0) {
                readPackets(parser);
                if (parser.getMissingLength() <= 0) parser.reset();
                continue;
            }
            const int64_t count = std::min(missing, total - position);
            parser.write(data, size, position, count);
            position += count;
        }
        readPackets(parser);
    }
    return 0;
}
