// Feeds arbitrary bytes as the body of an unasked command from a contact, a channel,
// the supernode or a stranger (picked by the first byte) through the hub's
// dispatcher: every row, bulk commands, the sender checks of the verified family
// and the supernode pushes. Nothing is sent: the packets carry no connection.
#include "FuzzSupport.h"

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "hub/TovikClient.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

using namespace tovik;

std::shared_ptr<TovikClient> hub;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    hub = std::make_shared<TovikClient>("fuzz-device");
    hub->getContactList()->add(User::initWithName("bob"));
    hub->getContactList()->add(Channel::initWithName("news", false, true));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const char* const senders[] = {"bob", "news", "vozudove1", "eve", ""};
    const std::string sender = senders[data[0] % 5];
    const auto body = fuzz::bytesOf(data + 1, size - 1);
    auto packet = TovikProtocol::getCommandHeader(body, sender, "cid", "rid", false, "", "");
    if (!packet) return 0;
    packet->insert(packet->end(), body.begin(), body.end());
    auto parser = std::make_shared<ProtocolParser>();
    parser->write(*packet, 0, static_cast<int64_t>(packet->size()));
    hub->onIncomingConnection(std::shared_ptr<TovikConnection>(), parser);
    return 0;
}
