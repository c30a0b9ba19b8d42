/*
 * Builds the line that lists a packet's targets: add() collects checked entries without duplicates
 * and header() joins them, while two static tests decide which targets and packets qualify.
 */
#include "transport/PipeRoutingHeader.h"

#include "kit/log/Log.h"
#include "wire/TovikProtocol.h"
#include "transport/AddressRank.h"

#include <algorithm>

namespace tovik {

bool PipeRoutingHeader::qualifies(const NetworkAddress& target, bool hasUdpSocket) {
    return target.rank() > AddressRank::Local && (target.tcp() || !hasUdpSocket);
}

bool PipeRoutingHeader::add(const NetworkAddress& target) {
    std::string entry = target.toString(true);
    if (!TovikProtocol::isSafeHeaderValue(entry)) {
        TLOG_ERROR("[SVR] Routing entry refused: its host holds a control character");
        return false;
    }
    // A repeated target also answers true, so false means refused.
    if (std::find(entries_.begin(), entries_.end(), entry) == entries_.end()) entries_.push_back(std::move(entry));
    return true;
}

bool PipeRoutingHeader::fits(const std::vector<uint8_t>& packet) {
    // The size test comes first because it keeps the three index reads inside the packet.
    return packet.size() > 2 && packet[0] == 'Q' && packet[1] == 'M' && packet[2] == '\n';
}

std::vector<uint8_t> PipeRoutingHeader::header() const {
    std::string line = "QM\nto:";
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (i > 0) line += ',';
        line += entries_[i];
    }
    line += '\n';
    return std::vector<uint8_t>(line.begin(), line.end());
}

}  // namespace tovik
