/*
 * Stores messages for users who have no pipe to the supernode and hands them over when they ask.
 * Requests enter through answer(), which refuses or keeps them; a user's offline request makes
 * deliver() empty his store, and his answers come back through answer() to mark the records. Voice
 * comes in pieces: its audio through takeAtRelay(), its end through joinVoiceEnd(), both finding
 * their begin by user and message id. One mutex guards the shared maps and records, and it is
 * released before anything is sent or a resend is asked for. Kept messages and timers refer to
 * records by index, so records may be added but not removed or reordered.
 */
#include "testnet/OfflineMessages.h"
#include "testnet/UserNames.h"

#include "foundation/JsonHelper.h"
#include "kit/log/Log.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "testnet/ClientRelays.h"
#include "testnet/SubscribeAnswerer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <sstream>

namespace tovik::testnet {

namespace {

using nlohmann::json;
using P = TovikProtocol;

// These commands are kept by the name in their own body, so recipientOf() can file them without a
// routed target; they are also still accepted for a user who has signed out.
bool isStorable(const json& body) {
    const std::string command = JsonHelper::stringForKey(body, P::command()).value_or("");
    return command == P::alert() || command == P::sendLocation();
}

bool isCommand(const json& body, const std::string& command) {
    return JsonHelper::stringForKey(body, P::command()).value_or("") == command;
}

// A voice begin's or end's "message_id": a number, or decimal digits.
std::optional<int64_t> messageIdOf(const json& body) {
    const auto found = body.find(P::messageId());
    if (found == body.end()) return std::nullopt;
    if (found->is_number_integer()) return found->get<int64_t>();
    if (!found->is_string()) return std::nullopt;
    const std::string digits = found->get<std::string>();
    const auto isDigit = [](unsigned char c) { return std::isdigit(c) != 0; };
    // Eighteen digits always fit an int64_t, whose largest value has nineteen, so stoll() cannot
    // throw. "0042" gives 42; an empty text, "-5" and "12a" give nullopt.
    if (digits.empty() || digits.size() > 18 || !std::all_of(digits.begin(), digits.end(), isDigit))
        return std::nullopt;
    return std::stoll(digits);
}

// A key's text without its line breaks and spaces, which serializations may differ by.
std::string keyText(std::string text) {
    // Used for comparing only: "AB\nCD" and "AB CD" both become "ABCD" and count as the same key.
    // The unsigned char matters, as isspace() is undefined for negative values.
    text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; }),
               text.end());
    return text;
}

int64_t secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The packet with the first byte of its body changed, as a copy damaged on its
// way would come: its sender's signature no longer covers it, and it no longer
// deciphers to what she sent.
std::vector<uint8_t> withBodyDamaged(std::vector<uint8_t> packet) {
    static const std::string kHeaderEnd = "\n\n";
    // The headers end at the first blank line. A packet without one, or with nothing after it,
    // comes back unchanged, since there is no body byte to alter.
    const auto end = std::search(packet.begin(), packet.end(), kHeaderEnd.begin(), kHeaderEnd.end());
    const auto body = end == packet.end() ? packet.end() : end + static_cast<std::ptrdiff_t>(kHeaderEnd.size());
    // XOR with a value other than zero changes any byte, whatever it held.
    if (body != packet.end()) *body ^= 0x5a;
    return packet;
}

}  // namespace

// From here on the supernode calls answer() on this object, and the number it gives is what takes
// the registration back in the destructor. The supernode, relays and signer are held for as long
// as this object lives.
OfflineMessages::OfflineMessages(Supernode& supernode, const ClientRelays& relays, const SubscribeAnswerer& signer,
                                 KeyLookup keyOf)
    : supernode_(supernode), relays_(relays), signer_(signer), keyOf_(std::move(keyOf)) {
    answererNumber_ = supernode_.addRequestAnswerer([this](const ReceivedRequest& request) { return answer(request); });
}

// The registration goes first, as its callback holds a bare pointer to this object; the timers
// that hold the same pointer are cancelled next.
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

