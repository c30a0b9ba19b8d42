#pragma once

#include "testnet/Supernode.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace tovik::testnet {

class ClientRelays;
class SubscribeAnswerer;

// Presence between the clients signed in to the supernode: a client's own
// "status_update" through its pipe makes it present. Two clients whose
// contact-list "subscribe" commands (as users or awaiting authorization) or
// smart-supernode "add_contact" edits name each other hear each other: a "status_update" signed by the supernode, the
// client's own body with its name, its public key (when the lookup knows it) and
// its relay location (never the port it sends from), down each listener's own
// pipe; at once when the second of them subscribes, and at every later status.
// A "check_user" for a contact that is present brings the asker its status again.
// A client leaves with a full "unsubscribe" (a sign-out) or when the last pipe of
// its user closes: its listeners hear its last own status as "offline", without
// addresses (or, for a user the push service can wake who lost his pipe, as
// "standby" at its relay location, where the supernode's store keeps what is
// sent to it), and it is present again at its next status; one that lost its
// pipe (not signed out) is present again with the status it left with as soon as
// it subscribes or its "reconnect" is accepted through a new pipe.
// A client that names another who does not name it asks to become its contact:
// its status goes to the other as soon as both are present (the requester's last as
// "offline" when he has gone since he asked), and again whenever the
// other comes anew (a sign-in after a sign-out, or a program started again, also
// one that resumes the session of a program that ended without signing out: these
// keep none of the requests told before) and whenever the client names him again,
// until he names it too (accepts), declines it ("decline" in a "subscribe", or the
// smart supernode's "decline_contact" or "block_contact"), or the client withdraws
// it ("part_unsubscribe" of the user, or "remove_contact"; a request made after that
// is a new one).
//
// Watches the supernode's requests and answers none; put it before the
// answerers that take "subscribe" and "status_update". Runs on the supernode's
// I/O thread; must not outlive the supernode, the relays or the signer.
class ClientPresence {
public:
    using KeyLookup = std::function<std::string(const std::string& username)>;
    ClientPresence(Supernode& supernode, ClientRelays& relays, const SubscribeAnswerer& signer, KeyLookup keyOf = {});
    ~ClientPresence();

    // A user who is no client of this supernode (a peer of testnet's own at its
    // own location): present from now on, and a contact of everyone who names it.
    // It hears nobody.
    void addPeer(const std::string& username, const std::string& location);

    // A user who is no client of this supernode and has gone (last seen offline)
    // who names the subject: his request waits for the subject as a gone client's
    // does, told now when the subject is present and again whenever he comes anew,
    // until he declines it. So a test gives a user many requests without a client
    // program for each requester.
    void addRequester(const std::string& requester, const std::string& subject);

    // The client subscribed or reconnected through a new pipe (its own
    // subscription, an accepted "reconnect"): when it lost its pipe without
    // signing out, it is present again with the status it left with, until its next,
    // and is told again the requests that wait for it. A program that subscribed
    // (`anew`) while the network still holds the last one's pipe is told them again too.
    void resume(const std::string& username, bool anew);

    // Whether the user, when the last pipe of his closes (not at a sign-out), is
    // shown "standby" rather than "offline", as the service shows a client it can
    // wake with a push. Until this is set, a user is when his subscribe gave a
    // push token.
    void setStandbyWhenGone(const std::string& username, bool standby);

    // Whether the user lost his pipe and is shown "standby" since.
    bool isOnStandby(const std::string& username) const;

    // The feature bits (the status's "f") that the user's status reaches listeners
    // without, as the status of an older client that lacks them; 0, the default,
    // passes the client's own.
    void setWithheldFeatures(const std::string& username, int64_t bits);

    // The presence pushes sent, in order: {"to", "about"}.
    std::vector<nlohmann::json> pushes() const;

    ClientPresence(const ClientPresence&) = delete;
    ClientPresence& operator=(const ClientPresence&) = delete;

private:
    void observe(const ReceivedRequest& request);
    // A client asks after a contact ("check_user"): it hears the contact's
    // presence again when the contact is present.
    void check(const std::string& asker, const std::string& subject);
    // The user is no longer present; its listeners hear it offline, or standby.
    void leave(const std::string& username, bool signedOut);
    void tell(const std::string& listener, const std::string& subject, nlohmann::json body);
    // Both name each other. The lock is held.
    bool mutualLocked(const std::string& one, const std::string& other) const;
    // The subject came anew (signed in, or back through a new pipe), keeping none
    // of the requests told to him before: each one that waits is told again. The
    // lock is held.
    void retellRequestsLocked(const std::string& subject,
                              std::vector<std::tuple<std::string, std::string, nlohmann::json>>& heard);
    // The requester no longer names those of the subjects who do not name him.
    void withdraw(const std::string& requester, const std::vector<std::string>& subjects);
    // The subject declined the requests of these requesters.
    void decline(const std::string& subject, const std::vector<std::string>& requesters);
    // The requester's status for the subject, once in the subject's stay, when the
    // subject is present, does not name the requester and has not declined him: as it
    // stands, or the last one, offline and without addresses, of a requester who has
    // gone. The lock is held.
    void requestLocked(const std::string& requester, const std::string& subject,
                       std::vector<std::tuple<std::string, std::string, nlohmann::json>>& heard);

    Supernode& supernode_;
    ClientRelays& relays_;
    const SubscribeAnswerer& signer_;
    const KeyLookup keyOf_;
    int answererNumber_ = 0;
    int pipesClosedNumber_ = 0;
    mutable std::mutex mutex_;
    // Lower-case names: the last own status body of each present client, and who
    // listens to whom.
    std::map<std::string, nlohmann::json> present_;
    // The last own status of those who left, until they are back.
    std::map<std::string, nlohmann::json> departed_;
    // The last own status of everyone who was present, signed out or not: a
    // request waits for its subject also when its requester has gone.
    std::map<std::string, nlohmann::json> lastStatus_;
    // Whether the user is shown "standby" when he loses his pipe. The lock is held.
    bool wakeableLocked(const std::string& username) const;

    // Lower-case names of the users set to be shown "standby" (true) or "offline"
    // (false) when they lose their pipe.
    std::map<std::string, bool> wakeable_;
    // Lower-case names -> the feature bits withheld from their status.
    std::map<std::string, int64_t> withheldFeatures_;
    std::map<std::string, std::set<std::string>> listeners_;
    // Lower-case names of the peers -> their locations.
    std::map<std::string, std::string> peers_;
    // (requester, subject) pairs told since the subject last came.
    std::set<std::pair<std::string, std::string>> toldRequests_;
    // (requester, subject) pairs the subject declined.
    std::set<std::pair<std::string, std::string>> declined_;
    // Lower-case names -> the (connection id, confirmation id) of the last request
    // of theirs that named users: a copy of it is no new naming.
    std::map<std::string, std::pair<std::string, std::string>> lastNaming_;
    std::vector<nlohmann::json> pushes_;
    int pushesMade_ = 0;
};

}  // namespace tovik::testnet
