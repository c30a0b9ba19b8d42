#include "testnet/OfflineMessages.h"
#include "testnet/UserNames.h"

#include "foundation/JsonHelper.h"
#include "wire/TovikProtocol.h"
#include "testnet/ClientRelays.h"
#include "testnet/SubscribeAnswerer.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace tovik::testnet {

namespace {

using nlohmann::json;
using P = TovikProtocol;

bool isStorable(const json& body) {
    const std::string command = JsonHelper::stringForKey(body, P::command()).value_or("");
    return command == P::alert() || command == P::sendLocation();
}

// A voice message's begin or end: its audio goes on past the store as datagrams,
// so the store would hand over a message without its voice.
bool isVoice(const json& body) {
    const std::string command = JsonHelper::stringForKey(body, P::command()).value_or("");
    return command == P::messageBegin() || command == P::messageEnd();
}

}  // namespace

OfflineMessages::OfflineMessages(Supernode& supernode, const ClientRelays& relays, const SubscribeAnswerer& signer)
    : supernode_(supernode), relays_(relays), signer_(signer) {
    answererNumber_ = supernode_.addRequestAnswerer([this](const ReceivedRequest& request) { return answer(request); });
}

OfflineMessages::~OfflineMessages() {
    supernode_.removeRequestAnswerer(answererNumber_);
    std::vector<kit::Clock::TimerId> waits;
    {
        std::lock_guard lock(mutex_);
        waits.swap(answerWaits_);
    }
    // Outside the lock: a wait firing now takes it.
    for (const auto wait : waits) kit::Clock::cancel(wait);
}

std::string OfflineMessages::recipientOf(const ReceivedRequest& request, const json& body) const {
    std::string user;
    if (!request.to.empty()) {
        std::stringstream targets(request.to);
        for (std::string target; std::getline(targets, target, ',') && user.empty();) user = relays_.ownerOf(target);
    } else if (isStorable(body)) {
        user = lowerCase(JsonHelper::stringForKey(body, P::to()).value_or(""));
    }
    return user.empty() || supernode_.hasPipeOf(user) ? std::string() : user;
}

std::optional<std::vector<std::vector<uint8_t>>> OfflineMessages::answer(const ReceivedRequest& request) {
    if (request.picture || request.connectionId.empty()) return std::nullopt;
    const json body = json::parse(request.body, nullptr, false);
    if (request.to.empty() && body.is_object() && !body.contains(P::command())) {
        noteAnswer(request, body);
        return std::nullopt;
    }
    if (request.to.empty() && JsonHelper::stringForKey(body, P::command()).value_or("") == P::offlineGet()) {
        if (!request.sender.empty()) deliver(lowerCase(request.sender));
        return std::nullopt;
    }
    if (request.to.empty() && !request.sender.empty()) noteSession(request, body);
    const std::string recipient = recipientOf(request, body);
    if (recipient.empty()) return std::nullopt;
    std::lock_guard lock(mutex_);
    Record record;
    record.from = lowerCase(request.sender);
    record.to = recipient;
    if (body.is_object()) record.command = JsonHelper::stringForKey(body, P::command()).value_or("");
    if (isStorable(body)) record.uid = JsonHelper::stringForKey(body, P::uid()).value_or("");
    records_.push_back(std::move(record));
    std::string refusal;
    if (const auto scripted = refusals_.find(recipient); scripted != refusals_.end()) refusal = scripted->second;
    else if (!isStorable(body) && signedOut_.count(recipient) > 0) refusal = P::errorInvalid();
    else if (isVoice(body)) refusal = P::errorUnknown();
    if (!refusal.empty()) {
        ++counts_.refused;
        records_.back().refused = refusal;
        return std::vector<std::vector<uint8_t>>{Supernode::replyTo(request, P::getErrorMessage(refusal))};
    }
    Kept kept{request.sender, isStorable(body) ? body : json(),
              Supernode::unrouted(request.packet).value_or(request.packet), records_.size() - 1};
    kept_[recipient].push_back(std::move(kept));
    ++counts_.kept;
    return std::vector<std::vector<uint8_t>>{Supernode::replyTo(request, P::getSuccessMessage())};
}

