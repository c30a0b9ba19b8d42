#include "signin/AccountManager.h"

#include <algorithm>

#include "config/ActiveAccount.h"
#include "config/Customization.h"
#include "config/ServersConfig.h"
#include "config/TovikConfig.h"
#include "contacts/ContactList.h"
#include "foundation/Constants.h"
#include "foundation/JsonHelper.h"
#include "foundation/StringHelper.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "kit/storage/Keychain.h"
#include "signin/LoginServers.h"
#include "foundation/NetworkAddress.h"

namespace tovik {

AccountEntry::AccountEntry(std::string username, std::string network, bool mesh)
    : username_(std::move(username)), network_(std::move(network)), mesh_(mesh) {}

AccountEntry::AccountEntry(std::string username, std::string password, std::string network, bool mesh)
    : username_(std::move(username)), password_(std::move(password)), network_(std::move(network)), mesh_(mesh) {}

namespace {

template <typename T>
T locked(std::mutex& mutex, const T& field) {
    std::lock_guard lock(mutex);
    return field;
}

template <typename T>
void lockedSet(std::mutex& mutex, T& field, T value) {
    std::lock_guard lock(mutex);
    field = std::move(value);
}

}  // namespace

std::string AccountEntry::username() const { return locked(mutex_, username_); }
void AccountEntry::setUsername(std::string value) { lockedSet(mutex_, username_, std::move(value)); }
std::string AccountEntry::password() const { return locked(mutex_, password_); }
void AccountEntry::setPassword(std::string value) { lockedSet(mutex_, password_, std::move(value)); }
std::string AccountEntry::network() const { return locked(mutex_, network_); }
void AccountEntry::setNetwork(std::string value) { lockedSet(mutex_, network_, std::move(value)); }
bool AccountEntry::mesh() const { return locked(mutex_, mesh_); }
void AccountEntry::setMesh(bool value) { lockedSet(mutex_, mesh_, value); }
std::string AccountEntry::serversConfig() const { return locked(mutex_, serversConfig_); }
void AccountEntry::setServersConfig(std::string value) { lockedSet(mutex_, serversConfig_, std::move(value)); }
double AccountEntry::lastProfilePrompt() const { return locked(mutex_, lastProfilePrompt_); }
void AccountEntry::setLastProfilePrompt(double value) { lockedSet(mutex_, lastProfilePrompt_, value); }
int AccountEntry::onlineStatus() const { return locked(mutex_, onlineStatus_); }
void AccountEntry::setOnlineStatus(int value) { lockedSet(mutex_, onlineStatus_, value); }
std::string AccountEntry::customStatusText() const { return locked(mutex_, customStatusText_); }
void AccountEntry::setCustomStatusText(std::string value) { lockedSet(mutex_, customStatusText_, std::move(value)); }
std::string AccountEntry::lastActiveContact() const { return locked(mutex_, lastActiveContact_); }
int AccountEntry::lastActiveContactType() const { return locked(mutex_, lastActiveContactType_); }
void AccountEntry::setLastActiveContact(std::string name, int contactType) {
    std::lock_guard lock(mutex_);
    // Name and type change together, so that no reader sees one without the other.
    lastActiveContact_ = std::move(name);
    lastActiveContactType_ = contactType;
}
std::shared_ptr<const nlohmann::json> AccountEntry::serverSettings() const { return locked(mutex_, serverSettings_); }
void AccountEntry::setServerSettings(std::shared_ptr<const nlohmann::json> value) {
    lockedSet(mutex_, serverSettings_, std::move(value));
}
int AccountEntry::lastError() const { return locked(mutex_, lastError_); }
void AccountEntry::setLastError(int value) { lockedSet(mutex_, lastError_, value); }
bool AccountEntry::soloMode() const { return locked(mutex_, soloMode_); }
void AccountEntry::setSoloMode(bool value) { lockedSet(mutex_, soloMode_, value); }
bool AccountEntry::everSuccessfullyLoggedIn() const { return locked(mutex_, everSuccessfullyLoggedIn_); }
void AccountEntry::setEverSuccessfullyLoggedIn(bool value) { lockedSet(mutex_, everSuccessfullyLoggedIn_, value); }
bool AccountEntry::passwordIsHashed() const { return locked(mutex_, passwordIsHashed_); }
void AccountEntry::setPasswordIsHashed(bool value) { lockedSet(mutex_, passwordIsHashed_, value); }
bool AccountEntry::profileSet() const { return locked(mutex_, profileSet_); }
void AccountEntry::setProfileSet(bool value) { lockedSet(mutex_, profileSet_, value); }
std::shared_ptr<LoginServers> AccountEntry::loginServers() const { return locked(mutex_, loginServers_); }
void AccountEntry::setLoginServers(std::shared_ptr<LoginServers> value) {
    lockedSet(mutex_, loginServers_, std::move(value));
}
nlohmann::json AccountEntry::gains() const { return locked(mutex_, gains_); }
void AccountEntry::setGains(nlohmann::json value) {
    lockedSet(mutex_, gains_, value.is_object() ? std::move(value) : nlohmann::json::object());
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

std::string AccountEntry::fullNameHash() const {
    std::string fullName = getFullName();
    std::lock_guard lock(nameHashMutex_);
    if (fullNameHash_.empty() || fullName != hashedFullName_) {
        fullNameHash_ = StringHelper::md5hex(fullName);
        hashedFullName_ = std::move(fullName);
    }
    return fullNameHash_;
}

std::string AccountEntry::getContactsFilename() const { return fullNameHash() + ".contacts"; }

std::string AccountEntry::getConversationsFilename() const {
    return fullNameHash() + ".conversations";
}

std::optional<std::string> AccountEntry::networkNameFq() const {
    if (!mesh()) return std::nullopt;
    std::string name = network();
    if (name.find('.') == std::string::npos) name += AccountManager::vemtrixName();
    return name;
}

bool AccountEntry::sameAccount(const std::string& username, const std::string& network) const {
    const std::string mine = this->network();
    if (!text::equalsIgnoreCase(this->username(), username)) return false;
    if (mine.empty() || network.empty()) return mine.empty() && network.empty();
    return text::equalsIgnoreCase(mine, network);
}

std::string AccountEntry::toString() const {
    std::lock_guard lock(mutex_);
    return fmt::format("{}::{}", username_, network_);
}

bool AccountEntry::operator==(const AccountEntry& other) const {
    return text::equalsIgnoreCase(getFullName(), other.getFullName());
}

size_t AccountEntry::hash() const { return std::hash<std::string>()(text::foldCase(getFullName())); }

Comparator<std::shared_ptr<AccountEntry>> AccountEntry::getCompareBlock() {
    return [](const std::shared_ptr<AccountEntry>& a, const std::shared_ptr<AccountEntry>& b) {
        if (!a || !b) return a ? 1 : (b ? -1 : 0);
        return text::compareIgnoreCase(a->getFullName(), b->getFullName());
    };
}

std::shared_ptr<LoginServers> AccountEntry::getLoginServersList() const {
    if (mesh()) return loginServers();
    return LoginServersConsumer::get();
}

void AccountEntry::setPrimaryLoginServer(const std::shared_ptr<NetworkAddress>& address) {
    auto list = getLoginServersList();
    if (!list) {
        std::lock_guard lock(mutex_);
        if (!loginServers_) loginServers_ = std::make_shared<LoginServers>();
        list = loginServers_;
    }
    list->addPrimary(address);
    AccountManager::saveAccountList();
}

void AccountEntry::setLoginServersList(const std::vector<std::shared_ptr<NetworkAddress>>& servers) {
    if (mesh()) {
        std::shared_ptr<LoginServers> list;
        {
            std::lock_guard lock(mutex_);
            if (!loginServers_) loginServers_ = std::make_shared<LoginServers>();
            list = loginServers_;
        }
        list->setList(servers);
    } else {
        LoginServersConsumer::get()->setList(servers, consumerServerPublicKey());
    }
    AccountManager::saveAccountList();
}

namespace {

// The keychain service of the accounts' credentials; one item per account, named
// by the account's identity (its full name ignoring case).
const std::string kCredentialService = "Tovik account";

std::string credentialAccount(const AccountEntry& entry) { return text::foldCase(entry.getFullName()); }

// The configuration's view of the active account, through the class operations.
class ConfigurationAccount : public ActiveAccount {
public:
    std::string fullName() override { return AccountManager::getFullName(); }
    std::optional<std::string> serversConfig() override { return AccountManager::getCurrentServersConfig(); }
    void setServersConfig(const std::string& text) override { AccountManager::setCurrentServersConfig(text); }
};

struct Accounts {
    std::recursive_mutex listMutex;
    std::recursive_mutex dataMutex;
    std::once_flag loaded;
    std::shared_ptr<AccountEntry> active = std::make_shared<AccountEntry>();
    std::vector<std::shared_ptr<AccountEntry>> list;
};

Accounts& accounts() {
    static Accounts* instance = new Accounts;  // lives for the process
    return *instance;
}

std::string cutAtSuffix(const std::string& network) {
    for (const std::string& suffix : {AccountManager::quillmarkName(), AccountManager::vemtrixName()}) {
        if (const auto at = network.find(suffix); at != std::string::npos) return network.substr(0, at);
    }
    return network;
}

std::string removeAll(std::string text, const std::string& part) {
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
    return text;
}

// Under the list lock.
std::vector<std::shared_ptr<AccountEntry>>::iterator findStored(const AccountEntry& probe) {
    auto& list = accounts().list;
    return std::find_if(list.begin(), list.end(), [&](const auto& stored) { return *stored == probe; });
}

std::shared_ptr<LoginServers> loginServersOf(const nlohmann::json& record, const std::string& serversConfig) {
    auto list = std::make_shared<LoginServers>();
    if (auto servers = JsonHelper::extractNetworkAddresses(record, "servers", true)) {
        list->setList(*servers);
        return list;
    }
    const auto config = ServersConfig::parse(serversConfig);
    const auto login = config ? config->member("login") : std::nullopt;
    if (login && !login->empty())
        list->add(std::make_shared<NetworkAddress>(*login, static_cast<int>(Constants::loginServerPort()), true));
    return list;
}

std::shared_ptr<AccountEntry> entryOf(const nlohmann::json& record) {
    auto entry = std::make_shared<AccountEntry>(
        JsonHelper::stringForKey(record, "username").value_or(""),
        cutAtSuffix(JsonHelper::stringForKey(record, "network").value_or("")), JsonHelper::boolForKey(record, "mesh", false));
    entry->setServersConfig(JsonHelper::stringForKey(record, "serversconfig").value_or(""));
    entry->setLoginServers(entry->mesh() ? loginServersOf(record, entry->serversConfig())
                                         : std::make_shared<LoginServers>());
    entry->setLastActiveContact(JsonHelper::stringForKey(record, "lastactivecontact").value_or(""),
                                static_cast<int>(JsonHelper::integerForKey(record, "lastactivecontacttype", 0)));
    // Missing, the status is online.
    const auto status = JsonHelper::numberForKey(record, "onlinestatus");
    entry->setOnlineStatus(status ? static_cast<int>(JsonHelper::integerValue(*status)) : 1);
    entry->setCustomStatusText(JsonHelper::stringForKey(record, "customstatustext").value_or(""));
    entry->setSoloMode(JsonHelper::boolForKey(record, "solo", false));
    entry->setEverSuccessfullyLoggedIn(JsonHelper::boolForKey(record, "loggedIn", false));
    entry->setProfileSet(JsonHelper::boolForKey(record, "profileset", false));
    if (const auto prompt = JsonHelper::numberForKey(record, "lastprofileprompt"))
        entry->setLastProfilePrompt(JsonHelper::doubleValue(*prompt));
    entry->setGains(JsonHelper::dictionaryForKey(record, "gains").value_or(nlohmann::json::object()));
    // A record from before the keychain still carries its credential.
    auto password = JsonHelper::stringForKey(record, "password").value_or("");
    if (password.empty())
        password = kit::storage::Keychain::standard().item(kCredentialService, credentialAccount(*entry)).value_or("");
    entry->setPassword(std::move(password));
    return entry;
}

void loadStored() {
    // From the first load on, the configuration reads the active account here.
    ActiveAccount::install(std::make_shared<ConfigurationAccount>());
    nlohmann::json records;
    std::string username, network, statusText;
    {
        auto config = TovikConfig::get()->getConfig();
        records = JsonHelper::arrayForKey(*config, "accounts").value_or(nlohmann::json::array());
        username = JsonHelper::stringForKey(*config, "username").value_or("");
        network = JsonHelper::stringForKey(*config, "network").value_or("");
        statusText = JsonHelper::stringForKey(*config, TovikConfigKeys::cScustomstatustext()).value_or("");
    }
    auto& state = accounts();
    std::lock_guard lock(state.listMutex);
    state.list.clear();
    for (const auto& record : records) {
        if (!record.is_object()) continue;
        auto entry = entryOf(record);
        // A record from before each account kept its own custom status: the one
        // the configuration holds was set on the active account.
        if (!record.contains("customstatustext") && entry->sameAccount(username, network))
            entry->setCustomStatusText(statusText);
        // An account that never completed a sign-in does not survive a restart.
        if (!entry->everSuccessfullyLoggedIn()) continue;
        if (findStored(*entry) == state.list.end()) state.list.push_back(std::move(entry));
    }

    std::shared_ptr<AccountEntry> active;
    if (!username.empty()) {
        const auto net = AccountManager::normalizeNetworkName(network);
        const AccountEntry probe(username, net, !net.empty());
        if (auto found = findStored(probe); found != state.list.end()) active = *found;
    }
    if (!active) {
        if (!state.list.empty()) {
            TLOG_ERROR("[AM] NO Active current account, but we have {} entries!", state.list.size());
            active = state.list.front();
        } else {
            TLOG_ERROR("[AM] NO accounts...");
            active = std::make_shared<AccountEntry>();
        }
    }
    state.active = active;
    Version::setMesh(active->mesh());
    LoginServersConsumer::get()->setList(TovikConfig::get()->getCurrentLoginServers().value_or(LoginServers::Addresses{}),
                                         AccountEntry::consumerServerPublicKey());
}

Accounts& loaded() {
    std::call_once(accounts().loaded, loadStored);
    return accounts();
}

// Under the list lock.
void activate(Accounts& state, std::vector<std::shared_ptr<AccountEntry>>::iterator stored,
              std::shared_ptr<AccountEntry> entry) {
    // The account keeps the spelling it was stored with, and with it the name of
    // every entry stored for it.
    entry->setUsername((*stored)->username());
    *stored = entry;
    state.active = entry;
    Version::setMesh(entry->mesh());
}

}  // namespace

void AccountManager::loadAccounts() {
    bool first = false;
    std::call_once(accounts().loaded, [&first] {
        first = true;
        loadStored();
    });
    if (!first) loadStored();
}

std::optional<nlohmann::json> AccountManager::accountToJson(const AccountEntry& entry) {
    std::lock_guard lock(entry.mutex_);
    if (entry.username_.empty()) return std::nullopt;
    nlohmann::json record = nlohmann::json::object();
    record["username"] = entry.username_;
    record["password"] = "";
    record["network"] = entry.network_;
    record["serversconfig"] = entry.serversConfig_;
    record["lastactivecontact"] = entry.lastActiveContact_;
    record["lastactivecontacttype"] = entry.lastActiveContactType_;
    record["onlinestatus"] = entry.onlineStatus_;
    record["customstatustext"] = entry.customStatusText_;
    record["mesh"] = entry.mesh_;
    record["solo"] = entry.soloMode_;
    record["loggedIn"] = entry.everSuccessfullyLoggedIn_;
    record["profileset"] = entry.profileSet_;
    record["lastprofileprompt"] = entry.lastProfilePrompt_;
    if (entry.mesh_ && entry.loginServers_) record["servers"] = entry.loginServers_->getJsonList();
    record["gains"] = removeOldGains(entry.gains_);
    return record;
}

void AccountManager::saveAccountList() {
    auto& state = loaded();
    std::lock_guard lock(state.listMutex);
    nlohmann::json records = nlohmann::json::array();
    for (const auto& entry : state.list)
        if (auto record = accountToJson(*entry)) records.push_back(std::move(*record));
    const auto active = state.active;
    {
        auto config = TovikConfig::get()->getConfig();
        (*config)["accounts"] = std::move(records);
        if (active->username().empty()) TLOG_ERROR("[AM] Null username");
        (*config)["username"] = active->username();
        (*config)["network"] = active->network();
    }
    TovikConfig::get()->setCurrentLoginServers(LoginServersConsumer::get()->getJsonList());
    TovikConfig::get()->saveConfig();

    auto& keychain = kit::storage::Keychain::standard();
    for (const auto& entry : state.list) {
        if (entry->username().empty()) continue;
        const auto password = entry->password();
        if (password.empty()) keychain.removeItem(kCredentialService, credentialAccount(*entry));
        else keychain.setItem(kCredentialService, credentialAccount(*entry), password);
    }
}

void AccountManager::addAccount(std::shared_ptr<AccountEntry> entry) {
    if (!entry || entry->username().empty()) return;
    entry->setUsername(text::trim(entry->username()));
    entry->setNetwork(normalizeNetworkName(entry->network()));
    auto& state = loaded();
    std::lock_guard lock(state.listMutex);
    if (findStored(*entry) == state.list.end()) {
        TLOG_INFO("[AM] UpdateAccountlist: not found adding new entry: {}", entry->toString());
        entry->setOnlineStatus(1);
        state.list.push_back(entry);
    } else {
        TLOG_ERROR("[AM] AddAccount: Account already Exists entry: {}::{}", entry->username(), entry->network());
    }
    if (state.active->username().empty()) setActiveAccount(entry);
    saveAccountList();
}

void AccountManager::removeAccount(const std::shared_ptr<AccountEntry>& entry) {
    if (!entry) return;
    entry->setNetwork(normalizeNetworkName(entry->network()));
    auto& state = loaded();
    std::lock_guard lock(state.listMutex);
    if (auto stored = findStored(*entry); stored != state.list.end()) {
        const bool wasActive = *state.active == **stored;
        kit::storage::Keychain::standard().removeItem(kCredentialService, credentialAccount(**stored));
        state.list.erase(stored);
        if (wasActive && !state.list.empty()) activate(state, state.list.begin(), state.list.front());
    }
    if (state.list.empty()) clearCurrentAccount();
    saveAccountList();
}

std::shared_ptr<AccountEntry> AccountManager::getActiveAccount() {
    auto& state = loaded();
    std::lock_guard lock(state.listMutex);
    return state.active;
}

void AccountManager::setActiveAccount(std::shared_ptr<AccountEntry> entry) {
    if (!entry) return;
    entry->setNetwork(normalizeNetworkName(entry->network()));
    auto& state = loaded();
    std::lock_guard lock(state.listMutex);
    const auto stored = findStored(*entry);
    if (stored == state.list.end()) {
        TLOG_ERROR("[AM] setActiveAccount - NOT FOUND : {}:{}", entry->username(), entry->network());
        return;
    }
    activate(state, stored, std::move(entry));
    saveAccountList();
}

void AccountManager::clearCurrentAccount() {
    auto& state = loaded();
    std::lock_guard lock(state.listMutex);
    if (!state.active) state.active = std::make_shared<AccountEntry>();
    auto& entry = *state.active;
    std::lock_guard data(state.dataMutex);
    std::lock_guard fields(entry.mutex_);
    entry.username_.clear();
    entry.password_.clear();
    entry.network_.clear();
    entry.serversConfig_.clear();
    entry.lastActiveContact_.clear();
    entry.mesh_ = false;
    entry.soloMode_ = false;
    entry.everSuccessfullyLoggedIn_ = false;
    entry.profileSet_ = false;
    entry.lastProfilePrompt_ = 0;
    entry.gains_ = nlohmann::json::object();
}

void AccountManager::setOnlineStatus(int status) {
    updateActive([status](AccountEntry& active) { active.setOnlineStatus(status); });
}

void AccountManager::setCustomStatusText(const std::string& text) {
    updateActive([&text](AccountEntry& active) { active.setCustomStatusText(text); });
}

void AccountManager::updateActive(const std::function<void(AccountEntry&)>& change) {
    auto& state = loaded();
    const auto active = getActiveAccount();
    {
        std::lock_guard data(state.dataMutex);
        change(*active);
    }
    // Re-activated only after the account-data lock is left, as the list lock
    // comes first.
    setActiveAccount(active);
}

std::shared_ptr<AccountEntry> AccountManager::getAccount(const std::string& username, const std::string& network) {
    const auto net = normalizeNetworkName(network);
    const AccountEntry probe(username, net, !net.empty());
    auto& state = loaded();
    std::lock_guard lock(state.listMutex);
    const auto stored = findStored(probe);
    return stored == state.list.end() ? nullptr : *stored;
}

std::shared_ptr<AccountEntry> AccountManager::storeWithPasswordHash(const std::string& username,
                                                                    const std::string& passwordHash) {
    if (auto account = getAccount(username, "")) {
        account->setPassword(passwordHash);
        return account;
    }
    auto account = std::make_shared<AccountEntry>(username, passwordHash, "", false);
    addAccount(account);
    return account;
}

bool AccountManager::accountExists(const std::string& username, const std::string& network) {
    return getAccount(username, network) != nullptr;
}

std::vector<std::shared_ptr<AccountEntry>> AccountManager::getAccountList() {
    auto& state = loaded();
    std::lock_guard lock(state.listMutex);
    return state.list;
}

size_t AccountManager::count() {
    auto& state = loaded();
    std::lock_guard lock(state.listMutex);
    return state.list.size();
}

bool AccountManager::anyMeshAccounts() {
    auto& state = loaded();
    std::lock_guard lock(state.listMutex);
    return std::any_of(state.list.begin(), state.list.end(), [](const auto& entry) { return entry->mesh(); });
}

std::string AccountManager::getFullName() { return getFullNameForAccount(*getActiveAccount()); }

std::string AccountManager::getFullNameForAccount(const AccountEntry& entry) { return entry.getFullName(); }

std::string AccountManager::getContactsFilename() { return getActiveAccount()->getContactsFilename(); }

std::string AccountManager::getConversationsFilename() { return getActiveAccount()->getConversationsFilename(); }

std::string AccountManager::normalizeNetworkName(const std::string& network) {
    if (network.empty()) return network;
    for (const std::string& suffix : {quillmarkName(), vemtrixName()})
        if (text::endsWith(network, suffix)) return removeAll(network, suffix);
    return network;
}

std::optional<std::string> AccountManager::networkNameFq() {
    const auto active = getActiveAccount();
    if (active->network().empty()) return std::nullopt;
    return active->networkNameFq();
}

std::string AccountManager::quillmarkName() { return "." + Customization::quillmarkDomain(); }

std::string AccountManager::vemtrixName() { return "." + Customization::vemtrixDomain(); }

std::optional<std::string> AccountManager::getCurrentServersConfig() {
    std::string text = getActiveAccount()->serversConfig();
    if (text.empty()) return std::nullopt;
    return text;
}

void AccountManager::setCurrentServersConfig(const std::string& text) { getActiveAccount()->setServersConfig(text); }

void AccountManager::setLastContact(const std::string& name, int contactType) {
    if (name.empty()) return;
    auto& state = loaded();
    const auto account = getActiveAccount();
    std::lock_guard data(state.dataMutex);
    account->setLastActiveContact(name, contactType);
}

std::shared_ptr<Contact> AccountManager::getLastContact() {
    std::string name;
    int type;
    {
        auto& state = loaded();
        const auto account = getActiveAccount();
        std::lock_guard data(state.dataMutex);
        std::lock_guard lock(account->mutex_);
        name = account->lastActiveContact_;
        type = account->lastActiveContactType_;
    }
    if (name.empty()) return nullptr;
    const auto contacts = Tovik::getClient()->getContactList();
    return contacts ? contacts->getContact(name, type) : nullptr;
}

void AccountManager::setGain(int gain, const std::string& user) {
    if (user.empty()) return;
    auto& state = loaded();
    const auto account = getActiveAccount();
    std::lock_guard data(state.dataMutex);
    std::lock_guard lock(account->mutex_);
    account->gains_[user] = {{"gain", gain}, {"ts", kit::Clock::nowSinceReferenceDate()}};
}

std::optional<int> AccountManager::getGainForUser(const std::string& user) {
    if (user.empty()) return std::nullopt;
    auto& state = loaded();
    const auto account = getActiveAccount();
    std::lock_guard data(state.dataMutex);
    std::lock_guard lock(account->mutex_);
    const auto record = account->gains_.find(user);
    if (record == account->gains_.end() || !record->is_object()) return std::nullopt;
    const auto gain = JsonHelper::numberForKey(*record, "gain");
    if (!gain) return std::nullopt;
    (*record)["ts"] = kit::Clock::nowSinceReferenceDate();
    return static_cast<int>(JsonHelper::integerValue(*gain));
}

nlohmann::json AccountManager::removeOldGains(const nlohmann::json& gains) {
    constexpr size_t kKept = 500;
    if (!gains.is_object() || gains.size() < kKept) return gains;
    std::vector<std::pair<double, std::string>> byTime;
    byTime.reserve(gains.size());
    for (const auto& [user, record] : gains.items()) {
        const auto ts = record.is_object() ? JsonHelper::numberForKey(record, "ts") : std::nullopt;
        byTime.emplace_back(ts ? JsonHelper::doubleValue(*ts) : 0, user);
    }
    // By exact time, newest first: a comparison that took records within a second
    // as equal would be no ordering at all, and could keep older ones.
    const auto newest = byTime.begin() + kKept;
    std::partial_sort(byTime.begin(), newest, byTime.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    nlohmann::json kept = nlohmann::json::object();
    for (auto it = byTime.begin(); it != newest; ++it) kept[it->second] = gains[it->second];
    return kept;
}

}  // namespace tovik
