// Feeds arbitrary bytes as the body of a pushed "status_update", "vote",
// "update_votes" or "block_update" (picked by the first byte, with the sender)
// that passes its signature check: signed by the current supernode, by a listed
// channel or by a listed user with their keys. So the branches behind the checks
// read outside input too: users, channels, conversations, unlisted users, votes
// and the kinds of block update.
#include "FuzzSupport.h"

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/User.h"
#include "foundation/JsonHelper.h"
#include "foundation/RsaKeysImpl.h"
#include "wire/ClientKeyPairSource.h"
#include "hub/TovikClient.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "wire/CurrentSupernode.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

namespace {

using namespace tovik;

constexpr const char* kSupernodeName = "sn-fuzz";

class FuzzStage : public CurrentSupernode {
public:
    explicit FuzzStage(std::shared_ptr<RsaKeyPublic> key) : key_(std::move(key)) {}
    std::string currentUsername() const override { return kSupernodeName; }
    std::shared_ptr<RsaKeyPublic> currentPublicKey() const override { return key_; }

private:
    std::shared_ptr<RsaKeyPublic> key_;
};

// The pair that signs the packets being built.
class SignerSource : public ClientKeyPairSource {
public:
    std::shared_ptr<RsaKeyPair> getRSAKeyPair() override { return pair; }
    std::shared_ptr<RsaKeyPair> pair;
};

struct Sender {
    const char* name;
    std::shared_ptr<RsaKeyPairImpl> keys;
};

std::shared_ptr<TovikClient> hub;
std::vector<Sender> senders;
std::shared_ptr<SignerSource> signer = std::make_shared<SignerSource>();

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    hub = std::make_shared<TovikClient>("fuzz-device");
    // Its command thread installs its own stage and key pair as it starts: first
    // it, then the fuzzer's.
    hub->start();
    while (!hub->running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    senders = {{kSupernodeName, std::make_shared<RsaKeyPairImpl>(1024)},
               {"news", std::make_shared<RsaKeyPairImpl>(1024)},
               {"bob", std::make_shared<RsaKeyPairImpl>(1024)}};
    CurrentSupernode::install(std::make_shared<FuzzStage>(senders[0].keys->getKeyPublic()));
    ClientKeyPairSource::install(signer);
    const auto contacts = hub->getContactList();
    auto bob = User::initWithName("bob");
    bob->setPublicKey(senders[2].keys->getKeyPublic());
    contacts->add(bob);
    auto news = Channel::initWithName("news", false, true);
    news->setPublicKey(senders[1].keys->getKeyPublic());
    contacts->add(news);
    contacts->addConversation(Conversation::initWithId("c##1", "talk", Conversation::Names{"bob"}, 1, "bob", 0), 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const char* const commands[] = {"status_update", "vote", "update_votes", "block_update"};
    const auto& sender = senders[data[0] % senders.size()];
    auto body = JsonHelper::JSONValue(fuzz::bytesOf(data + 1, size - 1));
    if (!body || !body->is_object()) return 0;
    (*body)["command"] = commands[(data[0] / senders.size()) % 4];
    const std::string text = body->dump();
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    // The header is signed with the installed pair, here the sender's.
    signer->pair = sender.keys;
    auto packet = TovikProtocol::getCommandHeader(bytes, sender.name, "cid", "rid", true, "", "");
    if (!packet) return 0;
    packet->insert(packet->end(), bytes.begin(), bytes.end());
    auto parser = std::make_shared<ProtocolParser>();
    parser->write(*packet, 0, static_cast<int64_t>(packet->size()));
    hub->onIncomingConnection(std::shared_ptr<TovikConnection>(), parser);
    return 0;
}
