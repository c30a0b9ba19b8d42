/*
 * Answers voice-message and tunnel requests from scripted settings and records what came in.
 * answerRequest picks a handler by the body's command; the handler stores the body, keeps a
 * message key if one came, and builds the reply. Keys are filed under a message id or the tunnel
 * id, and voice looks them up when it is called and deciphers then. Settings, records and keys are
 * shared by the answering thread and the callers under mutex_, which is not recursive: a method
 * that holds it must not call one that takes it.
 */
#include "testnet/VoicePeer.h"

#include "foundation/AesKeyImpl.h"
#include "foundation/CryptoImpl.h"
#include "foundation/DecipherImpl.h"
#include "foundation/RsaKeysImpl.h"
#include "wire/TovikProtocol.h"

#include <charconv>
#include <system_error>

namespace tovik::testnet {

namespace {
using P = TovikProtocol;

const char* errorText(VoicePeer::MessageAnswer answer) {
    switch (answer) {
        case VoicePeer::MessageAnswer::InboxFull: return "inbox full";
        case VoicePeer::MessageAnswer::Busy: return "busy";
        case VoicePeer::MessageAnswer::UnsupportedCodec: return "unsupported codec";
        case VoicePeer::MessageAnswer::Invalid: return "invalid";
        case VoicePeer::MessageAnswer::Authorise: return "authorise";
        case VoicePeer::MessageAnswer::UnableToVerify: return "unable to verify";
        // Has no error text; answerMessage asks for a text after it has ruled Success out.
        case VoicePeer::MessageAnswer::Success: break;
    }
    return "";
}

}  // namespace

// The whole text must be a number that fits 32 bits: "42" gives 42, while "42x", an empty text and
// "3000000000" give -1.
int32_t VoicePeer::messageIdOf(const nlohmann::json& body) {
    const auto found = body.find(P::messageId());
    if (found == body.end()) return -1;
    if (found->is_number_integer()) return found->get<int32_t>();
    if (!found->is_string()) return -1;
    const auto& text = found->get_ref<const std::string&>();
    int32_t id = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    return error == std::errc() && end == text.data() + text.size() ? id : -1;
}

VoicePeer::VoicePeer(std::string username, std::shared_ptr<RsaKeyPairImpl> keys)
    : ContactPeer(std::move(username), std::move(keys)), forger_(std::make_shared<RsaKeyPairImpl>(1024)) {}

// Stops here rather than leaving it to the base class, because answerRequest uses members of this
// class that are gone by the time the base destructor runs.
VoicePeer::~VoicePeer() { stop(); }

void VoicePeer::setMessageAnswer(MessageAnswer answer, Signature signature) {
    std::lock_guard lock(mutex_);
    messageAnswer_ = answer;
    signature_ = signature;
}

void VoicePeer::setVid(std::string vid) {
    std::lock_guard lock(mutex_);
    vid_ = std::move(vid);
}

void VoicePeer::setEndAnswer(EndAnswer answer) {
    std::lock_guard lock(mutex_);
    endAnswer_ = answer;
}

// accepted_ is not reset, so messages accepted before this call count too: with 3 accepted
// already, a limit of 3 refuses the next one.
void VoicePeer::setOfflineLimit(int messages) {
    std::lock_guard lock(mutex_);
    offlineLimit_ = messages;
}

// Replaces what is left of an earlier count instead of adding to it; ids already held stay held.
void VoicePeer::holdNextIds(int messages) {
    std::lock_guard lock(mutex_);
    idsToHold_ = messages;
}

// The pointer is not owned, and voice uses it after releasing the lock, so the supernode must
// outlive such calls.
void VoicePeer::setPipe(const Supernode* supernode) {
    std::lock_guard lock(mutex_);
    pipe_ = supernode;
}

void VoicePeer::setTunnelId(int32_t tunnelId) {
    std::lock_guard lock(mutex_);
    tunnelId_ = tunnelId;
}

int32_t VoicePeer::tunnelId() const {
    std::lock_guard lock(mutex_);
    return tunnelId_;
}

std::vector<nlohmann::json> VoicePeer::tunnelCommands() const {
    std::lock_guard lock(mutex_);
    return tunnelCommands_;
}

std::vector<nlohmann::json> VoicePeer::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

std::vector<nlohmann::json> VoicePeer::ends() const {
    std::lock_guard lock(mutex_);
    return ends_;
}

std::vector<uint8_t> VoicePeer::messageKey(int32_t messageId) const {
    std::lock_guard lock(mutex_);
    const auto found = keys_.find(messageId);
    return found == keys_.end() ? std::vector<uint8_t>() : found->second;
}

// Gathers the endpoint's packets first and the pipe's after them, then deciphers all with the one
// key filed for the id.
std::vector<VoicePeer::Packet> VoicePeer::voice(int32_t messageId) const {
    auto packets = endpoint().voicePackets(messageId);
    const Supernode* pipe;
    {
        // Locked just for the copy of the pointer, since messageKey below takes the same mutex.
        std::lock_guard lock(mutex_);
        pipe = pipe_;
    }
    if (pipe) {
        for (auto& packet : pipe->voicePackets(messageId)) {
            if (packet.viaPipe) packets.push_back(std::move(packet));
        }
    }
    const auto key = messageKey(messageId);
    DecipherImpl decipher;
    if (!key.empty()) decipher.setKey(std::make_shared<AesKeyImpl>(key));
    std::vector<Packet> plain;
    for (const auto& packet : packets) {
        // Without a key the payload is passed on as it came. A packet that fails to decipher stays
        // in the list with its id and empty bytes, so the size of the result still tells how many
        // packets arrived.
        const auto opened = key.empty() ? std::optional<std::vector<uint8_t>>(packet.payload)
                                        : decipher.decode(packet.payload, 0, int64_t(packet.payload.size()));
        plain.push_back({packet.packetId, opened.value_or(std::vector<uint8_t>())});
    }
    return plain;
}

std::vector<uint8_t> VoicePeer::signedReply(const ReceivedRequest& request, const std::string& body,
                                            Signature signature) const {
    switch (signature) {
        case Signature::Own: return reply(request, body, 0, &keys(), username());
        case Signature::Forged: return reply(request, body, 0, forger_.get(), username());
        case Signature::None: break;
    }
    return reply(request, body);
}

// Takes the mutex itself, so callers must not hold it. Without a key in the body, or when
// unwrapping fails, keys_ stays as it was; a later key for the same id replaces the earlier one.
void VoicePeer::keepMessageKey(int32_t id, const nlohmann::json& body) {
    if (!body.contains(P::messageKey())) return;
    const auto wrapped = CryptoImpl::instance()->decodeBase64(body[P::messageKey()].get<std::string>());
    if (const auto key = keys().getKeyPrivate()->decrypt(wrapped)) {
        std::lock_guard lock(mutex_);
        keys_[id] = *key;
    }
}

std::vector<uint8_t> VoicePeer::answerMessage(const ReceivedRequest& request, const nlohmann::json& body) {
    const int32_t id = messageIdOf(body);
    // Must come before the lock below, which would otherwise be taken twice by one thread.
    keepMessageKey(id, body);
    std::lock_guard lock(mutex_);
    messages_.push_back(body);
    // A repeat of a held id does not use up the count. After holdNextIds(2), ids 7, 7, 9, 11 go: 7
    // is held, 7 again leaves one to hold, 9 is held, 11 gets the scripted answer.
    if (idsToHold_ > 0 && heldIds_.insert(id).second) --idsToHold_;
    MessageAnswer answer = heldIds_.count(id) ? MessageAnswer::Busy : messageAnswer_;
    // The limit applies to messages that would succeed, and refused ones do not count towards it.
    // With a limit of 2 the third finds accepted_ at 2 and is refused; a limit of 0 refuses the
    // first.
    if (answer == MessageAnswer::Success && offlineLimit_ >= 0 && accepted_ >= offlineLimit_)
        answer = MessageAnswer::InboxFull;
    if (answer != MessageAnswer::Success)
        return signedReply(request, P::getErrorMessage(errorText(answer)), signature_);
    ++accepted_;
    nlohmann::json success{{P::commandStatus(), P::commandSuccess()}};
    if (!vid_.empty()) success[P::vid()] = vid_;
    return signedReply(request, success.dump(), signature_);
}

std::vector<uint8_t> VoicePeer::answerTunnelCommand(const ReceivedRequest& request, const nlohmann::json& body) {
    int32_t tunnelId;
    {
        std::lock_guard lock(mutex_);
        tunnelCommands_.push_back(body);
        tunnelId = tunnelId_;
    }
    if (body.value(P::command(), std::string()) != P::messageSetup())
        return signedReply(request, P::getSuccessMessage(), Signature::Own);
    // Filed under the id given out in the answer, not one from the body, so voice(tunnelId) finds
    // it. Changing the tunnel id later does not move the key.
    keepMessageKey(tunnelId, body);
    const nlohmann::json success{{P::commandStatus(), P::commandSuccess()}, {P::messageId(), tunnelId}};
    return signedReply(request, success.dump(), Signature::Own);
}

std::vector<uint8_t> VoicePeer::answerEnd(const ReceivedRequest& request, const nlohmann::json& body) {
    const int32_t id = messageIdOf(body);
    const int64_t size = body.value(P::size(), int64_t(0));
    EndAnswer answer;
    {
        // The lock ends before voice is called, which takes it again.
        std::lock_guard lock(mutex_);
        ends_.push_back(body);
        answer = endAnswer_;
    }
    // With a size of 50, 49 packets give the lost-packets error and 50 or more give success. A
    // body without a size counts as 0, which no number of packets falls below.
    if (answer == EndAnswer::FromCount && int64_t(voice(id).size()) < size)
        return reply(request, P::getErrorMessage(P::errorLostPackets()), 0, &keys(), username());
    return reply(request, P::getSuccessMessage(), 0, &keys(), username());
}

std::vector<std::vector<uint8_t>> VoicePeer::answerRequest(const ReceivedRequest& request,
                                                           const std::optional<nlohmann::json>& body) {
    // A missing body or one that is not an object yields an empty command, because value throws on
    // other JSON types; the request then goes to ContactPeer.
    const std::string command = body && body->is_object() ? body->value(P::command(), std::string()) : "";
    if (command == P::messageBegin()) return {answerMessage(request, *body)};
    if (command == P::messageEnd()) return {answerEnd(request, *body)};
    if (command == P::messageSetup() || command == P::messageKeepAlive() || command == P::messagePause() ||
        command == P::messageCancel() || command == P::messageCancelAll())
        return {answerTunnelCommand(request, *body)};
    return ContactPeer::answerRequest(request, body);
}

}  // namespace tovik::testnet
