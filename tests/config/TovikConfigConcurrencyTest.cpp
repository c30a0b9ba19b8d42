#include "ConfigTestSupport.h"

#include <thread>
#include <vector>

namespace tovik {
namespace {

using nlohmann::json;
using test::ConfigTest;

using TovikConfigConcurrency = ConfigTest;

// The account store writes "accounts" through getConfig() while other threads
// use the typed setters, save and copy the configuration: all of them take the
// same lock, so every write lands and nothing reads a dictionary mid-change.
TEST_F(TovikConfigConcurrency, WritersThroughTheDictionaryAndThroughSettersDoNotInterfere) {
    TovikConfig* config = TovikConfig::get();
    constexpr int kRounds = 300;
    std::vector<std::thread> threads;
    threads.emplace_back([config] {
        for (int i = 0; i < kRounds; ++i) {
            auto live = config->getConfig();
            (*live)["accounts"].push_back({{"username", "user" + std::to_string(i)}});
        }
    });
    threads.emplace_back([config] {
        for (int i = 0; i < kRounds; ++i) config->setAlertsVolume(i);
    });
    threads.emplace_back([config] {
        for (int i = 0; i < kRounds; ++i) config->setThemeName("theme" + std::to_string(i));
    });
    threads.emplace_back([config] {
        for (int i = 0; i < kRounds / 10; ++i) config->saveConfig();
    });
    threads.emplace_back([config] {
        for (int i = 0; i < kRounds; ++i) {
            json copy = config->getConfigForLog();
            EXPECT_FALSE(copy.contains("accounts"));
        }
    });
    threads.emplace_back([config] {
        for (int i = 0; i < kRounds; ++i) {
            config->setServerSettings({{"tls", i % 2 == 0}});
            config->tls();
        }
    });
    for (auto& thread : threads) thread.join();

    ASSERT_TRUE(config->saveConfig());
    const json stored = storedConfig();
    ASSERT_EQ(stored["accounts"].size(), static_cast<size_t>(kRounds));
    EXPECT_EQ(stored["accounts"].back()["username"], "user" + std::to_string(kRounds - 1));
    EXPECT_EQ(stored["alertsVolume"], kRounds - 1);
    EXPECT_EQ(stored["themeName"], "theme" + std::to_string(kRounds - 1));
}

}  // namespace
}  // namespace tovik
