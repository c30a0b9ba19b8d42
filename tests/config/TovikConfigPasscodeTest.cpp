/*
 * Checks how the restriction passcode is saved, compared, cleared and converted from plain text. A
 * new passcode is kept as the MD5 hex text of passcode plus salt, and comparing hashes the attempt
 * in the same way. A plain value from an older configuration is accepted once as it stands, and
 * that match replaces it.
 */
#include "ConfigTestSupport.h"

#include "foundation/CryptoImpl.h"

#include <fmt/format.h>

namespace tovik {
namespace {

using nlohmann::json;
using test::ConfigTest;

// The salt the build sets (TOVIK_PASSCODE_SALT); stored hashes depend on it.
constexpr const char* kSalt = "q7Tk4vQ9pZ";

// Gives two lower-case hex digits per byte. The zero padding matters: byte 10 becomes "0a", so the
// text keeps its full length.
std::string md5Hex(const std::string& text) {
    auto digest = CryptoImpl::md5(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    std::string hex;
    for (uint8_t byte : digest) hex += fmt::format("{:02x}", byte);
    return hex;
}

using TovikConfigPasscode = ConfigTest;

TEST_F(TovikConfigPasscode, IsStoredAsTheSaltedHashAndMatchesOnlyItself) {
    TovikConfig* config = TovikConfig::get();
    EXPECT_EQ(config->getPassCode(), std::nullopt);
    EXPECT_FALSE(config->isRestrictionPasscodeEqual("1234"));
    config->saveRestrictionPasscode("1234");
    EXPECT_EQ(config->getPassCode(), md5Hex(std::string("1234") + kSalt));
    EXPECT_TRUE(config->isRestrictionPasscodeEqual("1234"));
    EXPECT_FALSE(config->isRestrictionPasscodeEqual("1235"));
    // The stored hash is itself no valid attempt, so a hashed value must not be compared as if it
    // were plain text.
    EXPECT_FALSE(config->isRestrictionPasscodeEqual(*config->getPassCode()));
}

TEST_F(TovikConfigPasscode, AfterClearingNoTextMatches) {
    TovikConfig* config = TovikConfig::get();
    config->saveRestrictionPasscode("1234");
    config->clearRestrictionPasscode();
    // Clearing leaves an empty text rather than no value, and that must not count as an old plain
    // passcode equal to "".
    EXPECT_EQ(config->getPassCode(), "");
    EXPECT_FALSE(config->isRestrictionPasscodeEqual("1234"));
    EXPECT_FALSE(config->isRestrictionPasscodeEqual(""));
}

TEST_F(TovikConfigPasscode, AnOldPlainPasscodeMatchesItselfAndIsThenReplacedByItsHash) {
    storeConfig({{"configVersion", 1}, {"passcode", "4321"}});
    TovikConfig* config = TovikConfig::get();
    EXPECT_FALSE(config->isRestrictionPasscodeEqual("4320"));
    // "43210" begins with the stored text, so this shows that the whole text is compared. Failed
    // attempts leave the plain value in place.
    EXPECT_FALSE(config->isRestrictionPasscodeEqual("43210"));
    EXPECT_EQ(config->getPassCode(), "4321");
    // This successful comparison also writes: it puts the hash in memory and in the stored
    // configuration without a separate save call.
    EXPECT_TRUE(config->isRestrictionPasscodeEqual("4321"));
    const std::string hash = md5Hex(std::string("4321") + kSalt);
    EXPECT_EQ(config->getPassCode(), hash);
    EXPECT_EQ(storedConfig()["passcode"], hash);
    EXPECT_TRUE(config->isRestrictionPasscodeEqual("4321"));
}

TEST_F(TovikConfigPasscode, IsLeftOutOfTheLogCopy) {
    TovikConfig* config = TovikConfig::get();
    config->saveRestrictionPasscode("1234");
    EXPECT_FALSE(config->getConfigForLog().contains("passcode"));
}

}  // namespace
}  // namespace tovik
