#pragma once

#include "testnet/HttpListener.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tovik::testnet {

class LoginAccounts;

// The company networks of the test network, as the hosted cloud keeps them. A
// company's people sign in "at work" with its name: the client makes it the
// address "<name>.<cloudDomain()>" (a name under "localhost", which resolves to the
// loopback) and reads there "/download/servers.config", which names the login server
// and the network. Each member is an account of the login servers whose list is the
// company's: the colleagues, the company's channels, its settings ("quickDial", ...)
// and its profile, as the company's own server hands them out.
//
// Unknown hosts and paths answer 404. Any thread.
class CompanyNetworks {
public:
    struct Colleague {
        std::string username;
        std::string fullName;
    };
    struct Member {
        std::string network;
        std::string username;
        std::string passwordHash;  // lower-case MD5 hex of the password
        std::string fullName;
        std::string jobTitle;
        std::vector<Colleague> colleagues;
        std::vector<std::string> channels;
        nlohmann::json settings = nlohmann::json::object();
    };
    // A company's channel, once listed for a member: to be served by its owner.
    using ChannelListed = std::function<void(const std::string& channel, const std::string& owner)>;

    // loginServer ("host:port") is the one each servers.config names.
    CompanyNetworks(std::string loginServer, std::shared_ptr<LoginAccounts> accounts, ChannelListed listed);
    ~CompanyNetworks();
    CompanyNetworks(const CompanyNetworks&) = delete;
    CompanyNetworks& operator=(const CompanyNetworks&) = delete;

    bool start();
    void stop();
    // "localhost:<port>", the hosted cloud's domain that a network name without a dot
    // is put under.
    std::string cloudDomain() const;
    // The member's account, replacing one of that name; the network made when new.
    void addMember(const Member& member);
    // The servers.config of the network; null for an unknown one.
    nlohmann::json serversConfig(const std::string& network) const;

private:
    const std::string loginServer_;
    const std::shared_ptr<LoginAccounts> accounts_;
    const ChannelListed listed_;
    mutable std::mutex mutex_;
    // network -> its members' names
    std::map<std::string, std::vector<std::string>> networks_;
    HttpListener listener_;
};

}  // namespace tovik::testnet
