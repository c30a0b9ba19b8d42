#include "audio/CodecFactory.h"

#include "protocol/TovikProtocol.h"

namespace tovik {

std::optional<std::string> CodecFactory::getCodecName(int64_t codecId) const {
    switch (codecId) {
        case kSpeex: return TovikProtocol::codecSpeex();
        case kAmr: return TovikProtocol::codecAmr();
        case kOpus: return TovikProtocol::codecOpus();
        default: return std::nullopt;
    }
}

}  // namespace tovik
