#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "hub/Tovik.h"
#include "kit/runloop/RunLoop.h"
#include "kit/storage/PropertyList.h"
#include "kit/ui/Appearance.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

class CountingListener : public EventListener {
public:
    void onEvent(const std::shared_ptr<const Event>& event) override {
        if (event->type() == EVENT_THEME_CHANGE) ++themeChanges;
    }
    int themeChanges = 0;
};

class ThemeChangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tovik::getClient()->makeClientQueue();
        Tovik::getClient()->addListener(listener);
    }
    void waitForEvents(int count) {
        EXPECT_TRUE(kit::RunLoop::main()->runUntil([&] { return listener->themeChanges >= count; }));
    }
    static void install(const std::string& name) {
        fs::path folder = fs::path(ThemeSettings::getDirectory()) / name;
        fs::create_directories(folder);
        auto plist = kit::storage::PropertyList::encodeXml(
            nlohmann::json{{"name", name}, {"backgroundColor", {{"red", 0}, {"green", 0}, {"blue", 0}}}});
        std::ofstream(folder / "theme.plist", std::ios::binary)
            .write(reinterpret_cast<const char*>(plist->data()), static_cast<std::streamsize>(plist->size()));
    }
    std::shared_ptr<CountingListener> listener = std::make_shared<CountingListener>();
};

TEST_F(ThemeChangeTest, InstalledThemeBecomesCurrentAndIsRecorded) {
    install("dark");
    ThemeSettings::changeTheme("dark");
    EXPECT_EQ(ThemeSettings::getTheme()->name(), "dark");
    EXPECT_EQ(ThemeSettings::getBackgroundColor(), kit::Color::rgb(0, 0, 0));
    EXPECT_EQ(TovikConfig::get()->getThemeName(), "dark");
    EXPECT_TRUE(kit::ui::Appearance::navigationBar().backgroundImage);
    EXPECT_TRUE(kit::ui::Appearance::tabBar().tintColor);
    waitForEvents(1);
    EXPECT_FALSE(ThemeSettings::isThemeLight());
}

TEST_F(ThemeChangeTest, EmptyNameGoesBackToTheBuiltInTheme) {
    install("dark");
    ThemeSettings::changeTheme("dark");
    // A change queued while the previous one still waits is announced with it.
    waitForEvents(1);
    ThemeSettings::changeTheme("");
    EXPECT_EQ(ThemeSettings::getTheme()->name(), "");
    EXPECT_EQ(TovikConfig::get()->getThemeName(), "");
    waitForEvents(2);
    EXPECT_EQ(listener->themeChanges, 2);
}

TEST_F(ThemeChangeTest, UnreadableThemeKeepsTheCurrentOneButRecordsTheName) {
    auto before = ThemeSettings::getTheme();
    fs::create_directories(fs::path(ThemeSettings::getDirectory()) / "empty");
    ThemeSettings::changeTheme("empty");
    EXPECT_EQ(ThemeSettings::getTheme(), before);
    EXPECT_EQ(TovikConfig::get()->getThemeName(), "empty");
    waitForEvents(1);
    ThemeSettings::changeTheme("../escape");
    EXPECT_EQ(ThemeSettings::getTheme(), before);
    waitForEvents(2);
}

}  // namespace
}  // namespace tovik
