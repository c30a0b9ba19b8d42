#pragma once

#include "config/TovikConfig.h"
#include "drivers/SourceFolders.h"
#include "foundation/PersistentStorageImpl.h"
#include "foundation/Version.h"
#include "kit/storage/DataFolders.h"
#include "kit/storage/PropertyList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tovik::test {

// Prepares what TovikConfig loads from before the test makes it with
// TovikConfig::get(): the defaults resource (none unless the test gives some)
// and the stored configuration text. Each test runs in its own process, so each
// gets a fresh configuration object.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        resources_ = kit::storage::dataFolder() / "test-resources";
        std::filesystem::create_directories(resources_);
        // The shipped string tables, beside defaults of the test's own.
        std::filesystem::create_directory_symlink(test::resourcesFolder() / "en.lproj",
                                                  resources_ / "en.lproj");
        setenv("TOVIK_RESOURCES", resources_.c_str(), 1);
        Version::setMesh(false);
    }

    void writeDefaults(const std::vector<uint8_t>& bytes) {
        std::ofstream file(resources_ / "TovikDefaultConfig.plist", std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void useDefaults(const nlohmann::json& defaults) {
        auto xml = kit::storage::PropertyList::encodeXml(defaults);
        ASSERT_TRUE(xml);
        writeDefaults(*xml);
    }
    static void storeText(const std::string& text) { PersistentStorageImpl::getInstance()->put("config", text); }
    static void storeConfig(const nlohmann::json& config) { storeText(config.dump()); }
    static std::string storedText() { return PersistentStorageImpl::getInstance()->getString("config"); }
    static nlohmann::json storedConfig() { return nlohmann::json::parse(storedText(), nullptr, false); }
    static nlohmann::json liveConfig() { return *TovikConfig::get()->getConfig(); }
    // Replaces the live configuration of the running object.
    static void setLive(const nlohmann::json& config) { *TovikConfig::get()->getConfig() = config; }

    std::filesystem::path resources_;
};

}  // namespace tovik::test
