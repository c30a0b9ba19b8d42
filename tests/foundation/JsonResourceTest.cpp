/*
 * Writes a JSON file into a temporary resource folder and checks that JsonHelper loads it by its
 * bare name, and gives nothing for an unknown name.
 */
#include "foundation/JsonHelper.h"
#include "kit/storage/AtomicFile.h"
#include "kit/storage/DataFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tovik {
namespace {

TEST(JsonHelperResourceTest, LoadsAShippedJsonFile) {
    auto folder = kit::storage::dataFolder() / "shipped";
    std::filesystem::create_directories(folder);
    // Must be set before the load below, which finds table.json through this folder.
    setenv("TOVIK_RESOURCES", folder.c_str(), 1);
    std::string text = R"({"a":[1]})";
    ASSERT_TRUE(kit::storage::writeFileAtomically(folder / "table.json", std::vector<uint8_t>(text.begin(), text.end()), 0644));
    EXPECT_EQ(JsonHelper::loadFromResourceWithName("table"), nlohmann::json::parse(text));
    EXPECT_FALSE(JsonHelper::loadFromResourceWithName("missing"));
}

}  // namespace
}  // namespace tovik
