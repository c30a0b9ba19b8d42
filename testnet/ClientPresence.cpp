/*
 * Tracks which clients are present and who has named whom, purely by watching requests that arrive
 * over the supernode's pipes, and pushes signed status updates to the clients concerned. Two users
 * hear each other's status only once each has named the other; until then a naming is a request,
 * told to its subject when he is present. Methods change the shared maps under mutex_ and gather
 * (listener, subject, status) triples in "heard". They send these through tell() after releasing
 * the lock, because tell() takes mutex_ itself. Methods ending in "Locked" expect the caller to
 * hold it.
 */
#include "testnet/ClientPresence.h"
#include "testnet/UserNames.h"

#include "foundation/JsonHelper.h"
#include "kit/log/Log.h"
#include "wire/TovikProtocol.h"
#include "testnet/ClientRelays.h"
#include "testnet/JsonTexts.h"
#include "testnet/SubscribeAnswerer.h"

#include <algorithm>
#include <cctype>
#include <tuple>
#include <utility>

namespace tovik::testnet {

namespace {

using nlohmann::json;
using P = TovikProtocol;

const char* const kOffline = "offline";

}  // namespace

ClientPresence::ClientPresence(Supernode& supernode, ClientRelays& relays, const SubscribeAnswerer& signer,
                               KeyLookup keyOf)
    : supernode_(supernode), relays_(relays), signer_(signer), keyOf_(std::move(keyOf)) {
    // The answerer only watches: it returns an empty optional for every request, so it never
    // supplies an answer of its own.
    answererNumber_ = supernode_.addRequestAnswerer([this](const ReceivedRequest& request) {
        observe(request);
        return std::optional<std::vector<std::vector<uint8_t>>>();
    });
    // A closed pipe is not a sign-out, so the status is kept in departed_ and resume() can bring
    // it back.
    pipesClosedNumber_ =
        supernode_.addPipesClosedListener([this](const std::string& username) { leave(username, false); });
}

ClientPresence::~ClientPresence() {
    // Both callbacks capture this, so they are taken back before the members they use are
    // destroyed.
    supernode_.removePipesClosedListener(pipesClosedNumber_);
    supernode_.removeRequestAnswerer(answererNumber_);
}

void ClientPresence::setStandbyWhenGone(const std::string& username, bool standby) {
    std::lock_guard lock(mutex_);
    wakeable_[lowerCase(username)] = standby;
}

// An explicit setting wins in both directions: false keeps a user with push tokens from standby,
// true grants it without any. Otherwise one token of either kind is enough. Expects a lower-case
// name.
bool ClientPresence::wakeableLocked(const std::string& username) const {
    if (const auto set = wakeable_.find(username); set != wakeable_.end()) return set->second;
    const auto tokens = signer_.pushTokens(username);
    return !tokens.apnToken.empty() || !tokens.voipToken.empty();
}

// Stored statuses keep all their bits; tell() masks them on the way out, so a change shows from
// the next push about this user.
void ClientPresence::setWithheldFeatures(const std::string& username, int64_t bits) {
    std::lock_guard lock(mutex_);
    withheldFeatures_[lowerCase(username)] = bits;
}

// Holds only between a closed pipe and the return: a new status update or resume() empties the
// departed_ entry, and so does signing out.
bool ClientPresence::isOnStandby(const std::string& username) const {
    std::lock_guard lock(mutex_);
    const std::string name = lowerCase(username);
    return wakeableLocked(name) && present_.count(name) == 0 && departed_.count(name) > 0;
}

std::vector<json> ClientPresence::pushes() const {
    std::lock_guard lock(mutex_);
    return pushes_;
}

// A peer is present from the start and leave() passes over it. It counts as having named everyone,
// so a client that names it is in a mutual relation at once. Nothing is pushed to the peer itself.
void ClientPresence::addPeer(const std::string& username, const std::string& location) {
    std::lock_guard lock(mutex_);
    const std::string name = lowerCase(username);
    peers_[name] = location;
    present_[name] = {{P::status(), "online"}};
}

void ClientPresence::addRequester(const std::string& requester, const std::string& subject) {
    std::vector<std::tuple<std::string, std::string, json>> heard;
    {
        std::lock_guard lock(mutex_);
        const std::string asking = lowerCase(requester), named = lowerCase(subject);
        // A requester who never reported a status gets a bare offline one, since requestLocked()
        // drops a request it has no status for. emplace leaves a status already known untouched.
        lastStatus_.emplace(asking, json{{P::status(), kOffline}});
        listeners_[asking].insert(named);
        requestLocked(asking, named, heard);
    }
    for (auto& [listener, about, status] : heard) tell(listener, about, std::move(status));
}

// Naming in one direction is not enough. If anna has named ben but ben has not named anna, this is
// false for both orders of the arguments; once ben names her it is true for both.
bool ClientPresence::mutualLocked(const std::string& one, const std::string& other) const {
    const auto named = [this](const std::string& by, const std::string& name) {
        if (peers_.count(by) > 0) return true;
        const auto found = listeners_.find(by);
        return found != listeners_.end() && found->second.count(name) > 0;
    };
    return named(one, other) && named(other, one);
}

void ClientPresence::observe(const ReceivedRequest& request) {
    if (!request.viaPipe || !request.to.empty() || request.sender.empty() || request.picture) return;
    // With exceptions turned off, a malformed body parses to a discarded value, which is not an
    // object and ends here.
    const json body = json::parse(request.body, nullptr, false);
    if (!body.is_object()) return;
    const std::string command = JsonHelper::stringForKey(body, P::command()).value_or("");
    const std::string sender = lowerCase(request.sender);
    if (command == P::unsubscribe()) {
        // Runs before the lock below because leave() locks mutex_ itself. It also files the status
        // in departed_, so the erase has to come after it.
        leave(sender, true);
        // Signed out: only a full sign-in brings it back.
        std::lock_guard lock(mutex_);
        departed_.erase(sender);
        return;
    }
    if (command == P::checkUser()) return check(sender, lowerCase(JsonHelper::stringForKey(body, P::userName()).value_or("")));
    if (command == P::partialUnsubscribe() ||
        (command == P::removeContact() && !JsonHelper::boolForKey(body, P::channel())))
        return withdraw(sender, textsAt(body, command == P::removeContact() ? P::name() : P::users()));
    // The classic road declines (and blocks) in a "subscribe" of its own; the smart
    // supernode's commands name the requesters.
    if (command == P::declineContact() || command == P::blockContact() ||
        (command == P::subscribe() && body.contains(P::decline())))
        return decline(sender, textsAt(body, command == P::subscribe() ? P::decline() : P::name()));
    // (listener, subject, the subject's own status body)
    std::vector<std::tuple<std::string, std::string, json>> heard;
    {
        std::lock_guard lock(mutex_);
        if (command == P::statusUpdate() && !body.contains(P::redirectTo())) {
            // Must be read before the next line puts the sender into present_, or no one would
            // ever count as arriving.
            const bool arriving = present_.count(sender) == 0;
            // lastStatus_ outlives the presence: requestLocked() uses it to describe a requester
            // who has left in the meantime.
            present_[sender] = lastStatus_[sender] = body;
            departed_.erase(sender);
            for (const auto& [listener, names] : listeners_)
                if (listener != sender && mutualLocked(listener, sender)) heard.emplace_back(listener, sender, body);
            // Requests that waited for their subject to come, and those of the sender.
            if (arriving) retellRequestsLocked(sender, heard);
            // Tried at each status update, not just on arrival; toldRequests_ keeps those already
            // told from going out twice.
            for (const auto& subject : listeners_[sender]) requestLocked(sender, subject, heard);
        } else if ((command == P::subscribe() && !body.contains(P::connectionCookie())) || command == P::addContact()) {
            // The classic road subscribes to the list; the smart supernode's adds one name.
            std::vector<std::string> names;
            const std::vector<const std::string*> keys =
                command == P::addContact() ? std::vector{&P::name()} : std::vector{&P::users(), &P::awaitingAuthorization()};
            for (const std::string* key : keys)
                if (body.contains(*key))
                    for (const auto& name : textsOf(body[*key])) names.push_back(lowerCase(name));
            // Naming a subject who has not answered sends him the request again; the
            // transport's copy of the same request does not.
            auto& last = lastNaming_[sender];
            const auto ids = std::make_pair(request.connectionId, request.confirmationId);
            // A copy carries the same connection and confirmation ids as the sender's last naming.
            // A request with an empty connection id never counts as a copy.
            const bool copy = !request.connectionId.empty() && last == ids;
            last = ids;
            std::vector<std::string> added;
            for (const auto& subject : names) {
                if (subject == sender) continue;
                // Only names new to the sender's set go into "added", so a repeated list does not
                // announce the sender to the same contacts again.
                if (listeners_[sender].insert(subject).second) added.push_back(subject);
                if (mutualLocked(sender, subject)) continue;
                // Without this, requestLocked() would find the pair marked as told and stay
                // silent.
                if (!copy) toldRequests_.erase({sender, subject});
                requestLocked(sender, subject, heard);
            }
            // The sender hears those it names; a client subscribing anew (after
            // signing in again) hears all its contacts again, also those its list
            // does not name yet: the service keeps the list it named before.
            const auto& told = command == P::subscribe() ? listeners_[sender] : std::set<std::string>(names.begin(), names.end());
            // If anna subscribes to ben and cleo, both present, and only ben has named her, she
            // hears ben's status here and cleo gets a request instead.
            for (const auto& subject : told)
                if (const auto found = present_.find(subject);
                    subject != sender && found != present_.end() && mutualLocked(sender, subject))
                    heard.emplace_back(sender, subject, found->second);
            // They hear it once, when it first names them.
            if (const auto found = present_.find(sender); found != present_.end())
                for (const auto& subject : added)
                    if (mutualLocked(sender, subject)) heard.emplace_back(subject, sender, found->second);
        }
    }
    for (auto& [listener, subject, status] : heard) tell(listener, subject, std::move(status));
}

// Sends the asker the subject's current status. When the subject is absent or the two are not
// mutual, nothing is pushed at all.
void ClientPresence::check(const std::string& asker, const std::string& subject) {
    json status;
    {
        std::lock_guard lock(mutex_);
        const auto found = present_.find(subject);
        if (found == present_.end() || asker == subject || !mutualLocked(asker, subject)) return;
        status = found->second;
    }
    tell(asker, subject, std::move(status));
}

// Brings back a user whose pipe closed, with the status he last reported and no new status update
// needed. A name in neither map stays absent until it reports a status. The name is looked up as
// given, while the maps use lower-case keys, so pass it in lower case.
void ClientPresence::resume(const std::string& username, bool anew) {
    std::vector<std::tuple<std::string, std::string, json>> heard;
    {
        std::lock_guard lock(mutex_);
        if (present_.count(username) > 0) {
            // A program that signs in while the last one's pipe has not been seen to
            // close yet (it ended just before) was told none of the requests either.
            if (anew) retellRequestsLocked(username, heard);
        } else if (const auto found = departed_.find(username); found != departed_.end()) {
            // The status is moved out before its departed_ entry is erased. The reference stays
            // good through the loop because nothing below changes present_.
            const json& status = present_[username] = std::move(found->second);
            departed_.erase(found);
            TLOG_INFO("[testnet] presence: {} is back with its session", username);
            for (const auto& [listener, names] : listeners_) {
                if (listener == username || !mutualLocked(listener, username)) continue;
                heard.emplace_back(listener, username, status);
                // What changed of them while it was away.
                if (const auto other = present_.find(listener); other != present_.end())
                    heard.emplace_back(username, listener, other->second);
            }
            // A program started again after its last one ended without signing out
            // comes back this way too, with none of the requests told to the last.
            retellRequestsLocked(username, heard);
        }
    }
    for (auto& [listener, subject, status] : heard) tell(listener, subject, std::move(status));
}

// Safe to reach twice for one departure: when the pipe closes after a sign-out, present_ no longer
// has the name and the second call returns without a push. Expects a lower-case name, as resume()
// does.
void ClientPresence::leave(const std::string& username, bool signedOut) {
    std::vector<std::tuple<std::string, std::string, json>> heard;
    {
        std::lock_guard lock(mutex_);
        const auto found = present_.find(username);
        if (found == present_.end() || peers_.count(username) > 0) return;
        // The last own status as it stood, offline and without addresses: the
        // listeners keep its feature flags, version and codecs.
        TLOG_INFO("[testnet] presence: {} left", username);
        // Copied before the move: departed_ keeps the status as the user reported it, for
        // resume(), while only this copy is turned to standby or offline.
        json gone = found->second;
        departed_[username] = std::move(found->second);
        present_.erase(found);
        // Standby keeps the relay location, where the store keeps what comes for
        // him; one who signed out has no session left to wake.
        gone[P::status()] = !signedOut && wakeableLocked(username) ? P::standby() : kOffline;
        for (const auto& [listener, names] : listeners_)
            if (listener != username && mutualLocked(listener, username)) heard.emplace_back(listener, username, gone);
    }
    for (auto& [listener, subject, status] : heard) tell(listener, subject, std::move(status));
}

// Takes back requests not yet answered; a pair that is already mutual is left as it is. Clearing
// the told and declined marks lets a later request for the same subject be told afresh.
void ClientPresence::withdraw(const std::string& requester, const std::vector<std::string>& subjects) {
    std::lock_guard lock(mutex_);
    for (const auto& name : subjects) {
        const std::string subject = lowerCase(name);
        if (mutualLocked(requester, subject)) continue;
        listeners_[requester].erase(subject);
        toldRequests_.erase({requester, subject});
        declined_.erase({requester, subject});
    }
}

void ClientPresence::decline(const std::string& subject, const std::vector<std::string>& requesters) {
    std::lock_guard lock(mutex_);
    // Pairs are stored requester first, as in toldRequests_, though the subject is the one
    // declining. requestLocked() holds such a request back until the requester withdraws it.
    for (const auto& name : requesters) declined_.emplace(lowerCase(name), subject);
}

void ClientPresence::retellRequestsLocked(const std::string& subject,
                                          std::vector<std::tuple<std::string, std::string, json>>& heard) {
    // The marks go first, since requestLocked() skips each pair still marked as told.
    std::erase_if(toldRequests_, [&](const auto& pair) { return pair.second == subject; });
    for (const auto& [requester, names] : listeners_)
        if (names.count(subject) > 0) requestLocked(requester, subject, heard);
}

// Queues the requester's status for the subject as a contact request, at most once per mark in
// toldRequests_. The mark is set last, after all other checks, so a request to an absent subject
// stays unmarked and goes out when he arrives.
void ClientPresence::requestLocked(const std::string& requester, const std::string& subject,
                                   std::vector<std::tuple<std::string, std::string, json>>& heard) {
    if (requester == subject || mutualLocked(requester, subject) || declined_.count({requester, subject}) > 0) return;
    if (present_.count(subject) == 0) return;
    json status;
    if (const auto found = present_.find(requester); found != present_.end()) {
        status = found->second;
    } else if (const auto last = lastStatus_.find(requester); last != lastStatus_.end()) {
        status = last->second;
        status[P::status()] = kOffline;
    } else {
        return;
    }
    // The insertion doubles as the test: it fails when the pair was told before.
    if (!toldRequests_.emplace(requester, subject).second) return;
    heard.emplace_back(subject, requester, std::move(status));
}

// Completes a stored status and sends it to one listener. The lock is held in two short stretches,
// never across the calls to the relays, the key lookup, the signer or the pipe.
void ClientPresence::tell(const std::string& listener, const std::string& subject, json body) {
    std::string peerLocation;
    int64_t withheld = 0;
    {
        std::lock_guard lock(mutex_);
        if (peers_.count(listener) > 0) return;
        if (const auto peer = peers_.find(subject); peer != peers_.end()) peerLocation = peer->second;
        if (const auto features = withheldFeatures_.find(lowerCase(subject)); features != withheldFeatures_.end())
            withheld = features->second;
    }
    // Clears just the withheld bits: flags 13 with 4 withheld become 9. Flags that are missing or
    // not an integer are left alone.
    if (const auto features = body.find(P::featureFlags()); withheld != 0 && features != body.end() &&
                                                            features->is_number_integer())
        *features = features->get<int64_t>() & ~withheld;
    body[P::command()] = P::statusUpdate();
    body[P::userName()] = subject;
    if (!body.contains(P::status())) body[P::status()] = "online";
    body.erase(P::altLocation());
    // An offline status carries no location. Any other, standby included, gets a list of one
    // location, or an empty list when none is known; a peer's own location goes before the
    // relay's.
    if (body[P::status()] == kOffline) {
        body.erase(P::location());
    } else {
        const std::string location = peerLocation.empty() ? relays_.locationOf(subject) : peerLocation;
        body[P::location()] = location.empty() ? json::array() : json::array({location});
    }
    if (keyOf_)
        if (const std::string key = keyOf_(subject); !key.empty()) body[P::publicKey()] = key;
    std::string connectionId;
    {
        std::lock_guard lock(mutex_);
        // Counted under the lock, so that pushes made at the same time get different connection
        // ids.
        connectionId = "presence-" + std::to_string(++pushesMade_);
        // Recorded before sending, so pushes() lists what was meant for a listener whether or not
        // his pipe took it.
        pushes_.push_back({{"to", listener}, {"about", subject}});
    }
    supernode_.sendToPipeOf(listener, signer_.signedPacket(body, connectionId, ""));
}

}  // namespace tovik::testnet
