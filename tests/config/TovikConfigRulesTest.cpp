/*
 * Checks where TovikConfig takes its Opus parameters, limits and switches from, and how it bounds
 * them. In the enterprise edition the server settings decide; in the consumer edition the Opus
 * values come from the stored configuration, the limits are fixed, and most switches are off. The
 * edition is looked up at each call, so a test can change it through Version::setMesh() on a
 * configuration already in use. Tables of member pointers drive the same checks over many methods,
 * and a stored value is often planted beside the server's to show which one is read.
 */
#include "ConfigTestSupport.h"

#include "foundation/SystemHelper.h"
#include "kit/log/Log.h"

#include <atomic>
#include <thread>

namespace tovik {
namespace {

using nlohmann::json;
using test::ConfigTest;

enum class Edition { Consumer, Enterprise };

// One row of the Opus table: stored becomes the live dictionary, and defaultValue is the argument
// handed to operation.
struct OpusCase {
    const char* name;
    Edition edition;
    json server;  // null: no server settings
    json stored;
    int (TovikConfig::*operation)(int);
    int defaultValue;
    int expected;
};

void PrintTo(const OpusCase& c, std::ostream* out) { *out << c.name; }

class OpusParameters : public ConfigTest, public ::testing::WithParamInterface<OpusCase> {};

TEST_P(OpusParameters, ComeFromTheEditionsSourceWithinTheirLimits) {
    const OpusCase& c = GetParam();
    Version::setMesh(c.edition == Edition::Enterprise);
    TovikConfig* config = TovikConfig::get();
    setLive(c.stored);
    config->setServerSettings(c.server);
    // The inner parentheses are required because a call binds more tightly than ->*.
    EXPECT_EQ((config->*c.operation)(c.defaultValue), c.expected);
}

// A null json clears the server settings, whereas kNothing is a dictionary without keys.
const json kNone;
const json kNothing = json::object();

// The three kinds of bounds differ. A frame size outside 5 to 60 is replaced by the default, so 4
// and 61 both give 20, and the default itself is not checked, so 100 stays 100. Frames per packet
// and sample rate are clamped after the default is applied: 0 becomes 1, 25 becomes 20, 4000
// becomes 8000 and 96000 becomes 48000. The text "16000" is not converted to a number, which
// leaves the default of 24000.
INSTANTIATE_TEST_SUITE_P(
    , OpusParameters,
    ::testing::Values(
        OpusCase{"ConsumerBitrateIsTheStoredOne", Edition::Consumer, {{"opusBitrate", 16000}},
                 {{"opusBitrate", 24000}}, &TovikConfig::opusBitrate, 12000, 24000},
        OpusCase{"ConsumerBitrateWithoutStoredIsTheDefault", Edition::Consumer, {{"opusBitrate", 16000}}, kNothing,
                 &TovikConfig::opusBitrate, 12000, 12000},
        OpusCase{"EnterpriseBitrateIsTheServerOne", Edition::Enterprise, {{"opusBitrate", 16000}},
                 {{"opusBitrate", 24000}}, &TovikConfig::opusBitrate, 12000, 16000},
        OpusCase{"EnterpriseBitrateNeverReadsTheStoredOne", Edition::Enterprise, {{"tls", true}},
                 {{"opusBitrate", 24000}}, &TovikConfig::opusBitrate, 12000, 12000},
        OpusCase{"EnterpriseBitrateWithoutServerSettingsIsTheDefault", Edition::Enterprise, kNone,
                 {{"opusBitrate", 24000}}, &TovikConfig::opusBitrate, 12000, 12000},
        OpusCase{"FrameSizeBelowFiveGivesTheDefault", Edition::Consumer, kNone, {{"opusFrameSize", 4}},
                 &TovikConfig::opusFrameSize, 20, 20},
        OpusCase{"FrameSizeAboveSixtyGivesTheDefault", Edition::Consumer, kNone, {{"opusFrameSize", 61}},
                 &TovikConfig::opusFrameSize, 20, 20},
        OpusCase{"FrameSizeOfSixtyIsUsed", Edition::Consumer, kNone, {{"opusFrameSize", 60}},
                 &TovikConfig::opusFrameSize, 20, 60},
        OpusCase{"FrameSizeOfFiveIsUsed", Edition::Enterprise, {{"opusFrameSize", 5}}, kNothing,
                 &TovikConfig::opusFrameSize, 20, 5},
        OpusCase{"FrameSizeDefaultIsNotChecked", Edition::Consumer, kNone, kNothing, &TovikConfig::opusFrameSize,
                 100, 100},
        OpusCase{"FramesPerPacketDefaultIsClampedUp", Edition::Consumer, kNone, kNothing,
                 &TovikConfig::opusFramesPerPacket, 0, 1},
        OpusCase{"FramesPerPacketIsClampedDown", Edition::Consumer, kNone, {{"opusFramesPerPacket", 25}},
                 &TovikConfig::opusFramesPerPacket, 3, 20},
        OpusCase{"FramesPerPacketInRangeIsUsed", Edition::Enterprise, {{"opusFramesPerPacket", 7}}, kNothing,
                 &TovikConfig::opusFramesPerPacket, 3, 7},
        OpusCase{"SampleRateIsClampedDown", Edition::Consumer, kNone, {{"opusSampleRate", 96000}},
                 &TovikConfig::opusSampleRate, 16000, 48000},
        OpusCase{"SampleRateDefaultIsClampedUp", Edition::Consumer, kNone, kNothing, &TovikConfig::opusSampleRate,
                 4000, 8000},
        OpusCase{"AServerTextIsNoNumber", Edition::Enterprise, {{"opusSampleRate", "16000"}}, kNothing,
                 &TovikConfig::opusSampleRate, 24000, 24000}),
    [](const ::testing::TestParamInfo<OpusCase>& info) { return std::string(info.param.name); });

using TovikConfigRules = ConfigTest;

TEST_F(TovikConfigRules, FrameSizeIsLoggedAtVerboseLevel) {
    // The capture has to exist before the call and include the Verbose level, or the line would
    // not be recorded.
    kit::log::Capture capture(kit::log::Verbose);
    TovikConfig::get()->opusFrameSize(20);
    EXPECT_TRUE(capture.contains("[QCG] opusFrameSize 20"));
}

// One row of the limits table, with the expected result for each edition and for a missing server
// value.
struct LimitCase {
    const char* name;
    int (TovikConfig::*operation)() const;
    const char* serverKey;
    int consumer;  // with a server value of 50 present
    // Expected when the server sends 50.
    int enterpriseWithValue;
    // Expected both when the server settings lack the key and when there are no server settings.
    int enterpriseWithout;
};

void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

class IntegerLimits : public ConfigTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(IntegerLimits, AreFixedForConsumersAndServerDecidedForEnterprises) {
    const LimitCase& c = GetParam();
    TovikConfig* config = TovikConfig::get();
    // The stored 40 must not stand in for a missing server value: the enterprise limit for offline
    // images is then 100, not 40.
    setLive({{c.serverKey, 40}});
    config->setServerSettings({{c.serverKey, 50}});
    // This runs before any setMesh() call, so it relies on the fixture starting in the consumer
    // edition.
    EXPECT_EQ((config->*c.operation)(), c.consumer);
    // The server settings stay as they are; changing the edition alone is enough to change the
    // answer.
    Version::setMesh(true);
    EXPECT_EQ((config->*c.operation)(), c.enterpriseWithValue);
    config->setServerSettings({{"other", 1}});
    EXPECT_EQ((config->*c.operation)(), c.enterpriseWithout);
    config->setServerSettings(json());
    EXPECT_EQ((config->*c.operation)(), c.enterpriseWithout);
}

// The type of the operation field selects the passwordsMinLength() overload without arguments; a
// default argument would not do, since it is no part of a function's type. That row yields 50
// although complex passwords are not forced, because this getter reports the server's length and
// the password check decides whether it applies.
INSTANTIATE_TEST_SUITE_P(
    , IntegerLimits,
    ::testing::Values(
        LimitCase{"OfflineUserAlerts", &TovikConfig::maxOfflineUserAlerts, "offlineUserAlerts", 3, 50, 100},
        LimitCase{"OfflineUserImages", &TovikConfig::maxOfflineUserImages, "offlineUserImages", 3, 50, 100},
        LimitCase{"OfflineChannelImages", &TovikConfig::maxOfflineChannelImages, "offlineChannelImages", 3, 50, 100},
        LimitCase{"OfflineUserLocations", &TovikConfig::maxOfflineUserLocations, "offlineUserLocations", 3, 50,
                  100},
        LimitCase{"GeotrackingReportInterval", &TovikConfig::geotrackingReportInterval, "geotrackingReportInterval",
                  10, 50, 10},
        LimitCase{"PasswordsMinLength", &TovikConfig::passwordsMinLength, "passwordsMinLength", 4, 50, 8},
        LimitCase{"OfflineUserVoices", &TovikConfig::offlineUserVoices, "offlineUserVoices", 40, 50, 100}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

TEST_F(TovikConfigRules, GeotrackingIntervalsBelowOneGiveTen) {
    Version::setMesh(true);
    TovikConfig* config = TovikConfig::get();
    // 0 is the highest value refused. Both values give the same 10 as a missing key.
    for (int value : {0, -5}) {
        config->setServerSettings({{"geotrackingReportInterval", value}});
        EXPECT_EQ(config->geotrackingReportInterval(), 10) << value;
    }
}

// One row of the switches table. A switch that does not follow the server in the consumer edition
// is expected to be false there, whatever the server sends.
struct SwitchCase {
    const char* name;
    bool (TovikConfig::*operation)() const;
    const char* serverKey;
    // Expected in the enterprise edition without server settings; autoConnectChannels is the row
    // where this is true.
    bool enterpriseWithout;
    bool consumerFollowsServer;  // the switches read from the server settings in both editions
};

void PrintTo(const SwitchCase& c, std::ostream* out) { *out << c.name; }

class BooleanSwitches : public ConfigTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(BooleanSwitches, FollowTheServerWhereTheEditionLetsIt) {
    const SwitchCase& c = GetParam();
    TovikConfig* config = TovikConfig::get();
    // The stored value is the opposite of the enterprise default, so reading it would flip the
    // first enterprise check.
    setLive({{c.serverKey, !c.enterpriseWithout}});  // a stored value is never read
    for (bool edition : {false, true}) {
        Version::setMesh(edition);
        // For geotracking this is false for consumers, so all three checks expect false. For
        // enterprises it is true, and they expect false, true and false in turn.
        const bool follows = edition || c.consumerFollowsServer;
        config->setServerSettings(json());
        EXPECT_EQ((config->*c.operation)(), follows && c.enterpriseWithout) << edition;
        config->setServerSettings({{c.serverKey, true}});
        EXPECT_EQ((config->*c.operation)(), follows) << edition;
        // A numeric 0 from the server must switch the feature off just as false would.
        config->setServerSettings({{c.serverKey, 0}});
        EXPECT_FALSE((config->*c.operation)()) << edition;
    }
}

// Some keys differ from their method's name: isServerRecording() reads "serverHistory", and
// isMeshHistoryProtected() reads "ProtectHistory" with a capital P. Keys are case-sensitive, so
// the spelling must match exactly.
INSTANTIATE_TEST_SUITE_P(
    , BooleanSwitches,
    ::testing::Values(
        SwitchCase{"ServerRecording", &TovikConfig::isServerRecording, "serverHistory", false, false},
        SwitchCase{"Geotracking", &TovikConfig::isGeotracking, "geotracking", false, false},
        SwitchCase{"AutoConnectChannels", &TovikConfig::autoConnectChannels, "autoConnectChannels", true, false},
        SwitchCase{"SortChannelsByStatus", &TovikConfig::sortChannelsByStatus, "sortChannelsByStatus", false, false},
        SwitchCase{"ForceComplexPasswords", &TovikConfig::forceComplexPasswords, "forceComplexPasswords", false,
                   false},
        SwitchCase{"PasswordsNonAlphaNumeric", &TovikConfig::passwordsNonAlphaNumeric, "passwordsNonAlphaNumeric",
                   false, false},
        SwitchCase{"PasswordsNumber", &TovikConfig::passwordsNumber, "passwordsNumber", false, false},
        SwitchCase{"PasswordsUpperAndLowerCase", &TovikConfig::passwordsUpperAndLowerCaseLetters,
                   "passwordsUpperAndLowerCaseLetters", false, false},
        SwitchCase{"QuickDial", &TovikConfig::isQuickDial, "quickDial", false, true},
        SwitchCase{"MeshHistoryProtected", &TovikConfig::isMeshHistoryProtected, "ProtectHistory", false, true},
        SwitchCase{"IPQoS", &TovikConfig::enableIPQoS, "enableIPQoS", false, true},
        SwitchCase{"AdHocConversations", &TovikConfig::getAdHocConversations, "adHocConversations", false, true}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// The result has three states and cannot be used as a boolean: a server value of false gives 2,
// which is nonzero. No edition is set here, so the server value counts for consumers as well.
TEST_F(TovikConfigRules, MeshHistoryValueTellsAbsentTrueAndFalseApart) {
    TovikConfig* config = TovikConfig::get();
    EXPECT_EQ(config->meshHistoryValue(), 0);
    config->setServerSettings({{"history", true}});
    EXPECT_EQ(config->meshHistoryValue(), 1);
    config->setServerSettings({{"history", false}});
    EXPECT_EQ(config->meshHistoryValue(), 2);
}

}  // namespace
}  // namespace tovik