std::string OfflineMessages::routedOwner(const ReceivedRequest& request) const {
    std::string user;
    std::stringstream targets(request.to);
    // Targets are separated by commas, and the first one with a known owner wins: for "a,b" with
    // only "b" known, the owner of "b" is taken. The search stops there, so one request is kept
    // for one user at most.
    for (std::string target; std::getline(targets, target, ',') && user.empty();) user = relays_.ownerOf(target);
    return user;
}

// A routed request belongs to the owner of its target, an unrouted one to the user named in its
// body, if its command can be stored. The result is empty when neither gives a name and also when
// that user has a pipe open, so that answer() leaves the request alone.
std::string OfflineMessages::recipientOf(const ReceivedRequest& request, const json& body) const {
    std::string user;
    if (!request.to.empty()) user = routedOwner(request);
    else if (isStorable(body)) user = lowerCase(JsonHelper::stringForKey(body, P::to()).value_or(""));
    return user.empty() || supernode_.hasPipeOf(user) ? std::string() : user;
}

// Finds the begin this end belongs to by recipient, message id and sender. A begin still in the
// store simply gets the end attached; one already handed over has it sent after it. Nullopt means
// that no begin is known here, and answer() then treats the end like any other request.
std::optional<std::vector<std::vector<uint8_t>>> OfflineMessages::joinVoiceEnd(const ReceivedRequest& request,
                                                                               const json& body) {
    const std::string owner = routedOwner(request);
    const auto messageId = messageIdOf(body);
    if (owner.empty() || !messageId) return std::nullopt;
    const std::string sender = lowerCase(request.sender);
    const std::vector<std::vector<uint8_t>> success{Supernode::replyTo(request, P::getSuccessMessage())};
    // Through a pipe the end goes on to the relays next, which must not pass it on as it came.
    const auto noteJoined = [&] {
        if (request.viaPipe) joinedEnds_.emplace(owner, request.connectionId);
    };
    std::optional<Unended> handed;
    {
        std::lock_guard lock(mutex_);
        if (const auto waiting = kept_.find(owner); waiting != kept_.end())
            for (auto& kept : waiting->second)
                if (kept.messageId == messageId && kept.end.is_null() && lowerCase(kept.sender) == sender) {
                    kept.end = body;
                    noteJoined();
                    return success;
                }
        const auto found = std::find_if(unended_.begin(), unended_.end(), [&](const Unended& message) {
            return message.username == owner && message.messageId == *messageId && lowerCase(message.sender) == sender;
        });
        if (found == unended_.end()) return std::nullopt;
        handed = *found;
        // Copied and then erased under the same lock, so two ends arriving together cannot both be
        // matched to this begin.
        unended_.erase(found);
        noteJoined();
    }
    // Signed under the connection id the begin was handed over with, not the one this request came
    // under, so it is tied to the copy the user received.
    auto packet = ownEnd(body, handed->sender, handed->connectionId);
    {
        std::lock_guard lock(mutex_);
        // Before the user takes the begin, the end waits behind its packets.
        if (const auto waiting = voiceAfterAnswer_.find(handed->connectionId); waiting != voiceAfterAnswer_.end()) {
            waiting->second.second.push_back(std::move(packet));
            return success;
        }
    }
    supernode_.sendToPipeOf(owner, std::move(packet));
    return success;
}

