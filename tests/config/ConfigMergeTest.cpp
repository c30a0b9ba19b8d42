#include "config/ConfigMerge.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

using nlohmann::json;

struct MergeCase {
    const char* name;
    json defaults;
    std::optional<json> stored;
    json expected;
};

void PrintTo(const MergeCase& c, std::ostream* out) { *out << c.name; }

class ConfigMergeCases : public ::testing::TestWithParam<MergeCase> {};

TEST_P(ConfigMergeCases, GivesTheConfigurationToRunWith) {
    const MergeCase& c = GetParam();
    EXPECT_EQ(ConfigMerge::merge(c.defaults, c.stored), c.expected);
}

const json kDefaults = {{"configVersion", 3}, {"overrides", {{"tls", true}}}, {"tls", true},
                        {"alertsVolume", 40}, {"accounts", json::array()}};

INSTANTIATE_TEST_SUITE_P(
    , ConfigMergeCases,
    ::testing::Values(
        MergeCase{"NothingStoredGivesTheDefaults", kDefaults, std::nullopt, kDefaults},
        MergeCase{"AnEmptyStoredObjectGivesTheDefaults", kDefaults, json::object(), kDefaults},
        MergeCase{"StoredAtTheSameVersionIsUsedUnchanged", kDefaults,
                  json{{"configVersion", 3}, {"tls", false}, {"old", 1}},
                  json{{"configVersion", 3}, {"tls", false}, {"old", 1}}},
        MergeCase{"StoredAtANewerVersionIsUsedUnchanged", kDefaults, json{{"configVersion", 9}, {"alertsVolume", 5}},
                  json{{"configVersion", 9}, {"alertsVolume", 5}}},
        MergeCase{"AnUpgradeKeepsStoredValuesExceptOverriddenOnesAndDropsUnknownKeys", kDefaults,
                  json{{"configVersion", 2},
                       {"tls", false},
                       {"alertsVolume", 75},
                       {"accounts", json::array({{{"username", "ann"}}})},
                       {"gone", "x"}},
                  json{{"configVersion", 3},
                       {"overrides", {{"tls", true}}},
                       {"tls", true},
                       {"alertsVolume", 75},
                       {"accounts", json::array({{{"username", "ann"}}})}}},
        MergeCase{"AMissingStoredVersionCountsAsZero", kDefaults, json{{"alertsVolume", 75}},
                  json{{"configVersion", 3}, {"overrides", {{"tls", true}}}, {"tls", true}, {"alertsVolume", 75},
                       {"accounts", json::array()}}},
        MergeCase{"WithoutOverridesEveryStoredValueOfADefaultKeyIsKept",
                  json{{"configVersion", 2}, {"overrides", "none"}, {"tls", true}},
                  json{{"configVersion", 1}, {"tls", false}},
                  json{{"configVersion", 2}, {"overrides", "none"}, {"tls", false}}},
        MergeCase{"AStoredOverridesMemberDoesNotChangeWhichKeysTheNewDefaultsOverride",
                  json{{"configVersion", 2}, {"overrides", {{"tls", true}}}, {"tls", true}, {"alertsVolume", 40}},
                  json{{"configVersion", 1}, {"overrides", {{"alertsVolume", true}}}, {"tls", false},
                       {"alertsVolume", 10}},
                  json{{"configVersion", 2}, {"overrides", {{"alertsVolume", true}}}, {"tls", true},
                       {"alertsVolume", 10}}},
        MergeCase{"KeysNamedAtRunTimeAreCarriedOverAnUpgrade", kDefaults,
                  json{{"configVersion", 1},
                       {"0cc175b9c0f1b6a831c399e269772661.recentalerts", json::array({"hi"})},
                       {"ann_connectedChannels", json::array({"news"})},
                       {"ann_disconnectedChannels", json::array()},
                       {"recentalerts", 1},
                       {"connectedChannels", 2}},
                  json{{"configVersion", 3},
                       {"overrides", {{"tls", true}}},
                       {"tls", true},
                       {"alertsVolume", 40},
                       {"accounts", json::array()},
                       {"0cc175b9c0f1b6a831c399e269772661.recentalerts", json::array({"hi"})},
                       {"ann_connectedChannels", json::array({"news"})},
                       {"ann_disconnectedChannels", json::array()}}},
        MergeCase{"EmptyDefaultsAndNothingStoredGiveAnEmptyConfiguration", json::object(), std::nullopt,
                  json::object()}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

TEST(ConfigMerge, StoredTextCountsOnlyAsAnObjectWithMembers) {
    EXPECT_FALSE(ConfigMerge::parseStored(""));
    EXPECT_FALSE(ConfigMerge::parseStored("{not json"));
    EXPECT_FALSE(ConfigMerge::parseStored("[1,2]"));
    EXPECT_FALSE(ConfigMerge::parseStored("{}"));
    EXPECT_FALSE(ConfigMerge::parseStored("42"));
    EXPECT_EQ(ConfigMerge::parseStored(R"({"tls":false})"), (json{{"tls", false}}));
}

TEST(ConfigMerge, RunTimeKeysAreRecognizedBySuffixAfterAName) {
    EXPECT_TRUE(ConfigMerge::isRunTimeKey("abc.recentalerts"));
    EXPECT_TRUE(ConfigMerge::isRunTimeKey("bob_connectedChannels"));
    EXPECT_TRUE(ConfigMerge::isRunTimeKey("bob_disconnectedChannels"));
    EXPECT_FALSE(ConfigMerge::isRunTimeKey(".recentalerts"));
    EXPECT_FALSE(ConfigMerge::isRunTimeKey("recentalerts.abc"));
    EXPECT_FALSE(ConfigMerge::isRunTimeKey("alertMsgsList"));
}

}  // namespace
}  // namespace tovik
