#include "testnet/WebServer.h"

#include "testnet/LoginServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>

namespace tovik::testnet {

namespace {

// The payload as the service writes it: every "." of a value as "-".
std::string packed(std::string value) {
    for (char& c : value)
        if (c == '.') c = '-';
    return value;
}

std::string page(const std::string& payload) {
    return "<html><body><p>Our servers: #QMQM#" + payload + "#QMQM# (updated weekly)</p></body></html>";
}

}  // namespace

WebServer::WebServer(std::string consumerLoginServer) : consumerLoginServer_(std::move(consumerLoginServer)) {}

WebServer::~WebServer() { stop(); }

bool WebServer::start(const std::optional<TlsIdentity>& tls) {
    if (listener_.listening()) return false;
    tls_ = tls.has_value();
    std::unique_ptr<httplib::Server> server;
    if (tls_) {
        server = std::make_unique<httplib::SSLServer>(tls->certificateChainFile.c_str(), tls->privateKeyFile.c_str());
    } else {
        server = std::make_unique<httplib::Server>();
    }
    route(*server);
    return listener_.start(std::move(server));
}

void WebServer::stop() {
    if (!listener_.listening()) return;
    pages_.releaseSlowGreetings();
    listener_.stop();
}

void WebServer::setAccounts(std::shared_ptr<const LoginAccounts> accounts) {
    std::lock_guard lock(mutex_);
    accounts_ = std::move(accounts);
}

std::vector<std::string> WebServer::recoveryAddresses() const {
    std::lock_guard lock(mutex_);
    return recoveryAddresses_;
}

std::string WebServer::authority() const { return "127.0.0.1:" + std::to_string(listener_.port()); }

std::string WebServer::url(const std::string& path) const {
    return (tls_ ? "https://" : "http://") + authority() + path;
}

void WebServer::route(httplib::Server& server) {
    pages_.route(server);
    themes_.route(server);
    auto answer = [this, &server](const std::string& path, int status, std::string body) {
        server.Get(path, [this, status, body](const httplib::Request&, httplib::Response& response) {
            ++requests_;
            response.status = status;
            response.set_content(body, "text/html");
        });
    };
    answer("/alternate/consumer.html", 200,
           page("l" + packed(consumerLoginServer_) + "#pprofile-backup-example#xignored"));
    answer("/alternate/enterprise.html", 200, page("w" + packed(kEnterpriseLoginServer) + "#dacme-example"));
    answer("/alternate/one-marker.html", 200, "<p>#QMQM#l" + packed(kConsumerLoginServer) + "</p>");
    answer("/alternate/unknown.html", 200, page("xnothing#yknown"));
    answer("/alternate/moved.html", 302, page("l" + packed(kMovedLoginServer)));
    answer("/alternate/missing.html", 404, page("l" + packed(kConsumerLoginServer)));
    server.Get("/hotspot/notahotspot.html", [this](const httplib::Request&, httplib::Response& response) {
        ++requests_;
        response.status = 200;
        response.set_content(hotspot_ ? "<form action=\"/login\">Sign in to use this Wi-Fi</form>"
                                      : "<html><h1>Tovik hotSpot check</h1><p>All good, not a hotspot</p></html>",
                             "text/html");
    });
    server.Post("/forgot_password/send", [this](const httplib::Request& request, httplib::Response& response) {
        ++requests_;
        const std::string email = request.get_param_value("email");
        std::shared_ptr<const LoginAccounts> accounts;
        {
            std::lock_guard lock(mutex_);
            recoveryAddresses_.push_back(email);
            accounts = accounts_;
        }
        response.status = 200;
        if (recoveryBroken_) return response.set_content("<html>Service unavailable</html>", "text/html");
        nlohmann::json answer;
        if (email.find('@') == std::string::npos) answer = {{"code", "400"}, {"status", "invalid email"}};
        else if (accounts && accounts->hasEmail(email)) answer = {{"code", "200"}, {"status", "sent"}};
        else answer = {{"code", "404"}, {"status", "not found"}};
        response.set_content(answer.dump(), "application/json");
    });
}

}  // namespace tovik::testnet
