/*
 * Checks the shipped defaults property list itself, taking nothing from TovikConfig but its key
 * names. A file that can't be read or decoded reaches the test as JSON null and stops it at its
 * first assertion.
 */
#include "config/TovikConfig.h"
#include "drivers/SourceFolders.h"
#include "kit/storage/AtomicFile.h"
#include "kit/storage/PropertyList.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tovik {
namespace {

nlohmann::json shippedDefaults() {
    auto bytes = kit::storage::readWholeFile(test::resourcesFolder() / "TovikDefaultConfig.plist");
    if (!bytes) return nullptr;
    return kit::storage::PropertyList::decode(*bytes).value_or(nullptr);
}

TEST(DefaultConfigResource, HoldsTheVersionAndEveryKeyWhoseStoredValueMustSurviveAnUpgrade) {
    const nlohmann::json defaults = shippedDefaults();
    ASSERT_TRUE(defaults.is_object());
    // An absent version reads as 0 here and so fails like a version below 1.
    EXPECT_GE(defaults.value(TovikConfig::cSconfigVersion(), 0), 1);
    EXPECT_TRUE(defaults[TovikConfig::cSoverrides()].is_object());
    // The keys are held by address, which works because the accessors return references; those
    // strings have to outlive the loop.
    for (const std::string* key :
         {&TovikConfig::cSaccounts(), &TovikConfig::cSdid(), &TovikConfig::cSpasscode(), &TovikConfig::cSloginServers(),
          &TovikConfig::cSfirstRun(), &TovikConfig::cSinstalldate(), &TovikConfig::cStalktime(),
          &TovikConfig::cSprivateTalkTime(), &TovikConfig::cSthemeName(), &TovikConfig::cSpttContactLink(),
          &TovikConfig::cSuseSpeaker(), &TovikConfig::cSlockRestrictions(), &TovikConfig::cStovikLaunchCount()}) {
        EXPECT_TRUE(defaults.contains(*key)) << *key;
    }
    // A fresh installation is on its first run.
    EXPECT_EQ(defaults[TovikConfig::cSfirstRun()], true);
    // Secrets never come from the defaults.
    EXPECT_FALSE(defaults.contains(TovikConfig::cSpassword()));
}

}  // namespace
}  // namespace tovik