// Sorts each request in turn: answers, offline requests, session changes, voice ends, and last
// what is to be kept. Nullopt leaves the request to others; a list of packets is the reply to its
// sender. The order matters, because a voice end must have had its chance to join its begin before
// it is filed as a message.
std::optional<std::vector<std::vector<uint8_t>>> OfflineMessages::answer(const ReceivedRequest& request) {
    if (request.picture || request.connectionId.empty()) return std::nullopt;
    // Parsing without exceptions: an enciphered body yields a value that is not an object, which
    // later marks the message as unreadable here.
    const json body = json::parse(request.body, nullptr, false);
    if (body.is_object() && !body.contains(P::command())) {
        // An answer to a copy passed on as it came goes to its sender, routed
        // through the pipe; the store notes it on its way.
        noteAnswer(request, body);
        if (request.to.empty()) return std::nullopt;
    }
    if (request.to.empty() && JsonHelper::stringForKey(body, P::command()).value_or("") == P::offlineGet()) {
        // Everything waiting is sent within this call; the nullopt after it leaves the reply to
        // the request itself to others.
        if (!request.sender.empty()) deliver(lowerCase(request.sender));
        return std::nullopt;
    }
    if (request.to.empty() && !request.sender.empty()) noteSession(request, body);
    if (isCommand(body, P::messageEnd()))
        if (auto joined = joinVoiceEnd(request, body)) return joined;
    const std::string recipient = recipientOf(request, body);
    if (recipient.empty()) return std::nullopt;
    const bool voiceBegin = isCommand(body, P::messageBegin());
    // Looked up before the lock is taken, so the caller's key lookup does not run under it.
    std::string recipientKey = keyNeeded(recipient, body, voiceBegin);
    std::lock_guard lock(mutex_);
    Record record;
    record.from = lowerCase(request.sender);
    record.to = recipient;
    if (body.is_object()) record.command = JsonHelper::stringForKey(body, P::command()).value_or("");
    // An enciphered message names itself on its envelope only.
    record.uid = isStorable(body) || voiceBegin ? JsonHelper::stringForKey(body, P::uid()).value_or(request.uid)
                                                : request.uid;
    // Recorded before the decision, so refused messages show up in messages() as well.
    records_.push_back(std::move(record));
    std::string refusal;
    // A scripted refusal goes before the built-in ones. Then a signed-out user gets only the
    // storable commands. Last, an end that found no begin and a begin without a usable id are
    // refused, as their pieces could not be matched up.
    if (const auto scripted = refusals_.find(recipient); scripted != refusals_.end()) refusal = scripted->second;
    else if (!isStorable(body) && signedOut_.count(recipient) > 0) refusal = P::errorInvalid();
    else if (isCommand(body, P::messageEnd()) || (voiceBegin && !messageIdOf(body))) refusal = P::errorUnknown();
    if (!refusal.empty()) {
        ++counts_.refused;
        records_.back().refused = refusal;
        return std::vector<std::vector<uint8_t>>{Supernode::replyTo(request, P::getErrorMessage(refusal))};
    }
    // The body is kept only for messages that will be written anew. For the rest it stays null,
    // and handedOver() takes that as the sign to pass the stored packet on unchanged. The record's
    // index is right because the lock has been held since it was added.
    Kept kept{request.sender, isStorable(body) || voiceBegin ? body : json(),
              Supernode::unrouted(request.packet).value_or(request.packet), request.connectionId,
              records_.size() - 1, std::nullopt, {}, json(), std::move(recipientKey)};
    if (voiceBegin) {
        kept.messageId = messageIdOf(body);
        // Handed over later, the message is dated when it was sent.
        if (!kept.body.contains(P::timestamp()))
            kept.body[P::timestamp()] = JsonHelper::integerForKey(body, P::sendTimeStamp(), secondsNow());
    }
    kept_[recipient].push_back(std::move(kept));
    ++counts_.kept;
    return std::vector<std::vector<uint8_t>>{Supernode::replyTo(request, P::getSuccessMessage())};
}

