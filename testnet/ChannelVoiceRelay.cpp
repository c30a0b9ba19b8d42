// A channel's location passing voice on between the channel's members: the
// "message" from one member goes on to the others as the channel's own, with the
// message key wrapped anew for each and a vote id of its own, and its voice packets
// and "end_message" follow it.
#include "testnet/ChannelLocation.h"

#include "foundation/CryptoImpl.h"
#include "foundation/RsaKeys.h"
#include "foundation/RsaKeysImpl.h"
#include "foundation/Text.h"
#include "wire/AudioPacketHeader.h"
#include "wire/TovikProtocol.h"

#include <algorithm>
#include <cstdlib>

namespace tovik::testnet {

namespace {

using P = TovikProtocol;

// The message id of a "message" or "end_message" (a text of digits or a number);
// nullopt for another value.
std::optional<int32_t> messageIdOf(const nlohmann::json& body) {
    const auto id = body.find(P::messageId());
    if (id == body.end()) return std::nullopt;
    if (id->is_number_integer()) return static_cast<int32_t>(id->get<int64_t>());
    if (!id->is_string() || id->get_ref<const std::string&>().empty()) return std::nullopt;
    char* end = nullptr;
    const long long value = std::strtoll(id->get_ref<const std::string&>().c_str(), &end, 10);
    if (*end != '\0') return std::nullopt;
    return static_cast<int32_t>(value);
}

}  // namespace

void ChannelLocation::relayVoiceAmong(Members members) {
    {
        std::lock_guard lock(scriptMutex_);
        members_ = std::move(members);
    }
    listenForVoice([this](const std::vector<uint8_t>& datagram) { takeVoice(datagram); });
}

void ChannelLocation::takeVoice(const std::vector<uint8_t>& datagram) {
    if (datagram.size() < AudioPacketHeader::kSize) return;
    const auto header = AudioPacketHeader::decode(datagram.data());
    if (!header.isAcceptable()) return;
    std::vector<Member> listeners;
    {
        std::lock_guard lock(scriptMutex_);
        const auto found = listeners_.find(header.messageId);
        if (found == listeners_.end()) return;
        listeners = found->second;
    }
    for (const auto& listener : listeners) sendDatagram(listener.host, listener.port, datagram);
}

std::optional<std::vector<uint8_t>> ChannelLocation::relayVoiceRequest(const ReceivedRequest& request,
                                                                       const std::string& command,
                                                                       const nlohmann::json& body) {
    if (command == P::messageBegin()) return passOnBegin(request, body);
    if (command == P::messageEnd()) return passOnEnd(request, body);
    if (isNoticeWord(command)) return passOnNotice(request, command, body);
    // A member's answer to what the channel passed on to him.
    if (command.empty() && body.is_object()) return *P::getConfirm(request.connectionId, request.confirmationId);
    return std::nullopt;
}

std::vector<uint8_t> ChannelLocation::passOnBegin(const ReceivedRequest& request, const nlohmann::json& body) {
    Members lookup;
    {
        std::lock_guard lock(scriptMutex_);
        lookup = members_;
    }
    const auto members = lookup();
    const auto isSpeaker = [&](const Member& member) {
        return text::equalsIgnoreCase(member.username, request.sender);
    };
    const auto speaker = std::find_if(members.begin(), members.end(), isSpeaker);
    const auto messageId = messageIdOf(body);
    if (speaker == members.end()) return reply(request, P::getErrorMessage(P::errorAuthorise()));
    if (!messageId) return reply(request, P::getErrorMessage(P::errorInvalid()));
    // The sender wrapped the message key for the channel's key.
    std::optional<std::vector<uint8_t>> messageKey;
    if (const auto wrapped = body.find(P::messageKey()); wrapped != body.end()) {
        if (wrapped->is_string()) {
            const auto bytes = CryptoImpl::instance()->decodeBase64(wrapped->get<std::string>());
            messageKey = keys().getKeyPrivate()->decrypt(bytes);
        }
        if (!messageKey || messageKey->empty()) return reply(request, P::getErrorMessage(P::errorInvalid()));
    }
    nlohmann::json passed = body;
    passed.erase(P::to());
    passed.erase(P::messageKey());
    // In the form the clients send it: a text.
    passed[P::messageId()] = std::to_string(*messageId);
    passed[P::messageChannel()] = true;
    passed[P::messageAuthor()] = speaker->username;
    passed["role"] = speaker->roles;
    // The vote id the channel gives the message, so that its members rate it and the
    // speaker learns it with the channel's answer.
    const std::string vid = "vm-" + username() + "-" + std::to_string(*messageId);
    passed[P::vid()] = vid;
    std::vector<Member> listeners;
    for (const auto& member : members) {
        if (isSpeaker(member)) continue;
        nlohmann::json toMember = passed;
        if (messageKey) {
            const auto rewrapped = member.key ? member.key->encrypt(*messageKey) : std::nullopt;
            if (!rewrapped) continue;
            toMember[P::messageKey()] = CryptoImpl::instance()->encodeBase64(*rewrapped);
        }
        sendCommand(member.host, member.port, toMember, "ch-" + std::to_string(*messageId) + "-" + member.username);
        listeners.push_back(member);
    }
    {
        std::lock_guard lock(scriptMutex_);
        listeners_[*messageId] = std::move(listeners);
    }
    return reply(request, nlohmann::json{{P::commandStatus(), P::commandSuccess()}, {P::vid(), vid}}.dump());
}

std::vector<uint8_t> ChannelLocation::passOnEnd(const ReceivedRequest& request, const nlohmann::json& body) {
    const auto messageId = messageIdOf(body);
    if (!messageId) return reply(request, P::getErrorMessage(P::errorInvalid()));
    std::vector<Member> listeners;
    {
        std::lock_guard lock(scriptMutex_);
        if (const auto found = listeners_.find(*messageId); found != listeners_.end()) {
            listeners = std::move(found->second);
            listeners_.erase(found);
        }
    }
    nlohmann::json passed = body;
    passed.erase(P::to());
    passed[P::messageId()] = std::to_string(*messageId);
    passed[P::channel()] = username();
    for (const auto& listener : listeners) {
        const std::string connectionId = "che-" + std::to_string(*messageId) + "-" + listener.username;
        sendCommand(listener.host, listener.port, passed, connectionId);
    }
    return reply(request, P::getSuccessMessage());
}

}  // namespace tovik::testnet
