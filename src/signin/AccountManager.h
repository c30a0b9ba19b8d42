#pragma once

#include "foundation/ContainerElement.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

class Contact;
class LoginServers;
class NetworkAddress;
class RsaKeyPublic;

// One account of the user: who signs in, on which network, and what this client
// keeps for it. Every accessor locks the entry, so an entry may be shared
// between threads.
//
// Two entries are the same account when their full names are equal ignoring
// case; toString() names an account for logs and never shows the credential.
class AccountEntry {
public:
    AccountEntry() = default;
    AccountEntry(std::string username, std::string network, bool mesh);
    AccountEntry(std::string username, std::string password, std::string network, bool mesh);

    std::string username() const;
    void setUsername(std::string value);
    // The credential: the lower-case MD5 hex of the password, or empty.
    std::string password() const;
    void setPassword(std::string value);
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
    // The custom status text the user set on this account; empty for none.
    std::string customStatusText() const;
    void setCustomStatusText(std::string value);
    // The name and ContactType of the contact last selected on this account; an
    // empty name for none.
    std::string lastActiveContact() const;
    int lastActiveContactType() const;
    void setLastActiveContact(std::string name, int contactType);
    // When the user was last asked to complete the profile, seconds since
    // 2001-01-01; 0 for never.
    double lastProfilePrompt() const;
    void setLastProfilePrompt(double value);
    // What the login server pushed during this run; not stored.
    std::shared_ptr<const nlohmann::json> serverSettings() const;
    void setServerSettings(std::shared_ptr<const nlohmann::json> value);
    // The ClientErrorCode of this run's last sign-in failure; not stored.
    int lastError() const;
    void setLastError(int value);
    bool soloMode() const;
    void setSoloMode(bool value);
    // Whether a sign-in ever completed; an account without one is forgotten at the
    // next launch.
    bool everSuccessfullyLoggedIn() const;
    void setEverSuccessfullyLoggedIn(bool value);
    // Whether password() already holds the MD5 hex form; not stored.
    bool passwordIsHashed() const;
    void setPasswordIsHashed(bool value);
    bool profileSet() const;
    void setProfileSet(bool value);
    // The enterprise account's own login servers; nullptr until it has some.
    std::shared_ptr<LoginServers> loginServers() const;
    void setLoginServers(std::shared_ptr<LoginServers> value);
    // Per-user playback gains: user name to {"gain": integer, "ts": seconds since
    // 2001-01-01}.
    nlohmann::json gains() const;
    void setGains(nlohmann::json value);

    // The user name; for an enterprise account with a network, the user name, the
    // network and, unless the network already holds it, the current enterprise
    // domain, with no separators.
    std::string getFullName() const;
    // The names of this account's entries in the key-value store.
    std::string getContactsFilename() const;
    std::string getConversationsFilename() const;
    // The MD5 of getFullName() in hex, made once per full name: the hub reads the
    // store names for nearly every contact it touches.
    std::string fullNameHash() const;
    // The user name, or "user@network" when the account has a network name.
    std::string usernameAndNetwork() const;
    // The enterprise network's name, with the enterprise suffix when it has no
    // "."; nothing for a consumer account.
    std::optional<std::string> networkNameFq() const;
    // Same user name ignoring case, and both networks empty or equal ignoring case.
    bool sameAccount(const std::string& username, const std::string& network) const;
    std::string toString() const;
    // The configuration keys of the enterprise channels the user connected and
    // disconnected on this device.
    std::string connectedChannelsKey() const { return usernameAndNetwork() + "_connectedChannels"; }
    std::string disconnectedChannelsKey() const { return usernameAndNetwork() + "_disconnectedChannels"; }

    bool operator==(const AccountEntry& other) const;
    size_t hash() const;
    // Orders accounts by full name ignoring case; a null side sorts first.
    static Comparator<std::shared_ptr<AccountEntry>> getCompareBlock();

    // The enterprise account's own list, the consumer network's list for every
    // consumer account.
    std::shared_ptr<LoginServers> getLoginServersList() const;
    // Makes the address the primary login server of getLoginServersList(), then
    // saves the accounts.
    void setPrimaryLoginServer(const std::shared_ptr<NetworkAddress>& address);
    // Replaces the enterprise account's list, or the consumer list (with the
    // built-in key), then saves the accounts.
    void setLoginServersList(const std::vector<std::shared_ptr<NetworkAddress>>& servers);

