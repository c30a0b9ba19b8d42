#pragma once

#include "kit/dispatch/DispatchQueue.h"
#include "testnet/ChannelLocation.h"
#include "testnet/SubscribeAnswerer.h"
#include "testnet/Supernode.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tovik::testnet {

class ClientRelays;

// The channels the network serves from locations of its own, as the service
// serves a moderated channel: each one a ChannelLocation with a key pair of its
// own, reached through the supernode's pipes as well. A client that subscribes to
// one through the supernode ("subscribe" naming it among its "channels", or on the
// smart road its "channel_connect" naming it) is a
// member from then on and hears, signed by the supernode, the channel's status:
// online, its location, its key, its options, his votes left and his own roles
// ("role": the owner's bit for the owner), told again to every member whenever one
// joins or leaves, with who did and the hash of the user list after it, and the
// channel's user list names them all. A member who subscribes again is told the
// status alone: the others hear nothing new.
//
// The statuses go out on a queue of their own, off the supernode's I/O thread that
// carries the voice, requests and answers: a burst of joins costs that thread only
// their records. The queue tells every member one status for all the joins and
// leaves since the last one it told ("connected", "disconnected"), its body signed
// once (once more for the owner, whose roles differ), so that a hundred members
// joining at once cost about a hundred pushes, not five thousand signatures.
// Voice passes on among the members, to
// their relays (ChannelLocation::relayVoiceAmong), and a mute or unmute the
// location grants is told to its user down his pipe.
//
// A channel the password lookup names a password-only hash for is the service's
// protected channel: a subscribe must carry, right after its name, the user's
// hash of it (the MD5 of that hash and the user name in capitals). One without it
// makes no member and is told the channel's status "offline" with the error
// "invalid password"; on the smart road the "channel_connect" carries the
// password-only hash itself ("passhash"). A member's "part_unsubscribe" or
// "channel_disconnect" naming the channel ends his membership, and he is told its
// status "offline".
//
// The smart road's "channel_connect" is the member's standing connection: the
// supernode keeps it for him, as it keeps his list, until his "channel_disconnect"
// (or "part_unsubscribe") of it or his leaving it, and tells him the channel's
// status again at each sign-in of his (his first own "status_update" after a
// sign-out or the loss of his pipes): a client on that road subscribes to nothing
// at sign-in, and to a conversation never.
//
// Watches the supernode's requests and answers none itself, on the supernode's
// I/O thread; every operation is safe from any thread. Must not outlive the
// supernode, the relays or the signer.
class ServedChannels {
public:
    using KeyLookup = std::function<std::string(const std::string& username)>;
    // The channel's password-only hash; "" for an open channel.
    using PasswordLookup = std::function<std::string(const std::string& channel)>;
    // Who may send the channel pictures, as its profile says ("open", "premod",
    // "admin"; "" for nobody).
    using ImageTypeLookup = std::function<std::string(const std::string& channel)>;
    ServedChannels(Supernode& supernode, ClientRelays& relays, const SubscribeAnswerer& signer, KeyLookup keyOf);
    ~ServedChannels();

    // Serves the channel named so, owned by the user, with these options
    // (ChannelOption bits), from now on; nullptr when its location cannot listen.
    // A channel served already keeps its location.
    std::shared_ptr<ChannelLocation> serve(const std::string& name, const std::string& owner, int options);
    // From now on the channel's status names its members as its "subscribers", as a
    // conversation's status does (the clients make its picture of theirs).
    void nameSubscribersOf(const std::string& channel);
    // From now on subscribes to protected channels are checked (see above).
    void checkPasswordsWith(PasswordLookup passwordOf);
    // From now on the channel's status tells its picture rule ("img") as the lookup
    // gives it, as the service tells it from the channel's profile.
    void tellImageTypesWith(ImageTypeLookup imageTypeOf);
    // The channel's profile changed: its members are told its status again.
    void profileChanged(const std::string& channel);
    // The channel's type changed in the directory: its status tells these options
    // from now on, told again to its members. Nothing for a channel not served.
    void optionsChanged(const std::string& channel, int options);
    // The user is no longer a member of the channel: he is told its status
    // "offline", the members left its status again.
    void part(const std::string& member, const std::string& channel);
    // The channel's location; nullptr for one not served.
    std::shared_ptr<ChannelLocation> location(const std::string& name) const;
    // What the channels' statuses cost so far.
    struct StatusWork {
        int signatures = 0;
        int pushes = 0;
    };
    StatusWork statusWork() const;

