// The password policy: the checks of a new password and their error texts.
#include "config/TovikConfig.h"

#include "foundation/Constants.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <string_view>

namespace tovik {
namespace {

constexpr int kMaximumPasswordLength = 256;
constexpr int kDefaultEnterpriseMinimum = 8;

// The length in UTF-16 code units; a malformed sequence counts as one unit.
int utf16Length(const std::string& text) {
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), 0xFFFD, nullptr,
                         &status);
    return length;
}

template <typename Predicate>
bool anyCodePoint(const std::string& text, Predicate predicate) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t offset = 0; offset < length;) {
        UChar32 codePoint = 0;
        U8_NEXT(bytes, offset, length, codePoint);
        if (predicate(codePoint)) return true;
    }
    return false;
}

bool isAsciiLower(UChar32 c) { return c >= 'a' && c <= 'z'; }
bool isAsciiUpper(UChar32 c) { return c >= 'A' && c <= 'Z'; }
bool isAsciiDigit(UChar32 c) { return c >= '0' && c <= '9'; }

}  // namespace

int TovikConfig::passwordsMinLength(bool isMesh) const {
    if (!isMesh) return static_cast<int>(Constants::minimumPasswordLength());
    return serverInteger(cSpasswordsMinLength()).value_or(kDefaultEnterpriseMinimum);
}

int TovikConfig::passwordsMinLength() const { return passwordsMinLength(Version::isMesh()); }

int TovikConfig::isPasswordValid(const std::string& password, bool isMesh) const {
    if (password.empty()) return PasswordTooShort;
    const int length = utf16Length(password);
    const int minimum = static_cast<int>(Constants::minimumPasswordLength());
    int problems = length < minimum ? PasswordTooShort : 0;
    if (isMesh && forceComplexPasswords()) {
        if (length < minimum || length < passwordsMinLength(true)) problems |= PasswordTooShort;
        if (passwordsNonAlphaNumeric() && !containsNonAlphaNumeric(password)) problems |= PasswordMissingNonAlphaNumeric;
        if (passwordsNumber() && !containsNumber(password)) problems |= PasswordMissingNumber;
        if (passwordsUpperAndLowerCaseLetters() && !containsUpperAndLowerCaseLetters(password)) {
            problems |= PasswordMissingUpperAndLowerCase;
        }
    }
    if (length > kMaximumPasswordLength) problems |= PasswordTooLong;
    return problems;
}

int TovikConfig::isPasswordValid(const std::string& password) const {
    return isPasswordValid(password, Version::isMesh());
}

std::string TovikConfig::passwordErrorString(int problems, bool isMesh) const {
    if (problems & PasswordTooLong) {
        return SystemHelper::localize("password_too_long", "%length%", std::to_string(kMaximumPasswordLength));
    }
    if (problems & PasswordTooShort) {
        // The length the check really required: the enterprise minimum applies
        // only while complex passwords are forced.
        int required = static_cast<int>(Constants::minimumPasswordLength());
        if (isMesh && forceComplexPasswords()) required = std::max(required, passwordsMinLength(true));
        return SystemHelper::localize("password_too_short", "%length%", std::to_string(required));
    }
    if (problems & PasswordMissingNonAlphaNumeric) return SystemHelper::localize("password_missing_non_alpha");
    if (problems & PasswordMissingNumber) return SystemHelper::localize("password_missing_number");
    if (problems & PasswordMissingUpperAndLowerCase) return SystemHelper::localize("password_missing_upper_lower");
    return SystemHelper::localize("invalid_password");
}

std::string TovikConfig::passwordErrorString(int problems) const {
    return passwordErrorString(problems, Version::isMesh());
}

bool TovikConfig::containsNumber(const std::string& text) {
    return anyCodePoint(text, [](UChar32 c) { return c >= 0 && u_isdigit(c); });
}

bool TovikConfig::containsNonAlphaNumeric(const std::string& text) {
    return anyCodePoint(text, [](UChar32 c) { return !isAsciiLower(c) && !isAsciiUpper(c) && !isAsciiDigit(c); });
}

bool TovikConfig::containsUpperAndLowerCaseLetters(const std::string& text) {
    return anyCodePoint(text, isAsciiLower) && anyCodePoint(text, isAsciiUpper);
}

}  // namespace tovik