void OfflineMessages::deliver(const std::string& username) {
    std::vector<Kept> waiting;
    {
        std::lock_guard lock(mutex_);
        const auto found = kept_.find(username);
        if (found == kept_.end()) return;
        waiting = std::move(found->second);
        kept_.erase(found);
    }
    for (auto& kept : waiting) {
        std::vector<uint8_t> packet = std::move(kept.packet);
        std::string connectionId;
        if (!kept.body.is_null()) {
            kept.body[P::onBehalf()] = kept.sender;
            {
                std::lock_guard lock(mutex_);
                connectionId = "offline-" + std::to_string(++pushes_);
            }
            packet = ownCopy(username, kept.body, connectionId);
        }
        if (!supernode_.sendToPipeOf(username, std::move(packet))) continue;
        std::lock_guard lock(mutex_);
        ++counts_.delivered;
        records_[kept.record].delivered = true;
        records_[kept.record].deliveredAs = connectionId;
        if (connectionId.empty()) continue;
        answerWaits_.push_back(
            kit::Clock::scheduleAfter(kAnswerSeconds, [this, record = kept.record] { askResend(record); }));
    }
}

std::vector<uint8_t> OfflineMessages::ownCopy(const std::string& username, const json& body,
                                              const std::string& connectionId) const {
    {
        std::lock_guard lock(mutex_);
        if (altered_.count(username) == 0) return signer_.signedPacket(body, connectionId, "");
    }
    json changed = body;
    changed[P::timestamp()] = JsonHelper::integerForKey(body, P::timestamp(), 0) + 3600;
    return signer_.alteredPacket(body, changed, connectionId);
}

void OfflineMessages::askResend(size_t index) {
    std::string sender;
    json receipt;
    {
        std::lock_guard lock(mutex_);
        Record& record = records_[index];
        if (record.acknowledged || record.resendAsked || record.uid.empty()) return;
        record.resendAsked = true;
        sender = record.from;
        receipt = {{P::command(), P::receipt()},
                   {P::identifier(), record.uid},
                   {P::status(), P::errorStatusResend()},
                   {P::onBehalf(), record.to}};
    }
    supernode_.sendToPipeOf(sender, signer_.signedPacket(receipt, "offline-resend-" + std::to_string(index), ""));
}

void OfflineMessages::noteSession(const ReceivedRequest& request, const json& body) {
    const std::string command = JsonHelper::stringForKey(body, P::command()).value_or("");
    if (command != P::unsubscribe() && command != P::statusUpdate()) return;
    std::lock_guard lock(mutex_);
    if (command == P::unsubscribe()) signedOut_.insert(lowerCase(request.sender));
    else signedOut_.erase(lowerCase(request.sender));
}

void OfflineMessages::setAltered(const std::string& username, bool altered) {
    std::lock_guard lock(mutex_);
    if (altered) altered_.insert(lowerCase(username));
    else altered_.erase(lowerCase(username));
}

void OfflineMessages::setRefusal(const std::string& username, std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    if (error) refusals_[lowerCase(username)] = *error;
    else refusals_.erase(lowerCase(username));
}

size_t OfflineMessages::keptFor(const std::string& username) const {
    std::lock_guard lock(mutex_);
    const auto found = kept_.find(lowerCase(username));
    return found == kept_.end() ? 0 : found->second.size();
}

void OfflineMessages::noteAnswer(const ReceivedRequest& request, const json& body) {
    if (request.connectionId.empty()) return;
    const bool success = JsonHelper::stringForKey(body, P::commandStatus()).value_or("") == P::commandSuccess();
    std::vector<size_t> refused;
    {
        std::lock_guard lock(mutex_);
        for (size_t index = 0; index < records_.size(); ++index) {
            auto& record = records_[index];
            if (record.deliveredAs != request.connectionId || record.to != lowerCase(request.sender)) continue;
            record.acknowledged = success;
            if (!success) refused.push_back(index);
        }
    }
    for (const size_t index : refused) askResend(index);
}

json OfflineMessages::messages() const {
    std::lock_guard lock(mutex_);
    json all = json::array();
    for (const auto& record : records_) {
        json line = {{"from", record.from},          {"to", record.to},
                     {"command", record.command},    {"kept", record.refused.empty()},
                     {"delivered", record.delivered}, {"acknowledged", record.acknowledged},
                     {"resend_asked", record.resendAsked}};
        if (!record.refused.empty()) line["refused"] = record.refused;
        all.push_back(std::move(line));
    }
    return all;
}

OfflineMessages::Counts OfflineMessages::counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

}  // namespace tovik::testnet
