#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tovik {

class RsaKeyPublic;

// One account of the user: who signs in, on which network, and what this client
// keeps for it. Every accessor locks the entry, so an entry may be shared
// between threads.
class AccountEntry {
public:
    AccountEntry() = default;
    AccountEntry(std::string username, std::string network, bool mesh);

    std::string username() const;
    void setUsername(std::string value);
    // The enterprise network's name; empty for a consumer account.
    std::string network() const;
    void setNetwork(std::string value);
    // Whether this is an enterprise account.
    bool mesh() const;
    void setMesh(bool value);
    // The enterprise network's servers configuration (JSON text) as last
    // downloaded, or empty.
    std::string serversConfig() const;
    void setServersConfig(std::string value);
    // The ContactStatus the user chose for this account: 1 (available) for a new one.
    int onlineStatus() const;
    void setOnlineStatus(int value);
    // The name and ContactType of the contact last selected on this account; an
    // empty name for none.
    std::string lastActiveContact() const;
    int lastActiveContactType() const;
    // Solo mode: the user talks to the last selected contact only.
    bool soloMode() const;
    void setSoloMode(bool value);
    // When the user was last asked to complete the profile, seconds since
    // 2001-01-01; 0 for never.
    double lastProfilePrompt() const;
    void setLastProfilePrompt(double value);

    // The user name; for an enterprise account with a network, the user name, the
    // network and, unless the network already holds it, the current enterprise
    // domain, with no separators.
    std::string getFullName() const;
    // The user name, or "user@network" when the account has a network name.
    std::string usernameAndNetwork() const;
    // The configuration keys of the enterprise channels the user connected and
    // disconnected on this device.
    std::string connectedChannelsKey() const { return usernameAndNetwork() + "_connectedChannels"; }
    std::string disconnectedChannelsKey() const { return usernameAndNetwork() + "_disconnectedChannels"; }

    // The login server's public key as set in Constants::loginServerKey() (by
    // default the deployment's built-in key), made once per key text; nullptr, with
    // an error log, when that text gives no valid key. Any thread.
    static std::shared_ptr<RsaKeyPublic> consumerServerPublicKey();

private:
    mutable std::mutex mutex_;
    std::string username_;
    std::string network_;
    bool mesh_ = false;
    std::string serversConfig_;
    double lastProfilePrompt_ = 0;
    int onlineStatus_ = 1;
    std::string lastActiveContact_;
    int lastActiveContactType_ = 0;
    bool soloMode_ = false;
    friend class AccountManager;
};

// The accounts of this client and which one is active. Class operations, safe
// from any thread.
class AccountManager {
public:
    AccountManager() = delete;

    // The active account; an empty entry while none was chosen, never null.
    static std::shared_ptr<AccountEntry> getActiveAccount();
    static void setActiveAccount(std::shared_ptr<AccountEntry> entry);

    // The active account's servers configuration, or nothing when it has none.
    static std::optional<std::string> getCurrentServersConfig();
    static void setCurrentServersConfig(const std::string& text);

    static std::string getFullName();
    static std::string getFullNameForAccount(const AccountEntry& entry);

    // Whether a stored account (the active one included) has that user name
    // (ignoring case) and network. Least form: the stored accounts are those
    // added with addAccount.
    static bool accountExists(const std::string& username, const std::string& network);
    static void addAccount(std::shared_ptr<AccountEntry> entry);

    // Record the status, or the last selected contact, on the active account.
    static void setOnlineStatus(int status);
    static void setLastContact(const std::string& name, int contactType);
};

}  // namespace tovik
