/*
 * Checks the password rules of TovikConfig and the messages built from their result.
 * isPasswordValid() returns 0 or a sum of bits: 1 too short, 2 too long, 4 no special character,
 * 16 no digit, 32 not both letter cases. The consumer rules look at length alone, while the
 * enterprise rules follow the server settings once complex passwords are forced.
 * passwordErrorString() turns such a sum into one message.
 */
#include "ConfigTestSupport.h"

namespace tovik {
namespace {

using nlohmann::json;
using test::ConfigTest;

// One row of the policy table. An empty {} for server makes a null json, which stands for no
// server settings.
struct PasswordCase {
    const char* name;
    bool enterprise;
    json server;
    std::string password;
    int expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PasswordCase. Failures then show the case name.
void PrintTo(const PasswordCase& c, std::ostream* out) { *out << c.name; }

// WithParamInterface adds the GetParam() that TEST_P needs to the ordinary fixture.
class PasswordPolicy : public ConfigTest, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(PasswordPolicy, GivesTheBitsOfEveryProblem) {
    const PasswordCase& c = GetParam();
    Version::setMesh(c.enterprise);
    TovikConfig* config = TovikConfig::get();
    config->setServerSettings(c.server);
    EXPECT_EQ(config->isPasswordValid(c.password), c.expected);
    // Naming the edition must give the same result as leaving it to the one set through
    // Version::setMesh().
    EXPECT_EQ(config->isPasswordValid(c.password, c.enterprise), c.expected);
}

const json kStrict = {{"forceComplexPasswords", true}, {"passwordsMinLength", 6}, {"passwordsNumber", true},
                      {"passwordsUpperAndLowerCaseLetters", true}};
// Without passwordsMinLength the enterprise minimum is 8, so "abcdefgh" fails only the other
// rules: 4 + 16 + 32 = 52.
const json kEveryRule = {{"forceComplexPasswords", true}, {"passwordsNonAlphaNumeric", true},
                         {"passwordsNumber", true}, {"passwordsUpperAndLowerCaseLetters", true}};
// Since forceComplexPasswords is absent, neither the 12 nor the digit rule is enforced and "abcd"
// passes.
const json kUnforced = {{"passwordsMinLength", 12}, {"passwordsNumber", true}};

// "Abcde" under kStrict has 5 of 6 characters and no digit, so 1 + 16 = 17. An empty password
// reports 1 alone, whatever else it lacks. Length is counted in UTF-16 units: three umlauts take
// six bytes but count 3, while "ab" plus one emoji counts 2 + 2 = 4. The names returned by the
// lambda must be unique and free of spaces and punctuation, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    , PasswordPolicy,
    ::testing::Values(
        PasswordCase{"ConsumerThreeCharactersAreTooShort", false, {}, "abc", 1},
        PasswordCase{"ConsumerFourLowerCaseLettersAreValid", false, {}, "abcd", 0},
        PasswordCase{"ConsumerServerRulesDoNotApply", false, kEveryRule, "abcd", 0},
        PasswordCase{"ConsumerLongerThan256IsTooLong", false, {}, std::string(257, 'a'), 2},
        PasswordCase{"ConsumerExactly256IsValid", false, {}, std::string(256, 'a'), 0},
        PasswordCase{"EmptyIsTooShortWhateverThePolicy", true, kEveryRule, "", 1},
        PasswordCase{"LengthCountsUtf16UnitsNotBytes", false, {}, "\xC3\xA4\xC3\xB6\xC3\xBC", 1},
        PasswordCase{"ACharacterOutsideTheBasicPlaneCountsTwice", false, {}, "ab\xF0\x9F\x98\x80", 0},
        PasswordCase{"EnterpriseShortWithoutDigitIsShortAndMissingANumber", true, kStrict, "Abcde", 17},
        PasswordCase{"EnterpriseSevenWithBothCasesAndADigitIsValid", true, kStrict, "Abcdef1", 0},
        PasswordCase{"EnterpriseMissingCases", true, kStrict, "abcdef1", 32},
        PasswordCase{"EnterpriseWithoutServerMinimumNeedsEight", true, {{"forceComplexPasswords", true}},
                     "abcdefg", 1},
        PasswordCase{"EnterpriseMissingEverything", true, kEveryRule, "abcdefgh", 4 + 16 + 32},
        PasswordCase{"EnterpriseEveryRuleMet", true, kEveryRule, "Abcdefg1!", 0},
        PasswordCase{"ANonAsciiLetterCountsAsNonAlphanumeric", true, kEveryRule, "Abcdefg1\xC3\xA9", 0},
        PasswordCase{"EnterpriseUnforcedNeedsOnlyFour", true, kUnforced, "abcd", 0}),
    [](const ::testing::TestParamInfo<PasswordCase>& info) { return std::string(info.param.name); });

using TovikConfigPasswords = ConfigTest;

TEST_F(TovikConfigPasswords, TheConsumerRulesApplyWhenTheCallerAsksForThemInTheEnterpriseEdition) {
    Version::setMesh(true);
    TovikConfig* config = TovikConfig::get();
    config->setServerSettings(kStrict);
    // The argument outranks the edition set above: by kStrict "abcd" would be too short and lack a
    // digit and an upper-case letter.
    EXPECT_EQ(config->isPasswordValid("abcd", false), 0);
    EXPECT_EQ(config->passwordsMinLength(false), 4);
    EXPECT_EQ(config->passwordsMinLength(true), 6);
}

TEST_F(TovikConfigPasswords, TheErrorTextNamesTheFirstProblemAndTheLengthTheCheckRequired) {
    TovikConfig* config = TovikConfig::get();
    // With several bits set one message wins: 2 goes before 1, 1 before 16, 4 before 16 and 16
    // before 32. A value without a known bit, such as 0 or 8, gets the general text.
    EXPECT_EQ(config->passwordErrorString(1 | 2), "The password must not be longer than 256 characters.");
    EXPECT_EQ(config->passwordErrorString(1 | 16), "The password must be at least 4 characters long.");
    EXPECT_EQ(config->passwordErrorString(4 | 16), "The password must contain a character that is neither a letter nor a digit.");
    EXPECT_EQ(config->passwordErrorString(16 | 32), "The password must contain a digit.");
    EXPECT_EQ(config->passwordErrorString(32), "The password must contain both upper-case and lower-case letters.");
    EXPECT_EQ(config->passwordErrorString(0), "The password is not valid.");
    EXPECT_EQ(config->passwordErrorString(8), "The password is not valid.");

    Version::setMesh(true);
    config->setServerSettings(kStrict);
    // The check returns 17 here. The length message wins and names the server's 6 instead of the
    // consumer's 4.
    EXPECT_EQ(config->passwordErrorString(config->isPasswordValid("Abcde")),
              "The password must be at least 6 characters long.");
    config->setServerSettings({{"forceComplexPasswords", true}});
    EXPECT_EQ(config->passwordErrorString(1), "The password must be at least 8 characters long.");
    // Without forced complex passwords the check asks for 4, and so does the text.
    config->setServerSettings(kUnforced);
    EXPECT_EQ(config->passwordErrorString(1), "The password must be at least 4 characters long.");
    EXPECT_EQ(config->passwordErrorString(1, false), "The password must be at least 4 characters long.");
}

TEST_F(TovikConfigPasswords, CharacterTests) {
    EXPECT_TRUE(TovikConfig::containsNumber("abc7"));
    EXPECT_TRUE(TovikConfig::containsNumber("\xD9\xA3"));  // ARABIC-INDIC DIGIT THREE
    EXPECT_FALSE(TovikConfig::containsNumber("abc\xC2\xB2"));  // a superscript two is no decimal digit
    EXPECT_FALSE(TovikConfig::containsNumber(""));
    EXPECT_TRUE(TovikConfig::containsNonAlphaNumeric("ab c"));
    // An accented letter counts as non-alphanumeric because only ASCII letters and decimal digits
    // are alphanumeric here.
    EXPECT_TRUE(TovikConfig::containsNonAlphaNumeric("\xC3\xA9"));
    EXPECT_FALSE(TovikConfig::containsNonAlphaNumeric("aZ09"));
    EXPECT_TRUE(TovikConfig::containsUpperAndLowerCaseLetters("aZ"));
    EXPECT_FALSE(TovikConfig::containsUpperAndLowerCaseLetters("a1"));
    EXPECT_FALSE(TovikConfig::containsUpperAndLowerCaseLetters("\xC3\xA9\xC3\x89"));  // only ASCII letters count
}

TEST_F(TovikConfigPasswords, MalformedUtf8IsCheckedWithoutReadingPastTheText) {
    TovikConfig* config = TovikConfig::get();
    // These two bytes open a four-byte sequence that never ends. The result is still "too short",
    // and below a lone lead byte counts as a non-alphanumeric character.
    EXPECT_EQ(config->isPasswordValid("\xF0\x9F"), 1);
    EXPECT_TRUE(TovikConfig::containsNonAlphaNumeric("abc\xE2"));
}

}  // namespace
}  // namespace tovik