// Returns true when the packet has been taken into the store, or belongs to an end already joined,
// and so must not be relayed as well. Something that is not one complete, well-formed packet is
// left to the relay.
bool OfflineMessages::takeAtRelay(const std::string& username, const std::vector<uint8_t>& packet) {
    ProtocolParser parser;
    parser.write(packet, 0, static_cast<int64_t>(packet.size()));
    if (!parser.isDone() || parser.isFailed()) return false;
    std::lock_guard lock(mutex_);
    const std::string user = lowerCase(username);
    // Other than audio, only the ends noted by joinVoiceEnd() are taken. Erasing the note lets it
    // hold back one packet and no more.
    if (parser.contentType() != ContentTypeAudio) return joinedEnds_.erase({user, parser.connectionId()}) > 0;
    if (const auto found = kept_.find(user); found != kept_.end())
        // The newest message of that id: an older one of another sender has ended.
        for (auto kept = found->second.rbegin(); kept != found->second.rend(); ++kept)
            if (kept->messageId == parser.messageId()) {
                kept->voice.push_back(packet);
                return true;
            }
    // One handed over before it ended: until the user takes its begin, its packets wait behind it.
    for (auto handed = unended_.rbegin(); handed != unended_.rend(); ++handed) {
        if (handed->username != user || handed->messageId != parser.messageId()) continue;
        const auto waiting = voiceAfterAnswer_.find(handed->connectionId);
        // Without a waiting list the user has already answered the begin, so the packet can go
        // straight to him.
        if (waiting == voiceAfterAnswer_.end()) return false;
        waiting->second.second.push_back(packet);
        return true;
    }
    return false;
}

// Turns one kept message into the packets to send and empties it while doing so. A voice message
// comes out as its begin, its audio in the order received, and its end if there is one; any other
// gives a single packet.
std::vector<std::vector<uint8_t>> OfflineMessages::handedOver(const std::string& username, Kept& kept,
                                                              const std::string& connectionId) const {
    if (kept.body.is_null())
        return {isAltered(username) ? withBodyDamaged(std::move(kept.packet)) : std::move(kept.packet)};
    // The copy is signed by the supernode's signer, so the real sender has to be named in the
    // body.
    kept.body[P::onBehalf()] = kept.sender;
    std::vector<std::vector<uint8_t>> packets{ownCopy(username, kept.body, connectionId)};
    for (auto& voice : kept.voice) packets.push_back(std::move(voice));
    if (!kept.end.is_null()) packets.push_back(ownEnd(std::move(kept.end), kept.sender, connectionId));
    return packets;
}

// Expects the name in lower case, as the store is keyed by it. The messages go out in the order
// they were kept, each with a record of what became of it.
void OfflineMessages::deliver(const std::string& username) {
    std::vector<Kept> waiting;
    {
        std::lock_guard lock(mutex_);
        const auto found = kept_.find(username);
        if (found == kept_.end()) return;
        // The whole list is moved out under the lock, so a second offline request arriving
        // meanwhile finds nothing and no message is handed over twice.
        waiting = std::move(found->second);
        kept_.erase(found);
    }
    for (auto& kept : waiting) {
        if (keyChangedFor(username, kept)) {
            std::string uid;
            {
                std::lock_guard lock(mutex_);
                records_[kept.record].dropped = true;
                uid = records_[kept.record].uid;
            }
            TLOG_INFO("[testnet] offline: dropped the message {} from {} for {}: enciphered to a key he no longer "
                      "holds",
                      uid.empty() ? "(no id)" : uid, kept.sender, username);
            askResend(kept.record);
            continue;
        }
        // The user answers a copy passed on as it came under its sender's connection id.
        std::string connectionId = kept.connectionId;
        if (!kept.body.is_null()) {
            std::lock_guard lock(mutex_);
            // A copy of the store's own needs a fresh id ("offline-1", "offline-2") by which the
            // user's answer can be told apart.
            connectionId = "offline-" + std::to_string(++pushes_);
        }
        const bool unended = kept.messageId && kept.end.is_null();
        auto packets = handedOver(username, kept, connectionId);
        std::vector<uint8_t> first = std::move(packets.front());
        // A begin with three audio packets and an end makes five: the first goes now and four
        // wait. An unended begin gets a waiting list even when it is alone, because its audio and
        // end may still arrive and need a place to queue.
        if (packets.size() > 1 || unended) {
            // A voice message's packets follow once the user took its begin: before
            // that he has no message to put them in.
            packets.erase(packets.begin());
            std::lock_guard lock(mutex_);
            // Entered before the begin is sent, since the user's answer may arrive before this
            // thread goes on and must find the list.
            voiceAfterAnswer_[connectionId] = {username, std::move(packets)};
            if (unended) unended_.push_back({username, kept.sender, *kept.messageId, connectionId});
        }
        if (!supernode_.sendToPipeOf(username, std::move(first))) {
            std::lock_guard lock(mutex_);
            // The begin never reached him, so no answer will come to clear these entries.
            voiceAfterAnswer_.erase(connectionId);
            std::erase_if(unended_, [&](const Unended& message) { return message.connectionId == connectionId; });
            continue;
        }
        std::lock_guard lock(mutex_);
        ++counts_.delivered;
        records_[kept.record].delivered = true;
        records_[kept.record].deliveredAs = connectionId;
        // Only a message that names itself can be named to its sender again.
        if (records_[kept.record].uid.empty()) continue;
        // The timer holds the record's index and not a reference, as the records may move in
        // memory when more are added. When it fires, askResend() does nothing if the message has
        // been acknowledged by then.
        answerWaits_.push_back(
            kit::Clock::scheduleAfter(kAnswerSeconds, [this, record = kept.record] { askResend(record); }));
    }
}

