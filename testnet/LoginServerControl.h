#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace tovik {
class ControlLineReader;
}

namespace tovik::testnet {

class LoginCluster;

// The ops of a network's login servers on the control's line reader. Requests
// ("op"):
//   "servers"       the instances' "host:port" in "servers"
//   "account"       adds or replaces "username" with "password" (and optional
//                   "email", "phone"); the password goes no further than its hash
//   "login_server"  switches of instance "index", each one given set, the others
//                   kept: "dead", "silent", "garbage", "tls_refused" (booleans),
//                   "slow" (seconds before each answer, 0 to 60), "error" (a text
//                   every sign-in command is answered with; "" for none), and the
//                   "rsa", "v", "f", "foff" (integers) and "tls" (boolean) that
//                   "logon_init" answers with, null to leave them out
// A request it cannot take gets an error reply and changes nothing. One caller
// at a time.
class LoginServerControl {
public:
    // Adds the ops to the reader, which must not outlive the cluster.
    LoginServerControl(LoginCluster& cluster, ControlLineReader& reader);

private:
    nlohmann::json servers() const;
    nlohmann::json addAccount(const nlohmann::json& request);
    nlohmann::json switchServer(const nlohmann::json& request);

    LoginCluster& cluster_;
};

}  // namespace tovik::testnet
