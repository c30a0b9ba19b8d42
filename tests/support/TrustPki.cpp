/*
 * Prepares a test's trust files: it reads the shipped deployment values, has the fixtures' script
 * issue certificates for the first service name in them, and writes the edited values beside the
 * results. Only then is the resources variable moved to that folder. identity() joins names to the
 * folder that make() sets, without looking whether the files exist, so make() has to succeed
 * first.
 */
#include "support/TrustPki.h"

#include <cstdlib>
#include <fstream>

#include "drivers/SourceFolders.h"

namespace tovik::test {

bool TrustPki::make(const std::function<void(nlohmann::json&)>& edit) {
    folder_ = std::filesystem::path(std::getenv("TOVIK_HOME")) / "pki";
    std::ifstream shipped(resourcesFolder() / "deployment.json");
    auto deployment = nlohmann::json::parse(shipped, nullptr, false);
    const auto names = deployment.is_object() ? deployment.value("serviceTlsNames", nlohmann::json::array())
                                              : nlohmann::json::array();
    // A file that is absent or malformed ends here too: parse is told not to throw, so names stays
    // empty.
    if (names.empty() || !names.front().is_string()) return false;
    serviceName_ = names.front().get<std::string>();
    const std::string command = std::string("'") + fixturesFolder().string() + "/make-trust-pki.sh' '" +
                                folder_.string() + "' '" + serviceName_ + "' " + kEnterpriseRealm;
    if (std::system(command.c_str()) != 0) return false;
    if (edit) edit(deployment);
    if (!(std::ofstream(folder_ / "deployment.json") << deployment.dump(2))) return false;
    return setenv("TOVIK_RESOURCES", folder_.c_str(), 1) == 0;
}

testnet::TlsIdentity TrustPki::identity(const std::string& server) const {
    return {(folder_ / (server + ".pem")).string(), (folder_ / (server + ".key")).string()};
}

}  // namespace tovik::test
