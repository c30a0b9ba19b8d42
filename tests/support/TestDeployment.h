#pragma once

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "drivers/SourceFolders.h"

namespace tovik::test {

// Points TOVIK_RESOURCES at a folder in the test's data folder that holds the
// shipped resources and a deployment.json changed by `edit`. Call it before anything
// reads the deployment, which is read once per process.
inline bool useDeployment(const std::function<void(nlohmann::json&)>& edit) {
    namespace fs = std::filesystem;
    const fs::path shipped = resourcesFolder();
    const fs::path folder = fs::path(std::getenv("TOVIK_HOME")) / "deployment-resources";
    std::error_code code;
    fs::create_directories(folder, code);
    for (const auto& entry : fs::directory_iterator(shipped)) {
        if (entry.path().filename() == "deployment.json") continue;
        fs::create_symlink(entry.path(), folder / entry.path().filename(), code);
        if (code) return false;
    }
    std::ifstream in(shipped / "deployment.json");
    nlohmann::json deployment = nlohmann::json::parse(in, nullptr, false);
    if (!deployment.is_object()) return false;
    edit(deployment);
    std::ofstream(folder / "deployment.json") << deployment.dump(2);
    return setenv("TOVIK_RESOURCES", folder.c_str(), 1) == 0;
}

}  // namespace tovik::test
