#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace tovik::testnet {

// What a client must know of this test network, written into its deployment.
struct NetworkDeployment {
    // The login server a client tries first ("127.0.0.1", and its port).
    std::string loginServerHost;
    int loginServerPort = 0;
    // The login servers' public key (base64 DER PKCS#1), under both built-in sizes:
    // the network offers no 512-bit key.
    std::string loginServerKey;
    // The profile server ("127.0.0.1:<port>"); empty: the shipped one.
    std::string profileServer;
    // The DER root certificate the client pins for the service's TLS name.
    std::filesystem::path rootCertificateFile;
    // The web side, when it runs: the content host (the hotspot check), the backup
    // address pages per edition and the root their HTTPS certificate chains to.
    std::string contentServer;
    std::vector<std::string> consumerPages;
    std::vector<std::string> enterprisePages;
    std::filesystem::path webRootFile;
    // The web side over TLS ("https://127.0.0.1:<port>"): the problem reports.
    std::string secureWebUrl;
    // The hosted cloud's domain of the company networks ("localhost:<port>"); empty:
    // the shipped one.
    std::string companyCloudDomain;
};

// A copy of a resources folder whose deployment names this network, so that a
// client run with TOVIK_RESOURCES pointing at it finds the network and trusts it.
class ResourcesFolder {
public:
    // Copies `shipped` into `target` (replacing earlier files of the same names),
    // then writes the changed deployment.json last, so that its presence means the
    // folder is complete. NO, with the reason in error, when any step fails.
    static bool write(const std::filesystem::path& shipped, const std::filesystem::path& target,
                      const NetworkDeployment& network, std::string* error);
    // A new folder of this run's own under the data folder
    // (testnet/resources-XXXXXX), for a run given none; empty, with the reason in
    // error, when it cannot be made.
    static std::filesystem::path makeOwn(std::string* error);
    // The shipped deployment with this network's values.
    static void apply(const NetworkDeployment& network, nlohmann::json& deployment);
};

}  // namespace tovik::testnet
