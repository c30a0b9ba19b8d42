#pragma once

#include "testnet/PacketServer.h"

#include <filesystem>
#include <optional>
#include <string>

namespace tovik::testnet {

// A throw-away certificate authority made when the test network starts, and the
// server certificates it issues: one for the network's TLS name, which a client
// pins to this root instead of the service's, and one for 127.0.0.1 (its address
// as subject alternative name) for the HTTPS pages. EC P-256 keys, made fresh
// each time; leaves are valid for 10 days, the root for a year.
//
// Files in the folder given: "root.der" and "root.pem" (the root, as clients pin
// it and as HTTPS clients load it), "server.pem", "web.pem" (the leaves) and
// "server.key", "web.key" (their keys, readable by their owner only).
class TestRoot {
public:
    // Nothing when a key or certificate cannot be made or written.
    static std::optional<TestRoot> make(const std::filesystem::path& folder, const std::string& serverName);

    std::filesystem::path rootDerFile() const { return folder_ / "root.der"; }
    std::filesystem::path rootPemFile() const { return folder_ / "root.pem"; }
    TlsIdentity serverIdentity() const { return identity("server"); }
    TlsIdentity webIdentity() const { return identity("web"); }

private:
    TlsIdentity identity(const std::string& name) const {
        return {(folder_ / (name + ".pem")).string(), (folder_ / (name + ".key")).string()};
    }

    std::filesystem::path folder_;
};

}  // namespace tovik::testnet
