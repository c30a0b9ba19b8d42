#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "drivers/SourceFolders.h"
#include "support/TestDeployment.h"
#include "testnet/PacketServer.h"
#include "testnet/WebServer.h"

namespace tovik::test {

// A web server's certificate and key, and the test root that signs them, made by
// the fixtures' script under $TOVIK_HOME/web-tls; nothing when the script failed.
struct WebTls {
    testnet::TlsIdentity identity;
    std::string rootFile;
};

inline std::optional<WebTls> makeWebTls() {
    const auto folder = std::filesystem::path(std::getenv("TOVIK_HOME")) / "web-tls";
    std::filesystem::create_directories(folder);
    const std::string command =
        std::string("'") + fixturesFolder().string() + "/make-web-tls.sh' '" + folder.string() + "'";
    if (std::system(command.c_str()) != 0) return std::nullopt;
    return WebTls{{(folder / "web.pem").string(), (folder / "web.key").string()}, (folder / "web-root.pem").string()};
}

// Starts the web server over TLS under a test root and puts in use a deployment
// that trusts that root, once the edit has named the server where it belongs.
inline bool serveTrusted(testnet::WebServer& web, const std::function<void(nlohmann::json&)>& edit) {
    const auto tls = makeWebTls();
    return tls && web.start(tls->identity) && useDeployment([&](nlohmann::json& deployment) {
               edit(deployment);
               deployment["extraHttpsRootFile"] = tls->rootFile;
           });
}

}  // namespace tovik::test
