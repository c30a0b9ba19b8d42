// Feeds arbitrary datagrams, as they arrive, to an incoming voice message: each
// one a 2-byte length and that many bytes, read as the binary audio header and
// its payload; the first input byte picks an enciphered or a clear message and the
// tunnel's first packet id. The message is completed at the end and goes away.
#include "FuzzSupport.h"

#include "audio/CodecId.h"
#include "foundation/AesKeyImpl.h"
#include "hub/TovikClient.h"
#include "wire/AudioPacketHeader.h"
#include "voice/MessageInContext.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

using namespace tovik;

std::shared_ptr<TovikClient> hub;
std::shared_ptr<AesKey> key;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    hub = std::make_shared<TovikClient>("fuzz-device");
    // The completion's status update and receipt run on the client queue.
    hub->makeClientQueue();
    key = std::make_shared<AesKeyImpl>(std::vector<uint8_t>(16, 7));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    // Without a contact the message never announces itself: only the store is exercised.
    const auto context = MessageInContext::initWithClient(hub, 1);
    context->configure(nullptr, nullptr, 60, 0, kCodecOpus, std::vector<uint8_t>(data, data + std::min<size_t>(size, 4)),
                       (mode & 1) ? key : nullptr, false, std::nullopt, nullptr, 0, std::nullopt);
    if (mode & 2) context->setFirstTunnelPacket(mode >> 2);
    size_t at = 1;
    while (at + 2 <= size) {
        const size_t length = size_t(data[at]) | (size_t(data[at + 1]) << 8);
        at += 2;
        if (length > size - at) break;
        const uint8_t* datagram = data + at;
        at += length;
        if (length < AudioPacketHeader::kSize) continue;
        const auto header = AudioPacketHeader::decode(datagram);
        if (!header.isAcceptable()) continue;
        const size_t payload = std::min<size_t>(length - AudioPacketHeader::kSize, size_t(header.contentLength));
        context->onData(header.packetId, std::vector<uint8_t>(datagram + AudioPacketHeader::kSize,
                                                              datagram + AudioPacketHeader::kSize + payload));
    }
    context->setDisconnected(true, int32_t(size));
    context->setComplete();
    (void)context->getDataLost();
    (void)context->getPacketLossRate();
    context->close();
    return 0;
}
