#pragma once

#include "foundation/Signaler.h"
#include "foundation/Trigger.h"
#include "signin/LoginServerError.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

class AccountEntry;
class LoginServerEntry;
class NetworkAddress;
class QAsyncSocket;
class RsaKeyPublic;

// One login server's attempt in the race. Its fields are the race's to read and
// change, under the race's lock.
class SocketEntry {
public:
    SocketEntry(std::shared_ptr<QAsyncSocket> socket, std::shared_ptr<NetworkAddress> address,
                std::shared_ptr<RsaKeyPublic> serverPublicKey);

    // Entries of equal addresses are equal.
    bool isEqual(const SocketEntry& other) const;
    size_t hash() const;

    bool connected = false;
    std::shared_ptr<QAsyncSocket> socket;  // none once failed or cleared
    std::shared_ptr<NetworkAddress> networkAddress;
    std::shared_ptr<RsaKeyPublic> serverPublicKey;
    std::optional<std::string> jsonResult;
    std::optional<LoginServerError> socketError;
};

// "logon_init" to every login server at once: one task per server on the default
// global queue, each with its own connection; the first server that answers wins
// and its connection carries "logon". The caller (the command thread) waits at most
// 20 s; the race ends early when a server answers, when every server has failed,
// or when the sign-in's cancel trigger fires. Outcomes after the end are ignored.
//
// Made and raced by the caller, then dropped; tasks that still run hold it.
class MutliLoginConnector : public std::enable_shared_from_this<MutliLoginConnector> {
public:
    MutliLoginConnector(std::vector<std::shared_ptr<LoginServerEntry>> serversList,
                        std::shared_ptr<AccountEntry> account, std::string command);
    ~MutliLoginConnector();

    // Runs the race and waits for it: YES when an answer won.
    bool multiLogonSendCommand(const std::shared_ptr<Trigger>& trigger);

    // The outcome, once the race is over.
    bool finished() const { return finished_; }
    bool tls() const;
    std::optional<LoginServerError> errorResult() const;
    std::shared_ptr<QAsyncSocket> socket() const;
    std::shared_ptr<NetworkAddress> activeAddress() const;
    std::optional<nlohmann::json> jsonResponse() const;

    MutliLoginConnector(const MutliLoginConnector&) = delete;
    MutliLoginConnector& operator=(const MutliLoginConnector&) = delete;

private:
    void multiLoginSetup(const std::shared_ptr<Trigger>& trigger);
    void runEntry(const std::shared_ptr<SocketEntry>& entry);
    bool connectToMulti(const std::shared_ptr<SocketEntry>& entry);
    void sendCommand(const std::shared_ptr<SocketEntry>& entry);
    void sendComplete(const std::shared_ptr<SocketEntry>& entry);
    void noResponse();
    // Ends the race with no winner at once.
    void cancelled();
    using Sockets = std::vector<std::shared_ptr<QAsyncSocket>>;
    // Records the entry's outcome; the sockets of the losers, to close.
    Sockets decideLocked(const std::shared_ptr<SocketEntry>& entry);
    // Clears every entry but the one kept; their sockets, to close.
    Sockets clearMultiLoginSocketsLocked(const std::shared_ptr<SocketEntry>& keep);
    void finishLocked();

    const std::vector<std::shared_ptr<LoginServerEntry>> serversList_;
    const std::shared_ptr<AccountEntry> ae_;
    const std::string command_;
    std::atomic<bool> finished_{false};
    mutable std::mutex mutex_;  // the lock of arraySockets: guards the race and its entries
    std::vector<std::shared_ptr<SocketEntry>> arraySockets_;
    bool tls_ = false;
    std::optional<LoginServerError> errorResult_;
    std::shared_ptr<QAsyncSocket> socket_;
    std::shared_ptr<NetworkAddress> activeAddress_;
    std::optional<nlohmann::json> jsonResponse_;
    std::shared_ptr<Trigger> trigger_;
    Trigger::Block triggerMultiLogin_;
    Signaler signaler_;
};

}  // namespace tovik
