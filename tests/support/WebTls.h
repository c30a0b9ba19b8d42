#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "testnet/PacketServer.h"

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
        std::string("'") + TOVIK_TEST_FIXTURES_DIR + "/make-web-tls.sh' '" + folder.string() + "'";
    if (std::system(command.c_str()) != 0) return std::nullopt;
    return WebTls{{(folder / "web.pem").string(), (folder / "web.key").string()}, (folder / "web-root.pem").string()};
}

}  // namespace tovik::test