    // The login server's public key as set in Constants::loginServerKey() (by
    // default the deployment's built-in key), made once per key text; nullptr, with
    // an error log, when that text gives no valid key. Any thread.
    static std::shared_ptr<RsaKeyPublic> consumerServerPublicKey();

private:
    mutable std::mutex mutex_;
    std::string username_;
    std::string password_;
    std::string network_;
    std::string serversConfig_;
    std::string lastActiveContact_;
    std::shared_ptr<const nlohmann::json> serverSettings_;
    int lastError_ = 0;
    int lastActiveContactType_ = 0;
    bool mesh_ = false;
    bool soloMode_ = false;
    bool everSuccessfullyLoggedIn_ = false;
    bool passwordIsHashed_ = false;
    double lastProfilePrompt_ = 0;
    int onlineStatus_ = 1;
    std::string customStatusText_;
    std::shared_ptr<LoginServers> loginServers_;
    bool profileSet_ = false;
    nlohmann::json gains_ = nlohmann::json::object();
    // fullNameHash()'s last answer and the full name it is for.
    mutable std::mutex nameHashMutex_;
    mutable std::string hashedFullName_;
    mutable std::string fullNameHash_;
    friend class AccountManager;
};

// The accounts stored on this device, in the configuration under "accounts", and
// the active one. Class operations, synchronous and safe from any thread; the
// first of them loads the stored accounts and from then on answers the
// configuration's ActiveAccount.
//
// Locks: the list lock (re-entrant) before the account-data lock, and both before
// the configuration's own lock. Each account's credential lives in the keychain,
// never in the configuration.
class AccountManager {
public:
    AccountManager() = delete;

    // Rebuilds the list and the active account from the configuration.
    static void loadAccounts();
    // Writes the list, the active account's name and network and the consumer
    // login-server list into the configuration and saves it.
    static void saveAccountList();
    // The stored record of the entry, without its credential; nothing for an
    // entry without user name.
    static std::optional<nlohmann::json> accountToJson(const AccountEntry& entry);

    // Stores a new account (made active when none with a user name is), then saves.
    static void addAccount(std::shared_ptr<AccountEntry> entry);
    // The public network's stored account of the user with the password's hash as
    // its credential: a stored one takes the hash, else a new one is stored with it.
    static std::shared_ptr<AccountEntry> storeWithPasswordHash(const std::string& username,
                                                               const std::string& passwordHash);
    // Forgets an account and its credential, then saves.
    static void removeAccount(const std::shared_ptr<AccountEntry>& entry);
    // The active account; an empty entry while none was chosen, never null.
    static std::shared_ptr<AccountEntry> getActiveAccount();
    // Makes a stored account active: the entry takes the stored one's place, with
    // the user-name spelling it was stored with. An unstored one changes nothing.
    static void setActiveAccount(std::shared_ptr<AccountEntry> entry);
    // Empties the active entry.
    static void clearCurrentAccount();
    // Records the status on the active account and saves.
    static void setOnlineStatus(int status);
    // Records the custom status text on the active account and saves.
    static void setCustomStatusText(const std::string& text);

    static std::shared_ptr<AccountEntry> getAccount(const std::string& username, const std::string& network);
    static bool accountExists(const std::string& username, const std::string& network);
    static std::vector<std::shared_ptr<AccountEntry>> getAccountList();
    static size_t count();
    static bool anyMeshAccounts();

    static std::string getFullName();
    static std::string getFullNameForAccount(const AccountEntry& entry);
    static std::string getContactsFilename();
    static std::string getConversationsFilename();

    // Without the consumer or, failing that, the enterprise suffix at its end.
    static std::string normalizeNetworkName(const std::string& network);
    static std::optional<std::string> networkNameFq();
    // The consumer and the enterprise networks' domain suffixes, each with a
    // leading ".".
    static std::string quillmarkName();
    static std::string vemtrixName();

    // The active account's servers configuration, or nothing when it has none.
    static std::optional<std::string> getCurrentServersConfig();
    static void setCurrentServersConfig(const std::string& text);

    // Record, or read back, the last selected contact of the active account.
    static void setLastContact(const std::string& name, int contactType);
    static std::shared_ptr<Contact> getLastContact();

    // The playback gain chosen for a user on the active account; reading it keeps
    // it among the newest.
    static void setGain(int gain, const std::string& user);
    static std::optional<int> getGainForUser(const std::string& user);
    // The 500 newest gain records once there are more than 499.
    static nlohmann::json removeOldGains(const nlohmann::json& gains);

private:
    // The change made to the active account under the account-data lock, then saved.
    static void updateActive(const std::function<void(AccountEntry&)>& change);
};

}  // namespace tovik
