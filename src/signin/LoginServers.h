#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tovik {

class NetworkAddress;
class RsaKeyPublic;

// One login server: its address and, once known, its public key. Both are read
// and replaced atomically, so an entry handed out by a list may be changed by the
// connector while others read it.
//
// Two entries are the same server when both have no address, or when host
// (ignoring case), port and TCP flag agree; the TLS flag and the key do not count.
class LoginServerEntry {
public:
    LoginServerEntry(std::shared_ptr<NetworkAddress> address, std::shared_ptr<RsaKeyPublic> publicKey);

    std::shared_ptr<RsaKeyPublic> publicKey() const;
    void setPublicKey(std::shared_ptr<RsaKeyPublic> publicKey);
    std::shared_ptr<NetworkAddress> address() const;
    void setAddress(std::shared_ptr<NetworkAddress> address);

    bool operator==(const LoginServerEntry& other) const;
    size_t hash() const;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<RsaKeyPublic> publicKey_;
    std::shared_ptr<NetworkAddress> address_;
};

// An ordered list of login servers, the primary first. Any thread: every operation
// holds the list's lock from start to end, and entries are replaced, never changed
// in place, by the list itself.
class LoginServers {
public:
    using Addresses = std::vector<std::shared_ptr<NetworkAddress>>;
    using Entries = std::vector<std::shared_ptr<LoginServerEntry>>;

    LoginServers() = default;
    virtual ~LoginServers() = default;
    LoginServers(const LoginServers&) = delete;
    LoginServers& operator=(const LoginServers&) = delete;

    // Appends a keyless entry unless the server is listed already.
    void add(const std::shared_ptr<NetworkAddress>& address);
    // Replaces the listed entry of the server in its place, or appends one.
    void add(const std::shared_ptr<NetworkAddress>& address, const std::shared_ptr<RsaKeyPublic>& publicKey);
    // Moves the server to the front, keeping the key it had; the front entry holds
    // the address object given.
    void addPrimary(const std::shared_ptr<NetworkAddress>& address);
    void remove(const std::shared_ptr<NetworkAddress>& address);
    // Replaces a listed server's entry by one with this address and key (nullptr
    // clears the key); an unlisted server changes nothing.
    void setPublicKey(const std::shared_ptr<NetworkAddress>& address, const std::shared_ptr<RsaKeyPublic>& publicKey);
    std::shared_ptr<RsaKeyPublic> getPublicKey(const std::shared_ptr<NetworkAddress>& address) const;

    std::shared_ptr<LoginServerEntry> getPrimaryEntry() const;
    std::shared_ptr<NetworkAddress> getPrimaryAddress() const;
    // A new array of the listed entries themselves.
    Entries getList() const;
    // "host:port" per server (the host alone without port), in list order; never
    // the keys.
    std::vector<std::string> getJsonList() const;

    // Replaces the whole list; a server given twice keeps its first position, null
    // elements are skipped.
    void setList(const Addresses& servers);
    void setList(const Addresses& servers, const std::shared_ptr<RsaKeyPublic>& publicKey);

    // Writes the list to the debug log under the label.
    void dump(const std::string& label) const;

private:
    // The position of the first entry equal to a probe of the address, or -1.
    std::ptrdiff_t indexOf(const std::shared_ptr<NetworkAddress>& address) const;

    mutable std::recursive_mutex mutex_;
    Entries arrayServers_;
};

// The consumer network's list, one for the process, shared by every consumer
// account.
class LoginServersConsumer : public LoginServers {
public:
    static std::shared_ptr<LoginServersConsumer> get();
};

}  // namespace tovik
