// Whether the hub keeps message history: the user's switch, or the enterprise
// server's setting when it sent one.
#include "config/TovikConfig.h"
#include "foundation/Version.h"
#include "hub/TovikClient.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

// Sets the enterprise flag, the user's stored switch and the server's settings for each row, then
// asks a hub made for the test whether history is available. The flag and the configuration are
// shared by the process, so each row writes all three anew.
TEST(HistorySwitch, TheUsersSwitchDecidesUnlessTheEnterpriseServerSetHistory) {
    struct Case {
        bool enterprise;
        nlohmann::json userSwitch;  // null: never set
        nlohmann::json server;      // the server's settings
        bool available;
    };
    const Case cases[] = {
        {false, nullptr, nlohmann::json::object(), false},
        {false, true, nlohmann::json::object(), true},
        {false, false, nlohmann::json::object(), false},
        {false, true, {{"history", false}}, true},
        {true, true, nlohmann::json::object(), true},
        {true, false, {{"history", true}}, true},
        {true, true, {{"history", false}}, false},
        {true, nullptr, {{"history", true}}, true},
    };
    TovikClient hub("device-1");
    auto* config = TovikConfig::get();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "enterprise " << c.enterprise << ", switch " << c.userSwitch << ", server "
                                        << c.server);
        Version::setMesh(c.enterprise);
        {
            auto stored = config->getConfig();
            // Never set means that the key is missing, so a value stored by the row before has to
            // be erased.
            if (c.userSwitch.is_null()) stored->erase("history");
            else (*stored)["history"] = c.userSwitch;
        }
        config->setServerSettings(c.server);
        EXPECT_EQ(hub.isHistoryAvailable(), c.available);
    }
    // The flag outlives this test and would change the behaviour of those that follow.
    Version::setMesh(false);
}

}  // namespace
}  // namespace tovik
