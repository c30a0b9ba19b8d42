/*
 * Serves each company network's configuration over a loopback HTTP listener and turns company
 * members into login accounts. Adding a member feeds two stores: the shared accounts, which get
 * the password hash and the serialized contact list, and the map of networks, which decides the
 * hosts that get an answer. A request's Host header is cut down to a network name and looked up in
 * that map. The mutex guards the map alone, since the listener's thread reads it while other
 * threads may add members.
 */
#include "testnet/CompanyNetworks.h"

#include "testnet/LoginServer.h"

#include <httplib.h>

#include <algorithm>

namespace tovik::testnet {

namespace {

// The company's name of a Host header "<name>.localhost:<port>"; "" for another host.
std::string networkOfHost(const std::string& host, const std::string& cloudDomain) {
    // The port is part of the match: with the domain "localhost:8080", "acme.localhost:8080" gives
    // "acme", while the same host without its port gives "".
    const std::string suffix = "." + cloudDomain;
    // The size test comes first because the unsigned subtraction would wrap for a shorter host.
    if (host.size() <= suffix.size() || host.compare(host.size() - suffix.size(), suffix.size(), suffix) != 0)
        return "";
    return host.substr(0, host.size() - suffix.size());
}

}  // namespace

CompanyNetworks::CompanyNetworks(std::string loginServer, std::shared_ptr<LoginAccounts> accounts,
                                 ChannelListed listed)
    : loginServer_(std::move(loginServer)), accounts_(std::move(accounts)), listed_(std::move(listed)) {}

CompanyNetworks::~CompanyNetworks() { stop(); }

bool CompanyNetworks::start() {
    auto server = std::make_unique<httplib::Server>();
    server->Get("/download/servers.config", [this](const httplib::Request& request, httplib::Response& response) {
        const auto config = serversConfig(networkOfHost(request.get_header_value("Host"), cloudDomain()));
        if (config.is_null()) {
            response.status = 404;
            return;
        }
        response.set_content(config.dump(), "application/json");
    });
    return listener_.start(std::move(server));
}

void CompanyNetworks::stop() { listener_.stop(); }

std::string CompanyNetworks::cloudDomain() const { return "localhost:" + std::to_string(listener_.port()); }

void CompanyNetworks::addMember(const Member& member) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& colleague : member.colleagues)
        list.push_back({{"name", colleague.username}, {"full_name", colleague.fullName}});
    for (const auto& channel : member.channels) list.push_back({{"channel", true}, {"name", channel}});
    LoginAccount account;
    account.passwordHash = member.passwordHash;
    account.buddyList = nlohmann::json{{"clts", 1},
                                       {"contact_list", list},
                                       {"settings", member.settings},
                                       {"full_name", member.fullName},
                                       {"job_title", member.jobTitle},
                                       {"company_profile", {{"company_name", member.network}, {"company_logo", ""}}}}
                            .dump();
    // Runs before the network is entered in the map, so a network that serversConfig() knows
    // already has an account behind it.
    accounts_->add(member.username, std::move(account));
    {
        std::lock_guard lock(mutex_);
        auto& members = networks_[member.network];
        if (std::find(members.begin(), members.end(), member.username) == members.end())
            members.push_back(member.username);
    }
    // Called without the mutex held, so the callback may use this object again.
    for (const auto& channel : member.channels) listed_(channel, member.username);
}

nlohmann::json CompanyNetworks::serversConfig(const std::string& network) const {
    {
        std::lock_guard lock(mutex_);
        // The nullptr becomes a JSON null, which the request handler turns into a 404.
        if (network.empty() || networks_.count(network) == 0) return nullptr;
    }
    return {{"login", loginServer_}, {"network", network}, {"web", "http://" + network + "." + cloudDomain() + "/"}};
}

}  // namespace tovik::testnet