std::vector<uint8_t> OfflineMessages::ownEnd(json end, const std::string& sender,
                                            const std::string& connectionId) const {
    end[P::onBehalf()] = sender;
    // A request of its own, which the user answers apart from the begin.
    return signer_.signedPacket(end, connectionId + "-end", "");
}

// Tells which key the recipient must still hold to read the message later; empty means that it
// does not depend on one. A voice begin that carries a message key may name the public key itself,
// and that one is preferred to the key known for the user now.
std::string OfflineMessages::keyNeeded(const std::string& recipient, const json& body, bool voiceBegin) const {
    // A body the supernode cannot read is enciphered to the user.
    const bool sealed = !body.is_object();
    const bool wrapsKey = voiceBegin && body.contains(P::messageKey());
    if (!sealed && !wrapsKey) return {};
    if (wrapsKey)
        if (const auto key = JsonHelper::stringForKey(body, P::publicKey()); key && !key->empty()) return *key;
    return keyOf_ ? keyOf_(recipient) : std::string();
}

// Reports a change only when both keys are known and differ. If either is missing the message is
// delivered, as nothing shows that it has become unreadable.
bool OfflineMessages::keyChangedFor(const std::string& username, const Kept& kept) const {
    if (kept.recipientKey.empty() || !keyOf_) return false;
    const std::string now = keyOf_(username);
    return !now.empty() && keyText(now) != keyText(kept.recipientKey);
}

bool OfflineMessages::isAltered(const std::string& username) const {
    std::lock_guard lock(mutex_);
    return altered_.count(username) > 0;
}

// For a user set to receive altered messages, the timestamp is moved on by an hour, 1000 becoming
// 4600, and the signer is given both the true and the changed body. A missing timestamp counts as
// 0.
std::vector<uint8_t> OfflineMessages::ownCopy(const std::string& username, const json& body,
                                              const std::string& connectionId) const {
    if (!isAltered(username)) return signer_.signedPacket(body, connectionId, "");
    json changed = body;
    changed[P::timestamp()] = JsonHelper::integerForKey(body, P::timestamp(), 0) + 3600;
    return signer_.alteredPacket(body, changed, connectionId);
}

// Tells the sender, in the recipient's name, to send the message again. It is reached from the
// timer, from a refusing answer and from a dropped delivery, so it checks for itself whether there
// is still reason to ask.
void OfflineMessages::askResend(size_t index) {
    std::string sender;
    json receipt;
    {
        std::lock_guard lock(mutex_);
        Record& record = records_[index];
        if (record.acknowledged || record.resendAsked || record.uid.empty()) return;
        // Set under the same lock as the check, so a timer and an answer coming together send one
        // request between them.
        record.resendAsked = true;
        sender = record.from;
        receipt = {{P::command(), P::receipt()},
                   {P::identifier(), record.uid},
                   {P::status(), P::errorStatusResend()},
                   {P::onBehalf(), record.to}};
    }
    supernode_.sendToPipeOf(sender, signer_.signedPacket(receipt, "offline-resend-" + std::to_string(index), ""));
}

