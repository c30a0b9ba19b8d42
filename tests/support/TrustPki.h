#pragma once

#include "testnet/PacketServer.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>

namespace tovik::test {

// Throw-away roots and servers (fixtures/make-trust-pki.sh) in the test's data
// folder, made with the shipped deployment values this process's bundled resources:
// the client then trusts a server of "service" under serviceName() and refuses a
// "stranger". Make one in SetUp (it runs the openssl command line).
class TrustPki {
public:
    static constexpr const char* kEnterpriseRealm = "acme.example";

    // Generates into $TOVIK_HOME/pki and points TOVIK_RESOURCES there, with the
    // shipped deployment changed by edit (before anything reads it, as it is read
    // once per process); false on failure.
    bool make(const std::function<void(nlohmann::json&)>& edit = {});
    // The files of one server of the script ("service", "stranger", "enterprise", ...).
    testnet::TlsIdentity identity(const std::string& server) const;
    const std::filesystem::path& folder() const { return folder_; }
    // The first service TLS name: what the service root's servers are issued to.
    const std::string& serviceName() const { return serviceName_; }

private:
    std::filesystem::path folder_;
    std::string serviceName_;
};

}  // namespace tovik::test
