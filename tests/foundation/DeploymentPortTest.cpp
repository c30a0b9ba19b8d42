#include "drivers/SourceFolders.h"
#include "foundation/Constants.h"
#include "foundation/Deployment.h"
#include "foundation/NetworkAddress.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tovik {
namespace {

// The bundled deployment with the consumer login server on another port, as a test
// network writes it; read before anything else in this process reads the bundle.
TEST(DeploymentPort, TheConsumerLoginServerTakesTheDeploymentsPort) {
    const std::filesystem::path folder = std::filesystem::path(std::getenv("TOVIK_HOME")) / "resources";
    std::filesystem::create_directories(folder);
    nlohmann::json deployment =
        nlohmann::json::parse(std::ifstream(test::resourcesFolder() / "deployment.json"));
    deployment["hosts"]["consumerLoginServerPort"] = 8443;
    std::ofstream(folder / "deployment.json") << deployment.dump();
    setenv("TOVIK_RESOURCES", folder.c_str(), 1);

    EXPECT_EQ(Deployment::get().consumerLoginServerPort, 8443);
    EXPECT_EQ(Constants::loginServerPort(), 8443);
    EXPECT_EQ(Constants::getConsumerLoginServer()->port(), 8443);
    EXPECT_EQ(Constants::getLoginServer()->port(), 8443);
}

TEST(DeploymentPort, WithoutOneTheLoginServerIsOn443) {
    EXPECT_EQ(Deployment::get().consumerLoginServerPort, 443);
    EXPECT_EQ(Constants::getConsumerLoginServer()->port(), 443);
}

}  // namespace
}  // namespace tovik