// Remembers who has signed out: unsubscribing enters the user and a status update removes him
// again. Other commands change nothing, so a pipe that is merely lost does not count as signing
// out.
void OfflineMessages::noteSession(const ReceivedRequest& request, const json& body) {
    const std::string command = JsonHelper::stringForKey(body, P::command()).value_or("");
    if (command != P::unsubscribe() && command != P::statusUpdate()) return;
    std::lock_guard lock(mutex_);
    if (command == P::unsubscribe()) signedOut_.insert(lowerCase(request.sender));
    else signedOut_.erase(lowerCase(request.sender));
}

// Names are lowered here because the lookups go by lower-case names; the setting applies to
// messages when they are handed over, including those already kept.
void OfflineMessages::setAltered(const std::string& username, bool altered) {
    std::lock_guard lock(mutex_);
    if (altered) altered_.insert(lowerCase(username));
    else altered_.erase(lowerCase(username));
}

// Affects only messages that arrive from now on; those already kept stay and are delivered.
void OfflineMessages::setRefusal(const std::string& username, std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    if (error) refusals_[lowerCase(username)] = *error;
    else refusals_.erase(lowerCase(username));
}

// Counts what still waits in the store. Messages that deliver() has taken out no longer count,
// whether or not the user has answered them.
size_t OfflineMessages::keptFor(const std::string& username) const {
    std::lock_guard lock(mutex_);
    const auto found = kept_.find(lowerCase(username));
    return found == kept_.end() ? 0 : found->second.size();
}

// Matches an answer to the message it is for by connection id and by user, so an answer from
// someone else under the same id changes nothing. Success releases the voice packets held back;
// anything else, a missing status included, discards them and asks for a resend.
void OfflineMessages::noteAnswer(const ReceivedRequest& request, const json& body) {
    if (request.connectionId.empty()) return;
    const bool success = JsonHelper::stringForKey(body, P::commandStatus()).value_or("") == P::commandSuccess();
    std::vector<size_t> refused;
    std::vector<std::vector<uint8_t>> voice;
    {
        std::lock_guard lock(mutex_);
        if (const auto waiting = voiceAfterAnswer_.find(request.connectionId);
            waiting != voiceAfterAnswer_.end() && waiting->second.first == lowerCase(request.sender)) {
            if (success) voice = std::move(waiting->second.second);
            // Removed whatever the answer was, and from then on takeAtRelay() lets later audio
            // pass to the user directly.
            voiceAfterAnswer_.erase(waiting);
        }
        for (size_t index = 0; index < records_.size(); ++index) {
            auto& record = records_[index];
            if (record.deliveredAs != request.connectionId || record.to != lowerCase(request.sender)) continue;
            record.acknowledged = success;
            // Only collected here, because askResend() takes the lock itself.
            if (!success) refused.push_back(index);
        }
    }
    // Sent in the order they were queued, which puts the end behind the audio.
    for (auto& packet : voice) supernode_.sendToPipeOf(request.sender, std::move(packet));
    for (const size_t index : refused) askResend(index);
}

// Lists every record in order of arrival. "kept" is true exactly when no refusal was noted, while
// "refused" and "dropped" appear only on the lines they apply to, so a reader must allow for their
// absence.
json OfflineMessages::messages() const {
    std::lock_guard lock(mutex_);
    json all = json::array();
    for (const auto& record : records_) {
        json line = {{"from", record.from},          {"to", record.to},
                     {"command", record.command},    {"kept", record.refused.empty()},
                     {"delivered", record.delivered}, {"acknowledged", record.acknowledged},
                     {"resend_asked", record.resendAsked}};
        if (!record.refused.empty()) line["refused"] = record.refused;
        if (record.dropped) line["dropped"] = true;
        all.push_back(std::move(line));
    }
    return all;
}

// Returns a copy made under the lock, so the figures fit together and do not change in the
// caller's hands.
OfflineMessages::Counts OfflineMessages::counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

}  // namespace tovik::testnet