    ServedChannels(const ServedChannels&) = delete;
    ServedChannels& operator=(const ServedChannels&) = delete;

private:
    struct Served {
        std::shared_ptr<ChannelLocation> location;
        std::string owner;
        int options = 0;
        std::set<std::string> members;  // lower-case names
        // The members as the last status to them all named them: the next one
        // tells the change from these.
        std::set<std::string> told;
        // A status to every member waits on the queue and has not begun.
        bool statusQueued = false;
        int answererNumber = 0;
        bool namesSubscribers = false;
    };
    // What a status shows of its channel, taken under the mutex.
    struct Shown {
        std::shared_ptr<ChannelLocation> location;
        int options = 0;
        std::string owner;
        std::set<std::string> told;
        bool namesSubscribers = false;
    };

    void observe(const ReceivedRequest& request);
    // The members as the location passes voice on to them.
    std::vector<ChannelLocation::Member> membersOf(const std::string& channel) const;
    // Every member, reached through a relay or not, with his roles: the channel's user list.
    std::vector<std::pair<std::string, int>> rosterOf(const std::string& channel) const;
    // Runs the work on the status queue, after the work queued before it; nothing
    // once the channels are ending.
    void later(std::function<void()> work);
    // Queues a status to every member of the channel, unless one waits already.
    void queueStatusToAll(const std::string& channel);
    // The status queue's: the channel's status, with the number of its members, the
    // change to them since the last ("connected", "disconnected") and the hash of
    // the list as it now stands ("listhash"), to each of them.
    void tellEveryMember(const std::string& channel);
    // The status queue's: the channel's status as its members were last told it, to
    // one of them; nothing for one not told yet, whom the next status to all tells.
    void tellStatus(const std::string& member, const std::string& channel);
    // The status body for a member with these roles; the picture rule as looked up.
    nlohmann::json statusBody(const Shown& shown, int roles, const nlohmann::json& change,
                              const std::optional<std::string>& imageType) const;
    std::optional<std::string> imageTypeOf(const std::string& channelUsername) const;
    void push(const std::string& member, const SubscribeAnswerer::SignedBody& body);
    void tellRefused(const std::string& member, const std::string& channel);
    // The member's own status came: at the first since he signed in, he is told the
    // status of each channel of his standing connections.
    void arrive(const std::string& member);
    // The smart road's "channel_connect" of a channel served here, with its
    // password-only hash ("passhash") for a protected one.
    void connectBySmartRoad(const std::string& member, const nlohmann::json& body);
    // The member joins the channels that let him in (lower-case names), and hears
    // the others refuse him.
    void admit(const std::string& member, const std::vector<std::string>& joined,
               const std::vector<std::string>& refused);
    // The member's "part_unsubscribe" or "channel_disconnect" of channels served
    // here: no longer a member of them, he is told each one's status "offline".
    void leave(const std::string& member, const std::vector<std::string>& names);
    void tellOffline(const std::string& member, const std::string& channel, const nlohmann::json& more);
    // Whether the proof (the hash the subscribe carries with the channel's name, or
    // null) is the member's proof of the channel's password; always for an open channel.
    bool passwordProven(const std::string& name, const nlohmann::json& proof, const std::string& member) const;

    Supernode& supernode_;
    ClientRelays& relays_;
    const SubscribeAnswerer& signer_;
    const KeyLookup keyOf_;
    PasswordLookup passwordOf_;
    ImageTypeLookup imageTypeOf_;
    int answererNumber_ = 0;
    int pipesClosedNumber_ = 0;
    mutable std::mutex mutex_;
    // Lower-case channel name -> the channel.
    std::map<std::string, Served> channels_;
    // Lower-case member name -> the lower-case names of the channels of his standing
    // connections.
    std::map<std::string, std::set<std::string>> standing_;
    // Lower-case names of the members whose own status came since they last signed
    // out or lost their pipes.
    std::set<std::string> signedIn_;
    StatusWork work_;
    bool ending_ = false;
    const std::shared_ptr<kit::DispatchQueue> statuses_;
};

}  // namespace tovik::testnet
