/*
 * Checks how error texts become numeric codes, and how error events carry a code, a message and
 * extra data. A text is compared with a fixed set of known ones first, and the caller's default
 * code matters only when none matches.
 */
#include <gtest/gtest.h>

#include "hub/events/ErrorEvent.h"

namespace tovik {
namespace {

// A known text beats the default: "unknown error" gives 6 although 8 was passed. Otherwise the
// default is returned, except that a default of 0 becomes 6, so "Invalid username" gives 8 with 8
// and 6 with 0. Empty and missing texts follow the same rule.
TEST(ErrorEventTest, MapErrorString) {
    struct Case {
        std::optional<std::string_view> text;
        int defaultError;
        int code;
    } cases[] = {
        {"can't connect", 8, 0},
        {"can't get server public key", 8, 0},
        {"invalid username", 0, 1},
        {"invalid password", 0, 2},
        {"duplicate name", 0, 3},
        {"duplicate contact", 0, 4},
        {"unknown error", 8, 6},
        {"unknown IO error", 0, 7},
        {"unknown JSON error", 0, 8},
        {"can't find nearest supernodes", 0, 9},
        {"can't connect to a supernode", 0, 10},
        {"kicked", 0, 11},
        {"update", 0, 12},
        {"busy", 0, 16},
        {"wrong network", 0, 20},
        {"suspended", 0, 21},
        {"brute force", 0, 38},
        {"banned", 0, 39},
        {"no internet connection", 0, 17},
        // Exact comparison only: case and whole text.
        {"Invalid username", 0, 6},
        {"Invalid username", 8, 8},
        {"kicked ", 25, 25},
        // Texts the connectors compare themselves are not mapped.
        {"daily rate exceeded", 8, 8},
        {"invalid channel", 0, 6},
        {"", 0, 6},
        {"", 25, 25},
        {std::nullopt, 25, 25},
        {std::nullopt, 0, 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorEvent::mapErrorString(c.text, c.defaultError), c.code)
            << c.text.value_or("(missing)") << " " << c.defaultError;
}

TEST(ErrorEventTest, ConstructorsAndLogText) {
    auto plain = ErrorEvent::initWithError(CLIENT_ERROR_KICKED);
    EXPECT_EQ(plain->type(), EVENT_ERROR);
    EXPECT_EQ(plain->errorCode(), 11);
    EXPECT_EQ(plain->errorMessage(), "");
    EXPECT_EQ(plain->errorText(), "");
    // Missing info is nullopt, while the message and the text are empty strings.
    EXPECT_EQ(plain->addtionalInfo(), std::nullopt);
    EXPECT_FALSE(plain->addtionalData().has_value());

    auto withInfo = ErrorEvent::initWithError(CLIENT_ERROR_INVALID_USERNAME_WITH_SUGGESTIONS, "invalid username",
                                              std::vector<std::string>{"ann1", "ann2"});
    EXPECT_EQ(withInfo->addtionalInfo(), "invalid username");
    // any_cast needs the exact stored type and throws if the event holds anything but a vector of
    // strings.
    EXPECT_EQ(std::any_cast<std::vector<std::string>>(withInfo->addtionalData()),
              (std::vector<std::string>{"ann1", "ann2"}));
    // Empty info is kept as an empty string and not turned into nullopt, so it can still be told
    // from missing info.
    EXPECT_EQ(ErrorEvent::initWithError(CLIENT_ERROR_LIST_EDIT_FAILED, "")->addtionalInfo(), "");

    // The two strings go to different places: the first is the message that toString prints, the
    // second is the error text, which the log line leaves out.
    auto full = ErrorEvent::initWithErrorAndErrorMessage(CLIENT_ERROR_LOGIN_SERVER_IO,
                                                         std::string(ErrorEvent::msgLoginServerIoError()), "no answer");
    EXPECT_EQ(full->errorText(), "no answer");
    EXPECT_EQ(full->toString(), "ErrorEvent 7 unknown IO error");
    EXPECT_EQ(ErrorEvent::initWithErrorAndErrorMessage(CLIENT_ERROR_PASSWORD_RECOVERY_FAILED, "500")->toString(),
              "ErrorEvent 66 500");
    // The space after the code is printed even when there is no message to follow it.
    EXPECT_EQ(ErrorEvent::initWithError(CLIENT_ERROR_NONE)->toString(), "ErrorEvent -1 ");

    auto pathCheck = ErrorEvent::initWithType(EVENT_CHANNEL_PROFILE_INVALID);
    EXPECT_EQ(pathCheck->type(), EVENT_CHANNEL_PROFILE_INVALID);
    // The code is 0 here although no error was given, and "can't connect" maps to 0 too. A reader
    // has to look at the type before trusting the code.
    EXPECT_EQ(pathCheck->errorCode(), 0);
}

}  // namespace
}  // namespace tovik
