// Feeds arbitrary packets and tunnel commands to the engine's incoming tunnel of
// one user: each record a byte that picks what comes (a packet, a pause, a
// keep-alive, a cancel), a 16-bit packet id or packet count, and for a packet a
// byte of length and that many payload bytes. The engine is reset after each input.
#include "FuzzSupport.h"

#include "audio/CodecId.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/DataContainer.h"
#include "hub/TovikClient.h"
#include "voice/MessageManager.h"
#include "voice/MessageTunnel.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

using namespace tovik;

std::shared_ptr<TovikClient> hub;
std::shared_ptr<Contact> bob;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    hub = std::make_shared<TovikClient>("fuzz-device");
    hub->makeClientQueue();
    hub->getContactList()->add(User::initWithName("bob"));
    bob = hub->getContactList()->getUser("bob");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& engine = hub->getMessageManager();
    const auto tunnel = engine->onTunnelInCreate(bob, kCodecOpus, {0x80, 0x3E, 3, 20}, 60, nullptr, "uid");
    if (!tunnel) return 0;
    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t what = data[at];
        const int64_t number = int64_t(data[at + 1]) | (int64_t(data[at + 2]) << 8);
        at += 3;
        switch (what % 4) {
            case 0: {
                const size_t length = at < size ? std::min<size_t>(data[at], size - at - 1) : 0;
                const auto* payload = data + std::min(size, at + 1);
                at += length + 1;
                // Now and then an id that names no tunnel.
                const int64_t id = (what & 0x80) ? int64_t(what) : tunnel->tunnelId();
                engine->onMessageInData(id, number, std::vector<uint8_t>(payload, payload + length));
                break;
            }
            case 1:
                engine->onTunnelInPause(bob, "uid-next", int32_t(number), std::make_shared<DataContainer>(false));
                break;
            case 2:
                engine->onTunnelInKeepAlive(bob, int32_t(number));
                break;
            default:
                engine->onTunnelInCancel(bob);
                engine->onTunnelInCreate(bob, kCodecOpus, {0x80, 0x3E, 3, 20}, 60, nullptr, "uid");
                break;
        }
    }
    engine->onTunnelCancelAll(bob);
    // The engine starts empty for the next input: the reset runs after the queued
    // packets, and a synchronous end after the reset.
    engine->reset(false);
    engine->onMessageInEnd(bob, -1, true, 0, nullptr);
    return 0;
}
