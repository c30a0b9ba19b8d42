#include "signin/AccountManager.h"

#include <algorithm>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/Text.h"

namespace tovik {

AccountEntry::AccountEntry(std::string username, std::string network, bool mesh)
    : username_(std::move(username)), network_(std::move(network)), mesh_(mesh) {}

std::string AccountEntry::username() const {
    std::lock_guard lock(mutex_);
    return username_;
}
void AccountEntry::setUsername(std::string value) {
    std::lock_guard lock(mutex_);
    username_ = std::move(value);
}
std::string AccountEntry::network() const {
    std::lock_guard lock(mutex_);
    return network_;
}
void AccountEntry::setNetwork(std::string value) {
    std::lock_guard lock(mutex_);
    network_ = std::move(value);
}
bool AccountEntry::mesh() const {
    std::lock_guard lock(mutex_);
    return mesh_;
}
void AccountEntry::setMesh(bool value) {
    std::lock_guard lock(mutex_);
    mesh_ = value;
}
std::string AccountEntry::serversConfig() const {
    std::lock_guard lock(mutex_);
    return serversConfig_;
}
void AccountEntry::setServersConfig(std::string value) {
    std::lock_guard lock(mutex_);
    serversConfig_ = std::move(value);
}
double AccountEntry::lastProfilePrompt() const {
    std::lock_guard lock(mutex_);
    return lastProfilePrompt_;
}
void AccountEntry::setLastProfilePrompt(double value) {
    std::lock_guard lock(mutex_);
    lastProfilePrompt_ = value;
}

int AccountEntry::onlineStatus() const {
    std::lock_guard lock(mutex_);
    return onlineStatus_;
}
void AccountEntry::setOnlineStatus(int value) {
    std::lock_guard lock(mutex_);
    onlineStatus_ = value;
}
std::string AccountEntry::lastActiveContact() const {
    std::lock_guard lock(mutex_);
    return lastActiveContact_;
}
int AccountEntry::lastActiveContactType() const {
    std::lock_guard lock(mutex_);
    return lastActiveContactType_;
}
bool AccountEntry::soloMode() const {
    std::lock_guard lock(mutex_);
    return soloMode_;
}
void AccountEntry::setSoloMode(bool value) {
    std::lock_guard lock(mutex_);
    soloMode_ = value;
}

std::string AccountEntry::usernameAndNetwork() const {
    std::lock_guard lock(mutex_);
    return network_.empty() ? username_ : username_ + "@" + network_;
}

std::string AccountEntry::getFullName() const {
    std::string username, network;
    bool mesh;
    {
        std::lock_guard lock(mutex_);
        username = username_;
        network = network_;
        mesh = mesh_;
    }
    if (!mesh || network.empty()) return username;
    std::string domain = Constants::currentMeshDomain();
    if (network.find(domain) != std::string::npos) return username + network;
    return username + network + domain;
}

namespace {

struct Accounts {
    std::mutex mutex;
    std::shared_ptr<AccountEntry> active = std::make_shared<AccountEntry>();
    std::vector<std::shared_ptr<AccountEntry>> stored;
};

Accounts& accounts() {
    static Accounts* instance = new Accounts;  // lives for the process
    return *instance;
}

}  // namespace

std::shared_ptr<AccountEntry> AccountManager::getActiveAccount() {
    std::lock_guard lock(accounts().mutex);
    return accounts().active;
}

void AccountManager::setActiveAccount(std::shared_ptr<AccountEntry> entry) {
    std::lock_guard lock(accounts().mutex);
    accounts().active = entry ? std::move(entry) : std::make_shared<AccountEntry>();
}

std::optional<std::string> AccountManager::getCurrentServersConfig() {
    std::string text = getActiveAccount()->serversConfig();
    if (text.empty()) return std::nullopt;
    return text;
}

void AccountManager::setCurrentServersConfig(const std::string& text) { getActiveAccount()->setServersConfig(text); }

std::string AccountManager::getFullName() { return getFullNameForAccount(*getActiveAccount()); }

std::string AccountManager::getFullNameForAccount(const AccountEntry& entry) { return entry.getFullName(); }

bool AccountManager::accountExists(const std::string& username, const std::string& network) {
    std::lock_guard lock(accounts().mutex);
    auto matches = [&](const std::shared_ptr<AccountEntry>& entry) {
        return !entry->username().empty() && text::equalsIgnoreCase(entry->username(), username) &&
               entry->network() == network;
    };
    return matches(accounts().active) || std::any_of(accounts().stored.begin(), accounts().stored.end(), matches);
}

void AccountManager::addAccount(std::shared_ptr<AccountEntry> entry) {
    if (!entry) return;
    std::lock_guard lock(accounts().mutex);
    accounts().stored.push_back(std::move(entry));
}

void AccountManager::setOnlineStatus(int status) { getActiveAccount()->setOnlineStatus(status); }

void AccountManager::setLastContact(const std::string& name, int contactType) {
    const auto account = getActiveAccount();
    std::lock_guard lock(account->mutex_);
    // Name and type change together, so that no reader sees one without the other.
    account->lastActiveContact_ = name;
    account->lastActiveContactType_ = contactType;
}

}  // namespace tovik
