#include "support/TrustPki.h"

#include "foundation/Deployment.h"

#include <cstdlib>

namespace tovik::test {

bool TrustPki::make() {
    folder_ = std::filesystem::path(std::getenv("TOVIK_HOME")) / "pki";
    serviceName_ = Deployment::get().serviceTlsNames.at(0);
    const std::string command = std::string("'") + TOVIK_TEST_FIXTURES_DIR + "/make-trust-pki.sh' '" +
                                folder_.string() + "' '" + serviceName_ + "' " + kEnterpriseRealm;
    if (std::system(command.c_str()) != 0) return false;
    std::error_code code;
    std::filesystem::copy_file(std::filesystem::path(TOVIK_RESOURCES_DIR) / "deployment.json",
                               folder_ / "deployment.json", std::filesystem::copy_options::overwrite_existing, code);
    if (code) return false;
    return setenv("TOVIK_RESOURCES", folder_.c_str(), 1) == 0;
}

testnet::TlsIdentity TrustPki::identity(const std::string& server) const {
    return {(folder_ / (server + ".pem")).string(), (folder_ / (server + ".key")).string()};
}

}  // namespace tovik::test
