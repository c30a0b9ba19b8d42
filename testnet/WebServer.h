#pragma once

#include "testnet/HttpListener.h"
#include "testnet/PacketServer.h"
#include "testnet/ServicePages.h"
#include "testnet/ThemeArchives.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

namespace tovik::testnet {

class LoginAccounts;

// The service's web side on 127.0.0.1, plain HTTP or HTTPS: the published pages
// that carry backup server addresses, for both editions and in the forms a client
// must pass over, and the captive-portal check page.
//
//   /alternate/consumer.html     login and profile servers inside page markup
//   /alternate/enterprise.html   the enterprise login server and domain
//   /alternate/one-marker.html   a payload without its closing marker
//   /alternate/unknown.html      a payload without any known letter
//   /alternate/moved.html        302 (no Location), a consumer login server
//   /alternate/missing.html      404 with a payload
//   /hotspot/notahotspot.html    the expected check texts, or a portal's login page
//   /forgot_password/send        POST "email=..." (form-encoded): {"code": "200"} for
//                                an address of the accounts, "404" for another, "400"
//                                ("invalid email") without "@"; not JSON when broken
//   and the endpoints of ServicePages and ThemeArchives
//
// Any thread; requests are answered on the server's own thread.
class WebServer {
public:
    // The host names the consumer and enterprise pages give for the login server.
    static constexpr const char* kConsumerLoginServer = "backup.login.example:8443";
    static constexpr const char* kEnterpriseLoginServer = "backup.acme.example";
    static constexpr const char* kMovedLoginServer = "moved.login.example";

    // The consumer page names consumerLoginServer ("host:port") as the login server.
    explicit WebServer(std::string consumerLoginServer = kConsumerLoginServer);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Listens on a port the system picks, over TLS with the identity when one is
    // given; false when it cannot.
    bool start(const std::optional<TlsIdentity>& tls = std::nullopt);
    void stop();
    int port() const { return listener_.port(); }
    // "127.0.0.1:port".
    std::string authority() const;
    // The address of a path, "http://" or "https://" as the server listens.
    std::string url(const std::string& path) const;

    // The check page answers as a captive portal would: its login page.
    void setHotspot(bool hotspot) { hotspot_ = hotspot; }
    // Requests answered so far.
    int requests() const { return requests_; }
    // The accounts whose addresses the password recovery knows; none by default.
    void setAccounts(std::shared_ptr<const LoginAccounts> accounts);
    // The recovery page answers with a text that is no JSON.
    void setRecoveryBroken(bool broken) { recoveryBroken_ = broken; }
    // The addresses the recovery page received, decoded, in order.
    std::vector<std::string> recoveryAddresses() const;
    // The report, invitation, sharing and greeting endpoints.
    ServicePages& pages() { return pages_; }
    ThemeArchives& themeArchives() { return themes_; }

private:
    void route(httplib::Server& server);

    const std::string consumerLoginServer_;
    HttpListener listener_;
    bool tls_ = false;
    std::atomic<bool> hotspot_{false};
    std::atomic<int> requests_{0};
    std::atomic<bool> recoveryBroken_{false};
    mutable std::mutex mutex_;
    std::shared_ptr<const LoginAccounts> accounts_;
    std::vector<std::string> recoveryAddresses_;
    ServicePages pages_;
    ThemeArchives themes_;
};

}  // namespace tovik::testnet
