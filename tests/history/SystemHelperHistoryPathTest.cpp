#include <gtest/gtest.h>

#include <cstdlib>

#include "config/Customization.h"
#include "foundation/SystemHelper.h"
#include "foundation/Utils.h"
#include "hub/TovikClient.h"

namespace tovik {
namespace {

TEST(SystemHelperHistoryPathTest, HistoryFolderIsBelowTheDocuments) {
    auto documents = Utils::getSdPath();
    ASSERT_TRUE(documents);
    std::string base = documents->back() == '/' ? *documents : *documents + "/";
    EXPECT_EQ(SystemHelper::getHistoryPath(), base + TovikClient::getCustomization()->appName() + "/history/");
    setenv("TOVIK_HOME", "/proc/no-such-folder/tovik", 1);
    EXPECT_EQ(SystemHelper::getHistoryPath(), std::nullopt);
}

}  // namespace
}  // namespace tovik
