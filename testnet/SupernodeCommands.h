#pragma once

#include "testnet/Supernode.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tovik::testnet {

// The current supernode's side of the presence and settings commands, answering
// through a Supernode's scripted answers: the split "subscribe" (users, users
// awaiting authorization, channels with their password hashes, the ignore list,
// declines, and the settings), "part_unsubscribe", "unsubscribe", "status_update"
// (the own status, or with "redirect_to" a kick of the user's other sign-ins),
// "sleep", "wake" and "find_node". A request is taken once, however often the
// client's transport resends it. Each is answered {"status":"success"} (or the
// locations for "find_node") unless scripted to fail; other requests are left to
// the Supernode's switches.
//
// A "subscribe" without "keep_existing" replaces the subscriptions: its first part
// clears them and the parts up to the one with "final_part" fill them again. With
// "keep_existing" its names join those held. A "channels" entry is a name or a
// [name, hash] pair; a partial subscribe's whole array [name, hash] counts as one
// protected channel when its second text is an MD5 hex digest.
//
// Answers on the Supernode while it lives, after the answerers added before it. Answers run on the Supernode's
// I/O thread; every other operation may be called from any thread.
class SupernodeCommands {
public:
    explicit SupernodeCommands(Supernode& supernode);
    ~SupernodeCommands();

    // --- Scripting ---
    // The request with this number (1 for the first json request seen; resends of a
    // request, which carry its ids, count once) is answered {"error": text} and
    // changes nothing.
    void failRequest(size_t number, std::string error);
    // While set, requests with this command are answered {"error": error} and change
    // nothing; nullopt takes it back.
    void failCommand(const std::string& command, std::optional<std::string> error);
    // While silent, requests with this command get no answer at all.
    void setSilent(const std::string& command, bool silent);
    // What "find_node" answers for the user: these location texts as given.
    void setLocations(const std::string& username, std::vector<std::string> locations);

    // --- What arrived ---
    // Every json body seen, byte for byte, in arrival order (resends included).
    std::vector<std::string> bodies() const;
    // The bodies taken, in arrival order, each request once: a resend of one already
    // answered (its acknowledgement was late) is the same request again.
    std::vector<std::string> takenBodies() const;
    // The taken bodies of one command.
    std::vector<nlohmann::json> commandsNamed(const std::string& command) const;
    std::set<std::string> users() const;
    std::set<std::string> awaitingAuthorization() const;
    // Channel name -> password hash ("" for an open channel).
    std::map<std::string, std::string> channels() const;
    std::set<std::string> readOnlyChannels() const;
    std::set<std::string> ignoreList() const;
    std::set<std::string> declined() const;
    // The last own "status_update" (without "redirect_to"); null before one.
    nlohmann::json status() const;
    // The settings keys of the "subscribe" commands, the later ones winning.
    nlohmann::json settings() const;
    bool asleep() const;
    // Each kick's "redirect_to" texts, in arrival order.
    std::vector<std::vector<std::string>> redirects() const;
    // Waits (real time, bounded) until at least count json bodies have been seen.
    bool waitForBodies(size_t count, double boundSeconds = 5.0) const;

    SupernodeCommands(const SupernodeCommands&) = delete;
    SupernodeCommands& operator=(const SupernodeCommands&) = delete;

private:
    // The reply body to a request with these ids ("cid/rid"), or nothing to leave it
    // to the switches; an empty text answers nothing. The lock is held.
    std::optional<std::string> replyLocked(const std::string& ids, const nlohmann::json& body);
    // The same for a request seen for the first time and not scripted.
    std::optional<std::string> answerLocked(const nlohmann::json& body);
    void subscribeLocked(const nlohmann::json& body);
    void unsubscribeLocked(const nlohmann::json& body);

    Supernode& supernode_;
    int answererNumber_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<size_t, std::string> failures_;
    // What each request taken so far was answered, by its ids.
    std::map<std::string, std::optional<std::string>> answers_;
    std::set<std::string> silent_;
    std::map<std::string, std::string> failingCommands_;
    std::map<std::string, std::vector<std::string>> locations_;
    std::vector<std::string> bodies_;
    std::vector<std::string> taken_;  // bodies_ without the resends of answered requests
    std::set<std::string> users_;
    std::set<std::string> awaiting_;
    std::map<std::string, std::string> channels_;
    std::set<std::string> readOnly_;
    std::set<std::string> ignores_;
    std::set<std::string> declined_;
    nlohmann::json status_;
    nlohmann::json settings_ = nlohmann::json::object();
    bool asleep_ = false;
    // A replacing "subscribe" has begun and its final part has not come yet.
    bool replacing_ = false;
    std::vector<std::vector<std::string>> redirects_;
};

}  // namespace tovik::testnet
