// Received requests on their way to the hub: the reply address, the blocked list of
// recently handed-on id pairs, and the drain of status updates on a background queue.
#include "transport/Server.h"

#include "foundation/Text.h"
#include "transport/AddressRank.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"

namespace tovik {

namespace {

// Folding makes pairs that differ only in case share one key; the newline keeps "ab" + "c" apart
// from "a" + "bc".
std::string blockKey(const std::string& connectionId, const std::string& confirmationId) {
    return text::foldCase(connectionId) + '\n' + text::foldCase(confirmationId);
}

}  // namespace

std::shared_ptr<NetworkAddress> Server::getReplyAddress(ServerInput& input) {
    const auto& parser = input.parser();
    if (!parser) return nullptr;
    const std::string name = parser->username();
    if (name.empty()) return nullptr;
    bool isChannel = false;
    // Only a JSON boolean true marks a channel; a missing flag or one of another type leaves the
    // name a user's.
    if (auto json = parser->getJson(); json && json->is_object()) {
        auto flag = json->find(TovikProtocol::channel());
        isChannel = flag != json->end() && flag->is_boolean() && flag->get<bool>();
    }
    auto sink = events();
    auto best = [&]() -> std::shared_ptr<NetworkAddress> {
        return sink ? sink->getBestConfirmAddress(name, isChannel) : nullptr;
    };
    std::shared_ptr<NetworkAddress> address;
    const std::string replyTo = parser->replyTo();
    if (replyTo.empty()) {
        address = best();
    } else {
        auto given = std::make_shared<NetworkAddress>(replyTo);
        // An unusable or TCP reply-to counts as if none was given, so the hub's choice for the
        // name replaces it.
        if (!given->isValidClientAddress() || given->tcp()) {
            address = best();
        } else {
            address = given;
            // Rank 14 is still turned into Relay here; rank 15, unless it is Relay already, keeps
            // the given address except when the hub's best one is ranked Relay.
            if (given->rank() <= kRelayRankCeiling) {
                given->setRank(AddressRank::Relay);
            } else if (given->rank() != AddressRank::Relay) {
                if (auto hubs = best(); hubs && hubs->rank() == AddressRank::Relay) address = hubs;
            }
        }
    }
    if (address) {
        // The hub's address may be shared: the TCP flag is the packet's own.
        address = std::make_shared<NetworkAddress>(*address);
        address->setTcp(input.isFromPipe());
    }
    return address;
}

bool Server::isHandedOnAlready(const std::string& connectionId, const std::string& confirmationId) {
    std::lock_guard lock(blockedSync_);
    // Lookup and insert happen under one lock, so of two threads bringing the same pair only one
    // sees it as new. An existing entry keeps its birth time, so repeats don't prolong it.
    auto [entry, added] = blocked_.try_emplace(blockKey(connectionId, confirmationId), connectionId, confirmationId);
    return !added && entry->second.isThis(connectionId, confirmationId);
}

void Server::checkForBlockedPackets() {
    std::lock_guard lock(blockedSync_);
    if (epTime_ - epTimeLastBlockCheck_ <= kBlockCheckInterval) return;
    // An entry born at 100 survives a sweep at 130, since its age must exceed 30, and goes at the
    // next sweep, which runs only after 135.
    std::erase_if(blocked_, [this](const auto& entry) { return entry.second.isOld(epTime_); });
    epTimeLastBlockCheck_ = epTime_;
}

// The flag is tested and set under the queue's lock, so one drain at most runs per set of queues
// and status updates are handled in order. The block holds the queues, keeping them alive if the
// engine drops them meanwhile.
void Server::startStatusUpdateDrain() {
    auto q = queues();
    if (!q) return;
    {
        std::lock_guard lock(q->statusUpdate);
        // Nothing to drain: no hand-off (the next status update queues a pass).
        if (q->statusUpdateDrainActive || q->statusUpdate.size() == 0) return;
        q->statusUpdateDrainActive = true;
    }
    kit::DispatchQueue::global(kit::DispatchQueue::Priority::Background)->async([this, q] { processStatusUpdateQueue(q); });
}

void Server::processStatusUpdateQueue(const std::shared_ptr<Queues>& q) {
    while (!isCancelled() && !stopping_) {
        std::shared_ptr<ServerInput> input;
        {
            // Held only while one input is taken, so receivers can append while a packet is being
            // handled.
            std::lock_guard lock(q->statusUpdate);
            input = q->statusUpdate.getAtIndex(0);
            if (input) q->statusUpdate.removeAtIndex(0);
        }
        if (!input) break;
        processStatusUpdatePacket(input);
    }
    std::lock_guard lock(q->statusUpdate);
    q->statusUpdateDrainActive = false;
}

void Server::processStatusUpdatePacket(const std::shared_ptr<ServerInput>& input) {
    const std::shared_ptr<ProtocolParser>& parser = input->parser();
    if (!parser) return;
    do {
        // In this do-while, continue goes on to nextPacket(), so an incomplete, failed or non-JSON
        // packet is skipped without ending the loop early.
        if (!parser->isDone() || parser->isFailed()) continue;
        TLOG_VERBOSE("[SVR]->PP processPacket {}", static_cast<int>(parser->contentType()));
        if (parser->contentType() != ContentTypeJson) continue;
        // Must come first: both the confirmation below and processIncoming read the contact
        // address.
        input->setContactAddress(getReplyAddress(*input));
        if (!input->isFromPipe()) {
            // The drain moves this parser on before the engine thread confirms: the
            // confirmation gets a packet of its own.
            auto confirmation = std::make_shared<ServerInput>(input->buffer());
            confirmation->setContactAddress(input->contactAddress());
            performOnEngine([this, confirmation] { confirmDelivery(*confirmation); });
        }
        processDelivery(*parser, true);
        // Drops pairs already handed on, but only after the confirmation was queued, so a resent
        // datagram is confirmed again yet reaches the hub once.
        processIncoming(*input);
    } while (parser->nextPacket());
}

}  // namespace tovik
