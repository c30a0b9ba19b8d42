#pragma once

namespace tovik {

// The keys of the server descriptions that Constants reads: a network's servers
// configuration (login, network, update) and the alternate addresses the service
// publishes (the others). The wire vocabulary answers the same texts under the same
// names (TovikProtocol::loginServer() and the rest) for the pages and packets that
// carry them.
struct ServerKeys {
    static constexpr const char* login = "login";
    static constexpr const char* network = "network";
    static constexpr const char* update = "update";
    static constexpr const char* loginServer = "loginServer";
    static constexpr const char* profileServer = "profileServer";
    static constexpr const char* contentServer = "contentServer";
    static constexpr const char* webServer = "webServer";
    static constexpr const char* trendingServer = "trendingServer";
    static constexpr const char* channelSearchServer = "channelSearchServer";
    static constexpr const char* domain = "domain";
};

}  // namespace tovik
