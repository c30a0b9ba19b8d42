// Feeds arbitrary bytes to what reads a picture message's outside input, picked by
// the first byte: the JSON of an incoming picture notice as the record takes it
// (with the safe-name test of its id), or a whole reply packet as the thumbnail or
// picture upload, the download or the removal reads it.
#include "FuzzSupport.h"

#include "foundation/JsonHelper.h"
#include "media/ImageMessage.h"
#include "media/NetworkPictureDownload.h"
#include "media/NetworkPictureRemove.h"
#include "media/NetworkPictureSend.h"
#include "media/PictureNotice.h"
#include "requests/Context.h"
#include "wire/ProtocolParser.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

using namespace tovik;

void readNotice(const std::vector<uint8_t>& body) {
    const auto json = JsonHelper::JSONValue(body);
    if (!json) return;
    const PictureNotice notice = PictureNotice::fromJson(*json);
    ImageMessage im(ImageMessage::isSafeId(notice.id) ? notice.id : std::string("fuzz"));
    notice.applyTo(im);
}

void readReply(uint8_t kind, const std::vector<uint8_t>& packet) {
    auto parser = std::make_shared<ProtocolParser>();
    parser->write(packet, 0, static_cast<int64_t>(packet.size()));
    if (!parser->isDone() || parser->isFailed()) return;
    auto context = std::make_shared<Context>(nullptr);
    context->setParser(parser);
    auto im = std::make_shared<ImageMessage>("fuzz");
    im->setServerAddresses({"127.0.0.1:1"});
    switch (kind % 4) {
        case 0: NetworkPictureSend(nullptr, im, true).onReadComplete(context); break;
        case 1: NetworkPictureSend(nullptr, im, false).onReadComplete(context); break;
        case 2: NetworkPictureDownload(nullptr, im, kind & 4).onReadComplete(context); break;
        default: NetworkPictureRemove(nullptr, im).onReadComplete(context); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tovik::fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const auto rest = tovik::fuzz::bytesOf(data + 1, size - 1);
    if (data[0] & 0x80) readReply(data[0], rest);
    else readNotice(rest);
    return 0;
}
