/*
 * Runs a location for each served channel, follows who is in it from the requests that reach the
 * supernode, and pushes signed channel statuses down the members' pipes. observe() sorts the
 * requests into admit(), leave() and arrive(), which change the records under mutex_ and then
 * queue work on the serial queue statuses_. That work looks the channel up again, copies what it
 * needs under the lock, and signs and sends after releasing it. Channels and members are recorded
 * under lower-case names.
 */
#include "testnet/ServedChannels.h"

#include <cctype>

#include "foundation/JsonHelper.h"
#include "foundation/RsaKeysImpl.h"
#include "foundation/StringHelper.h"
#include "kit/log/Log.h"
#include "testnet/ClientRelays.h"
#include "testnet/JsonTexts.h"
#include "testnet/StatusPushes.h"
#include "testnet/SubscribeAnswerer.h"
#include "testnet/UserNames.h"
#include "wire/TovikProtocol.h"

namespace tovik::testnet {

namespace {

using P = TovikProtocol;

// The owner's bit of the roles a channel's status names.
constexpr int kOwnerRole = 0x1;
// Above 10: a client in TCP-only mode reaches the location through its pipe too.
constexpr int kLocationRank = 20;
// The votes a member may still cast, told with the status as the service tells them.
constexpr int kVotesOfAMember = 10;

// The hash a client keeps of a channel's online users: each name, in name order
// (the members are kept in lower case, so their set's order is it), and a tab.
std::string listHashOf(const std::set<std::string>& members) {
    // Members ann and bob give "ann", a tab, "bob" and a tab, so the last name has its tab too; an
    // empty channel gives the hash of an empty text.
    std::string names;
    for (const auto& name : members) names += name + "\t";
    return StringHelper::md5hex(names);
}

}  // namespace

ServedChannels::ServedChannels(Supernode& supernode, ClientRelays& relays, const SubscribeAnswerer& signer,
                               KeyLookup keyOf)
    : supernode_(supernode),
      relays_(relays),
      signer_(signer),
      keyOf_(std::move(keyOf)),
      statuses_(kit::DispatchQueue::makeSerial("testnet.channel-status")) {
    // This answerer just watches: returning no answer leaves the request to the other answerers.
    answererNumber_ = supernode_.addRequestAnswerer([this](const ReceivedRequest& request) {
        observe(request);
        return std::optional<std::vector<std::vector<uint8_t>>>();
    });
    pipesClosedNumber_ = supernode_.addPipesClosedListener([this](const std::string& username) {
        std::lock_guard lock(mutex_);
        // Membership outlasts the closed pipes. With the mark gone, the user's next status update
        // counts as an arrival again.
        signedIn_.erase(lowerCase(username));
    });
    relays_.setVoiceElsewhere([this](const std::string& target, const std::vector<uint8_t>& datagram) {
        // The callbacks handed to a location take mutex_ themselves, so the locations are copied
        // and takeVoice() is called with the lock released.
        std::vector<std::shared_ptr<ChannelLocation>> locations;
        {
            std::lock_guard lock(mutex_);
            for (const auto& [name, channel] : channels_) locations.push_back(channel.location);
        }
        for (const auto& location : locations) {
            if (target != "127.0.0.1:" + std::to_string(location->port())) continue;
            location->takeVoice(datagram);
            return true;
        }
        return false;
    });
}

ServedChannels::~ServedChannels() {
    // These hooks hold a pointer to this object, so they come off before the things they use are
    // taken down.
    relays_.setVoiceElsewhere(nullptr);
    supernode_.removePipesClosedListener(pipesClosedNumber_);
    supernode_.removeRequestAnswerer(answererNumber_);
    {
        std::lock_guard lock(mutex_);
        // later() tests this flag and queues under the same lock, so once this block ends no work
        // can slip in behind the sync below.
        ending_ = true;
    }
    // What was queued before still runs, while everything it uses lives.
    statuses_->sync([] {});
    // Moved out of the member so that stop() runs without the lock, which the locations' callbacks
    // need.
    std::map<std::string, Served> channels;
    {
        std::lock_guard lock(mutex_);
        channels.swap(channels_);
    }
    for (auto& [name, channel] : channels) {
        supernode_.removeRequestAnswerer(channel.answererNumber);
        channel.location->stop();
    }
}

// Returns null when the location cannot start. A channel already served, in whatever letter case,
// gives back its running location, and the owner and options passed this time are ignored.
std::shared_ptr<ChannelLocation> ServedChannels::serve(const std::string& name, const std::string& owner, int options) {
    const std::string key = lowerCase(name);
    {
        std::lock_guard lock(mutex_);
        if (const auto found = channels_.find(key); found != channels_.end()) return found->second.location;
    }
    auto location = std::make_shared<ChannelLocation>(name, std::make_shared<RsaKeyPairImpl>(1024));
    if (!location->start()) return nullptr;
    // The callbacks hold the channel's key rather than its record, so each call sees the members
    // of that moment. Until the record is stored below they find no channel and give an empty
    // list.
    location->relayVoiceAmong([this, key] { return membersOf(key); });
    location->answerUsersFrom([this, key] { return rosterOf(key); });
    location->tellUsersThrough([supernode = &supernode_](const std::string& user, std::vector<uint8_t> packet) {
        return supernode->sendToPipeOf(user, std::move(packet));
    });
    const int answerer = supernode_.addRequestAnswerer(ContactPeer::routing({location}));
    std::lock_guard lock(mutex_);
    channels_[key] = Served{location, owner, options, {}, {}, false, answerer};
    TLOG_INFO("[testnet] channel {} served at {}", name, location->location(kLocationRank));
    return location;
}

// Pushes nothing by itself: the names go out with the next status. A channel that is not served is
// ignored.
void ServedChannels::nameSubscribersOf(const std::string& channel) {
    std::lock_guard lock(mutex_);
    if (const auto found = channels_.find(lowerCase(channel)); found != channels_.end())
        found->second.namesSubscribers = true;
}

// The lookup gives the password-only hash of a channel, or an empty text when it has no password.
// Callers copy it under the lock and run it outside, so a replaced lookup may still be finishing a
// call.
void ServedChannels::checkPasswordsWith(PasswordLookup passwordOf) {
    std::lock_guard lock(mutex_);
    passwordOf_ = std::move(passwordOf);
}

void ServedChannels::tellImageTypesWith(ImageTypeLookup imageTypeOf) {
    std::lock_guard lock(mutex_);
    imageTypeOf_ = std::move(imageTypeOf);
}

// The image type is looked up when the queued status is built, so the push carries the value after
// the change.
void ServedChannels::profileChanged(const std::string& channel) { queueStatusToAll(lowerCase(channel)); }

void ServedChannels::optionsChanged(const std::string& channel, int options) {
    const std::string key = lowerCase(channel);
    {
        std::lock_guard lock(mutex_);
        const auto found = channels_.find(key);
        if (found == channels_.end()) return;
        // Stored before the push is queued, so that the queued work reads the new options.
        found->second.options = options;
    }
    queueStatusToAll(key);
}

// The proof is the MD5 hex of the password-only hash followed by the member's name in upper case:
// for ann, the hash with "ANN" behind it. Without a lookup or a password everyone passes, whatever
// the proof; otherwise a proof that is no text fails, and the comparison is exact to the letter
// case.
bool ServedChannels::passwordProven(const std::string& name, const nlohmann::json& proof,
                                    const std::string& member) const {
    PasswordLookup passwordOf;
    {
        std::lock_guard lock(mutex_);
        passwordOf = passwordOf_;
    }
    const std::string onlyHash = passwordOf ? passwordOf(name) : std::string();
    if (onlyHash.empty()) return true;
    std::string upper = member;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return proof.is_string() && proof.get<std::string>() == StringHelper::md5hex(onlyHash + upper);
}

void ServedChannels::part(const std::string& member, const std::string& channel) {
    leave(lowerCase(member), {channel});
}

std::shared_ptr<ChannelLocation> ServedChannels::location(const std::string& name) const {
    std::lock_guard lock(mutex_);
    const auto found = channels_.find(lowerCase(name));
    return found == channels_.end() ? nullptr : found->second.location;
}

ServedChannels::StatusWork ServedChannels::statusWork() const {
    std::lock_guard lock(mutex_);
    return work_;
}

void ServedChannels::observe(const ReceivedRequest& request) {
    // Counts just what a named user sends to the supernode itself through his pipe; requests
    // routed to another client say nothing about channels here.
    if (!request.viaPipe || !request.to.empty() || request.sender.empty() || request.picture) return;
    const auto body = nlohmann::json::parse(request.body, nullptr, false);
    if (!body.is_object()) return;
    const std::string command = JsonHelper::stringForKey(body, P::command()).value_or("");
    const std::string member = lowerCase(request.sender);
    if (command == P::partialUnsubscribe()) return leave(member, textsAt(body, P::channels()));
    if (command == P::channelConnect()) return connectBySmartRoad(member, body);
    if (command == P::channelDisconnect()) return leave(member, textsAt(body, P::name()));
    // A status update that names a redirect is not taken as an arrival.
    if (command == P::statusUpdate() && !body.contains(P::redirectTo())) return arrive(member);
    if (command == P::unsubscribe()) {
        std::lock_guard lock(mutex_);
        // Channel membership stays as it is; what goes is the mark that the user is signed in.
        signedIn_.erase(member);
        return;
    }
    if (command != P::subscribe()) return;
    const auto named = body.find(P::channels());
    if (named == body.end() || !named->is_array()) return;
    // The whole list's subscription nests a protected channel as [name, hash]; one
    // channel's own subscription is its name followed by its hash.
    static const nlohmann::json kNoProof;
    std::vector<std::string> joined, refused;
    // In ["music", hash] the first round takes music with the hash as its proof, and the second
    // finds no served channel named like the hash and skips it. In ["news", "music"] the text
    // "music" is tried as the proof for news, which matters when news has a password.
    for (size_t index = 0; index < named->size(); ++index) {
        const auto& entry = (*named)[index];
        const bool nested = entry.is_array() && !entry.empty();
        const auto& name = nested ? entry[0] : entry;
        if (!name.is_string() || !location(name.get<std::string>())) continue;
        // The null that stands for no proof is a named object, so the reference can bind to either
        // choice without a copy; passwordProven() refuses it where a password is set.
        const auto& proof = nested ? (entry.size() > 1 ? entry[1] : kNoProof)
                                   : (index + 1 < named->size() ? (*named)[index + 1] : kNoProof);
        const bool proven = passwordProven(name.get<std::string>(), proof, member);
        (proven ? joined : refused).push_back(lowerCase(name.get<std::string>()));
    }
    admit(member, joined, refused);
}

// Unlike a subscription, the hash is compared as it is, without the member's name. A channel
// joined this way is also noted in standing_, which arrive() uses to tell the member its status
// again at his next sign-in.
void ServedChannels::connectBySmartRoad(const std::string& member, const nlohmann::json& body) {
    const std::string name = lowerCase(JsonHelper::stringForKey(body, P::name()).value_or(""));
    if (!location(name)) return;
    PasswordLookup passwordOf;
    {
        std::lock_guard lock(mutex_);
        passwordOf = passwordOf_;
    }
    // This road carries the password-only hash itself.
    const std::string onlyHash = passwordOf ? passwordOf(name) : std::string();
    const bool proven =
        onlyHash.empty() || JsonHelper::stringForKey(body, P::passwordHashLong()).value_or("") == onlyHash;
    if (proven) {
        std::lock_guard lock(mutex_);
        standing_[member].insert(name);
    }
    // Exactly one of the two lists holds the channel, so the member is either admitted or told of
    // the refusal.
    admit(member, proven ? std::vector<std::string>{name} : std::vector<std::string>{},
          proven ? std::vector<std::string>{} : std::vector<std::string>{name});
}

void ServedChannels::arrive(const std::string& member) {
    std::vector<std::string> standing;
    {
        std::lock_guard lock(mutex_);
        // A repeated status update finds the member already marked and ends here, so the statuses
        // are not sent again.
        if (!signedIn_.insert(member).second) return;
        const auto found = standing_.find(member);
        if (found == standing_.end()) return;
        for (const auto& name : found->second)
            if (const auto channel = channels_.find(name);
                channel != channels_.end() && channel->second.members.count(member) > 0)
                standing.push_back(name);
    }
    // Queued after the block above has released mutex_, because later() takes it.
    for (const auto& channel : standing) later([this, member, channel] { tellStatus(member, channel); });
}

void ServedChannels::admit(const std::string& member, const std::vector<std::string>& joined,
                           const std::vector<std::string>& refused) {
    // A member subscribing again (his transport resends until it hears back) changes
    // nobody's list: he alone is told the status.
    std::vector<std::string> made, again;
    {
        std::lock_guard lock(mutex_);
        for (const auto& name : joined) {
            const auto found = channels_.find(name);
            if (found == channels_.end()) continue;
            (found->second.members.insert(member).second ? made : again).push_back(name);
        }
    }
    // The newcomer needs no push of his own: the status to all reaches him too, as he is in the
    // member set when it is built.
    for (const auto& channel : made) queueStatusToAll(channel);
    for (const auto& channel : again) later([this, member, channel] { tellStatus(member, channel); });
    for (const auto& channel : refused) later([this, member, channel] { tellRefused(member, channel); });
}

void ServedChannels::leave(const std::string& member, const std::vector<std::string>& names) {
    for (const auto& name : names) {
        bool left = false;
        {
            std::lock_guard lock(mutex_);
            const auto found = channels_.find(lowerCase(name));
            left = found != channels_.end() && found->second.members.erase(member) > 0;
            // The standing entry goes even when he was no member, so a later sign-in does not
            // bring the channel back.
            if (const auto standing = standing_.find(member); standing != standing_.end())
                standing->second.erase(lowerCase(name));
        }
        // Leaving twice, or leaving a channel he was not in, pushes nothing.
        if (!left) continue;
        // The leaver has to be told on his own, since the status to all goes to the members who
        // remain.
        later([this, member, channel = lowerCase(name)] { tellOffline(member, channel, nlohmann::json::object()); });
        queueStatusToAll(lowerCase(name));
    }
}

// Must be called without mutex_ held. Work offered after the destructor has set ending_ is
// dropped.
void ServedChannels::later(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    if (!ending_) statuses_->async(std::move(work));
}

void ServedChannels::queueStatusToAll(const std::string& channel) {
    {
        std::lock_guard lock(mutex_);
        const auto found = channels_.find(channel);
        // One waiting job covers whatever happens before it runs: three members joining in quick
        // succession cause a single push to each member, naming all three.
        if (found == channels_.end() || found->second.statusQueued) return;
        found->second.statusQueued = true;
    }
    later([this, channel] { tellEveryMember(channel); });
}

void ServedChannels::tellEveryMember(const std::string& channel) {
    Shown shown;
    nlohmann::json change = nlohmann::json::object();
    {
        std::lock_guard lock(mutex_);
        const auto found = channels_.find(channel);
        if (found == channels_.end()) return;
        Served& served = found->second;
        // Cleared under the same lock that takes the snapshot: an earlier change is in this push,
        // and a later one queues the next.
        served.statusQueued = false;
        const std::string owner = lowerCase(served.owner);
        // The change is the difference from what was told last. With ann and bob told and bob and
        // cem now members, cem is connected and ann disconnected; someone who came and went in
        // between appears in neither list.
        nlohmann::json connected = nlohmann::json::array(), disconnected = nlohmann::json::array();
        for (const auto& name : served.members)
            if (served.told.count(name) == 0)
                connected.push_back({{"n", name}, {"r", name == owner ? kOwnerRole : 0}});
        for (const auto& name : served.told)
            if (served.members.count(name) == 0) disconnected.push_back(name);
        if (!connected.empty()) change["connected"] = std::move(connected);
        if (!disconnected.empty()) change["disconnected"] = std::move(disconnected);
        // The present members become both the receivers of this push and the base of the next
        // difference.
        served.told = served.members;
        shown = Shown{served.location, served.options, owner, served.told, served.namesSubscribers};
    }
    const auto imageType = imageTypeOf(shown.location->username());
    // One signature for the members, one more for the owner among them.
    std::optional<SubscribeAnswerer::SignedBody> forMembers, forOwner;
    for (const auto& member : shown.told) {
        // The two bodies differ in the role alone, and each is signed when first needed: an owner
        // with 50 other members takes 2 signatures for 51 pushes.
        auto& body = member == shown.owner ? forOwner : forMembers;
        if (!body) {
            body = signer_.signedBody(statusBody(shown, member == shown.owner ? kOwnerRole : 0, change, imageType));
            std::lock_guard lock(mutex_);
            ++work_.signatures;
        }
        push(member, *body);
    }
}

// A refused user is no member, so he gets the offline status with the reason added.
void ServedChannels::tellRefused(const std::string& member, const std::string& channel) {
    tellOffline(member, channel, {{"error", std::string(P::errorInvalidPassword())}});
}

void ServedChannels::tellOffline(const std::string& member, const std::string& channel, const nlohmann::json& more) {
    const auto served = location(channel);
    // The channel may be unknown by the time the queued work runs; then nobody is told.
    if (!served) return;
    {
        std::lock_guard lock(mutex_);
        ++work_.signatures;
    }
    push(member, signer_.signedBody(StatusPushes::channelStatus(served->username(), "offline", 0, more)));
}

void ServedChannels::push(const std::string& member, const SubscribeAnswerer::SignedBody& body) {
    std::string connectionId;
    {
        std::lock_guard lock(mutex_);
        // A signed body can go to many members, but each packet gets a connection id of its own.
        // The count is of attempts, as the result of the sending is not looked at.
        connectionId = "channel-status-" + std::to_string(++work_.pushes);
    }
    supernode_.sendToPipeOf(member, signer_.packetOf(body, connectionId));
}

// Voice goes to members whose relay address can be read; the others are left out. The names are
// copied first, so the relays and the key lookup are asked without the lock.
std::vector<ChannelLocation::Member> ServedChannels::membersOf(const std::string& channel) const {
    std::set<std::string> names;
    std::string owner;
    {
        std::lock_guard lock(mutex_);
        const auto found = channels_.find(channel);
        if (found == channels_.end()) return {};
        names = found->second.members;
        owner = lowerCase(found->second.owner);
    }
    std::vector<ChannelLocation::Member> members;
    for (const auto& name : names) {
        // "UDP 127.0.0.1:<port> <rank>"
        const std::string relay = relays_.locationOf(name);
        const size_t colon = relay.rfind(':'), blank = relay.rfind(' ');
        if (relay.size() < 5 || colon == std::string::npos || blank == std::string::npos || blank < colon) continue;
        auto key = std::make_shared<RsaKeyPublicImpl>();
        // A member whose key text cannot be had or read stays in the list with a null key.
        if (!keyOf_ || !key->deserialize(keyOf_(name))) key = nullptr;
        members.push_back({name, relay.substr(4, colon - 4), std::stoi(relay.substr(colon + 1, blank - colon - 1)),
                           std::move(key), name == owner ? kOwnerRole : 0});
    }
    return members;
}

// Members without a relay are listed here too, unlike in membersOf().
std::vector<std::pair<std::string, int>> ServedChannels::rosterOf(const std::string& channel) const {
    std::lock_guard lock(mutex_);
    const auto found = channels_.find(channel);
    if (found == channels_.end()) return {};
    const std::string owner = lowerCase(found->second.owner);
    std::vector<std::pair<std::string, int>> roster;
    for (const auto& name : found->second.members) roster.emplace_back(name, name == owner ? kOwnerRole : 0);
    return roster;
}

void ServedChannels::tellStatus(const std::string& member, const std::string& channel) {
    Shown shown;
    {
        std::lock_guard lock(mutex_);
        const auto found = channels_.find(channel);
        // A member not yet among those told has a status to all still waiting, which will reach
        // him; telling him now would give a list without him.
        if (found == channels_.end() || found->second.told.count(member) == 0) return;
        const Served& served = found->second;
        // The list last told is used instead of the present members, so the hash fits what the
        // others know, and a waiting change follows in its own push.
        shown = Shown{served.location, served.options, lowerCase(served.owner), served.told, served.namesSubscribers};
        ++work_.signatures;
    }
    const int roles = member == shown.owner ? kOwnerRole : 0;
    push(member, signer_.signedBody(statusBody(shown, roles, nlohmann::json::object(),
                                               imageTypeOf(shown.location->username()))));
}

nlohmann::json ServedChannels::statusBody(const Shown& shown, int roles, const nlohmann::json& change,
                                          const std::optional<std::string>& imageType) const {
    // The fixed entries are laid over the change. Count and hash both come from the told list,
    // which already includes the change, so they describe the list as it is after applying it.
    nlohmann::json more = change;
    more.update({{P::location(), nlohmann::json::array({shown.location->location(kLocationRank)})},
                 {"channel_options", shown.options},
                 {"role", roles},
                 {"votes", kVotesOfAMember},
                 {"listhash", listHashOf(shown.told)}});
    if (shown.namesSubscribers) more[P::subscribers()] = shown.told;
    // A key that cannot be serialized is left out, and the status goes without it.
    if (const auto key = shown.location->publicKey()->serialize()) more[P::publicKey()] = *key;
    if (imageType) more[P::img()] = *imageType;
    return StatusPushes::channelStatus(shown.location->username(), "online", static_cast<int>(shown.told.size()),
                                       more);
}

std::optional<std::string> ServedChannels::imageTypeOf(const std::string& channelUsername) const {
    ImageTypeLookup lookup;
    {
        std::lock_guard lock(mutex_);
        // The copy keeps the function alive through the call below, even if another thread
        // replaces it meanwhile.
        lookup = imageTypeOf_;
    }
    // Asked outside the lock: the lookup reads another server's records.
    if (!lookup) return std::nullopt;
    return lookup(channelUsername);
}

}  // namespace tovik::testnet
