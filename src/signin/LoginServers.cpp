#include "signin/LoginServers.h"

#include "foundation/RsaKeys.h"
#include "kit/log/Log.h"
#include "foundation/NetworkAddress.h"

namespace tovik {

LoginServerEntry::LoginServerEntry(std::shared_ptr<NetworkAddress> address, std::shared_ptr<RsaKeyPublic> publicKey)
    : publicKey_(std::move(publicKey)), address_(std::move(address)) {}

std::shared_ptr<RsaKeyPublic> LoginServerEntry::publicKey() const {
    std::lock_guard lock(mutex_);
    return publicKey_;
}

void LoginServerEntry::setPublicKey(std::shared_ptr<RsaKeyPublic> publicKey) {
    std::lock_guard lock(mutex_);
    publicKey_ = std::move(publicKey);
}

std::shared_ptr<NetworkAddress> LoginServerEntry::address() const {
    std::lock_guard lock(mutex_);
    return address_;
}

void LoginServerEntry::setAddress(std::shared_ptr<NetworkAddress> address) {
    std::lock_guard lock(mutex_);
    address_ = std::move(address);
}

bool LoginServerEntry::operator==(const LoginServerEntry& other) const {
    const auto mine = address();
    const auto theirs = other.address();
    if (!mine || !theirs) return !mine && !theirs;
    // The same server whether or not a connection to it uses TLS.
    NetworkAddress probe(*theirs);
    probe.setTls(mine->tls());
    return *mine == probe;
}

size_t LoginServerEntry::hash() const {
    const auto mine = address();
    return mine ? mine->hash() : 0;
}

std::ptrdiff_t LoginServers::indexOf(const std::shared_ptr<NetworkAddress>& address) const {
    const LoginServerEntry probe(address, nullptr);
    for (size_t i = 0; i < arrayServers_.size(); ++i)
        if (*arrayServers_[i] == probe) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

void LoginServers::add(const std::shared_ptr<NetworkAddress>& address) {
    std::lock_guard lock(mutex_);
    if (indexOf(address) < 0) arrayServers_.push_back(std::make_shared<LoginServerEntry>(address, nullptr));
}

void LoginServers::add(const std::shared_ptr<NetworkAddress>& address, const std::shared_ptr<RsaKeyPublic>& publicKey) {
    std::lock_guard lock(mutex_);
    auto entry = std::make_shared<LoginServerEntry>(address, publicKey);
    if (const auto index = indexOf(address); index >= 0)
        arrayServers_[static_cast<size_t>(index)] = std::move(entry);
    else
        arrayServers_.push_back(std::move(entry));
}

void LoginServers::addPrimary(const std::shared_ptr<NetworkAddress>& address) {
    dump("before addPrimary");
    {
        std::lock_guard lock(mutex_);
        auto entry = std::make_shared<LoginServerEntry>(address, nullptr);
        if (const auto index = indexOf(address); index >= 0) {
            entry->setPublicKey(arrayServers_[static_cast<size_t>(index)]->publicKey());
            arrayServers_.erase(arrayServers_.begin() + index);
        }
        arrayServers_.insert(arrayServers_.begin(), std::move(entry));
    }
    dump("after addPrimary");
}

void LoginServers::remove(const std::shared_ptr<NetworkAddress>& address) {
    std::lock_guard lock(mutex_);
    if (const auto index = indexOf(address); index >= 0) arrayServers_.erase(arrayServers_.begin() + index);
}

void LoginServers::setPublicKey(const std::shared_ptr<NetworkAddress>& address,
                                const std::shared_ptr<RsaKeyPublic>& publicKey) {
    std::lock_guard lock(mutex_);
    if (const auto index = indexOf(address); index >= 0)
        arrayServers_[static_cast<size_t>(index)] = std::make_shared<LoginServerEntry>(address, publicKey);
}

std::shared_ptr<RsaKeyPublic> LoginServers::getPublicKey(const std::shared_ptr<NetworkAddress>& address) const {
    std::lock_guard lock(mutex_);
    const auto index = indexOf(address);
    return index < 0 ? nullptr : arrayServers_[static_cast<size_t>(index)]->publicKey();
}

std::shared_ptr<LoginServerEntry> LoginServers::getPrimaryEntry() const {
    std::lock_guard lock(mutex_);
    return arrayServers_.empty() ? nullptr : arrayServers_.front();
}

std::shared_ptr<NetworkAddress> LoginServers::getPrimaryAddress() const {
    const auto primary = getPrimaryEntry();
    return primary ? primary->address() : nullptr;
}

LoginServers::Entries LoginServers::getList() const {
    std::lock_guard lock(mutex_);
    return arrayServers_;
}

std::vector<std::string> LoginServers::getJsonList() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    texts.reserve(arrayServers_.size());
    for (const auto& entry : arrayServers_)
        if (const auto address = entry->address()) texts.push_back(address->toString(true));
    return texts;
}

void LoginServers::setList(const Addresses& servers) { setList(servers, nullptr); }

void LoginServers::setList(const Addresses& servers, const std::shared_ptr<RsaKeyPublic>& publicKey) {
    std::lock_guard lock(mutex_);
    arrayServers_.clear();
    for (const auto& address : servers) {
        if (!address) {
            TLOG_DEBUG("[LS] invaid Server Entry {}", "(null)");
            continue;
        }
        add(address, publicKey);
    }
}

void LoginServers::dump(const std::string& label) const {
    if (!kit::log::isEnabled(kit::log::Debug)) return;
    std::lock_guard lock(mutex_);
    TLOG_DEBUG("-----------------");
    TLOG_DEBUG("{}", label);
    for (const auto& entry : arrayServers_) {
        const auto address = entry->address();
        TLOG_DEBUG("----> {} {}", address ? address->toString() : std::string("(null)"),
                   address && address->tls() ? "TLS" : "");
    }
}

std::shared_ptr<LoginServersConsumer> LoginServersConsumer::get() {
    static const auto* instance = new std::shared_ptr<LoginServersConsumer>(std::make_shared<LoginServersConsumer>());
    return *instance;  // lives for the process
}

}  // namespace tovik
