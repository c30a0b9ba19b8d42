#pragma once

#include "hub/events/Event.h"

#include <optional>
#include <string>
#include <string_view>

namespace tovik {

// The codes of the failures the screens learn of (Event::errorCode of an
// ErrorEvent). 24, 31, 37 and 40 are not used; 23 is a channel alert that did not
// go, its message saying why.
enum ClientErrorCode : int {
    CLIENT_ERROR_NONE = -1,
    CLIENT_ERROR_LOGIN_SERVER_UNREACHABLE = 0,
    CLIENT_ERROR_INVALID_USERNAME = 1,
    CLIENT_ERROR_INVALID_PASSWORD = 2,
    CLIENT_ERROR_DUPLICATE_USERNAME = 3,
    CLIENT_ERROR_DUPLICATE_CONTACT = 4,
    CLIENT_ERROR_NOT_SIGNED_IN = 5,
    CLIENT_ERROR_UNKNOWN = 6,
    CLIENT_ERROR_LOGIN_SERVER_IO = 7,
    CLIENT_ERROR_LOGIN_SERVER_INVALID_RESPONSE = 8,
    CLIENT_ERROR_NO_NEAREST_SUPERNODES = 9,
    CLIENT_ERROR_NO_SUPERNODE_REACHABLE = 10,
    CLIENT_ERROR_KICKED = 11,
    CLIENT_ERROR_UPDATE_REQUIRED = 12,
    CLIENT_ERROR_REPORT_NOT_SENT = 13,
    CLIENT_ERROR_CHANNEL_NAME_TAKEN = 14,
    CLIENT_ERROR_DUPLICATE_CHANNEL = 15,
    CLIENT_ERROR_LOGIN_SERVER_BUSY = 16,
    CLIENT_ERROR_NO_INTERNET = 17,
    CLIENT_ERROR_WRONG_NETWORK = 20,
    CLIENT_ERROR_NETWORK_SUSPENDED = 21,
    CLIENT_ERROR_ACCOUNT_REMOVAL_FAILED = 22,
    CLIENT_ERROR_TEXT_ALERT_FAILED = 23,
    CLIENT_ERROR_CHANNEL_STAFF_LIST_FAILED = 25,
    CLIENT_ERROR_CHANNEL_USER_LIST_FAILED = 26,
    CLIENT_ERROR_DAILY_RATE_EXCEEDED = 27,
    CLIENT_ERROR_WEEKLY_RATE_EXCEEDED = 28,
    CLIENT_ERROR_MONTHLY_RATE_EXCEEDED = 29,
    CLIENT_ERROR_INVALID_CHARACTER = 30,
    CLIENT_ERROR_PROFILE_METADATA_NOT_POSSIBLE = 32,
    CLIENT_ERROR_PROFILE_UPDATE_NOT_POSSIBLE = 33,
    CLIENT_ERROR_PROFILE_UPDATE_FAILED = 34,
    CLIENT_ERROR_PROFILE_PICTURE_DELETE_WITHOUT_NAME = 35,
    CLIENT_ERROR_PROFILE_VOICE_DELETE_WITHOUT_NAME = 36,
    CLIENT_ERROR_TOO_MANY_SIGN_INS = 38,
    CLIENT_ERROR_BANNED = 39,
    CLIENT_ERROR_BLOCKED_CHANNEL_USERS_FAILED = 41,
    CLIENT_ERROR_NO_LOGIN_SERVER_ADDRESS = 42,
    CLIENT_ERROR_PROFILE_METADATA_FAILED = 43,
    CLIENT_ERROR_TRUSTED_CHANNEL_USERS_FAILED = 44,
    CLIENT_ERROR_HOTSPOT_LOGIN_NEEDED = 45,
    CLIENT_ERROR_ACCOUNT_CREATION_NO_ANSWER = 46,
    CLIENT_ERROR_BACKUP_LOGIN_SERVERS = 47,
    CLIENT_ERROR_PICTURE_REFUSED = 48,
    CLIENT_ERROR_PICTURE_NOT_POSSIBLE = 49,
    CLIENT_ERROR_PICTURE_THUMBNAIL_UPLOAD_FAILED = 50,
    CLIENT_ERROR_PICTURE_NOTICE_FAILED = 51,
    CLIENT_ERROR_PICTURE_REQUEST_FAILED = 52,
    CLIENT_ERROR_INVALID_CHANNEL = 53,
    CLIENT_ERROR_LIST_EDIT_FAILED = 54,
    CLIENT_ERROR_NOTHING_TO_UNBLOCK = 55,
    CLIENT_ERROR_MUTED_CHANNEL_USERS_FAILED = 56,
    CLIENT_ERROR_MESSAGE_FAILED = 57,
    CLIENT_ERROR_MESSAGE_CONTROLLED_ACCESS = 58,
    CLIENT_ERROR_MESSAGE_MICROPHONE_DEVICE = 59,
    CLIENT_ERROR_MESSAGE_OFFLINE_LIMIT = 60,
    CLIENT_ERROR_MESSAGE_INBOX_FULL = 61,
    CLIENT_ERROR_CHANNEL_USER_REPUTATION_FAILED = 62,
    CLIENT_ERROR_CHANNEL_TOP_USERS_FAILED = 63,
    CLIENT_ERROR_INVALID_USERNAME_WITH_SUGGESTIONS = 64,
    CLIENT_ERROR_INVALID_EMAIL = 65,
    CLIENT_ERROR_PASSWORD_RECOVERY_FAILED = 66,
    CLIENT_ERROR_PASSWORD_RECOVERY_NOT_FOUND = 67,
    CLIENT_ERROR_PASSWORD_RECOVERY_NO_ANSWER = 68,
};

// A failure for the screens (EVENT_ERROR; the channel path check also sends its
// outcomes, EVENT_CHANNEL_PROFILE_*, as error events). The code is the inherited
// errorCode. Also the vocabulary of server error texts that the connectors compare
// replies with, and their mapping to codes. Texts are LockedFields; see Event for
// the threading rules.
class ErrorEvent : public Event {
public:
    ErrorEvent(int type, int code, std::string errorMessage, std::string errorText);

    static std::shared_ptr<ErrorEvent> initWithError(int code);
    static std::shared_ptr<ErrorEvent> initWithError(int code, std::string addtionalInfo);
    static std::shared_ptr<ErrorEvent> initWithError(int code, std::string addtionalInfo, std::any addtionalData);
    static std::shared_ptr<ErrorEvent> initWithErrorAndErrorMessage(int code, std::string errorMessage);
    static std::shared_ptr<ErrorEvent> initWithErrorAndErrorMessage(int code, std::string errorMessage,
                                                                    std::string errorText);
    // An error event of another type (the channel path check's), code 0.
    static std::shared_ptr<ErrorEvent> initWithType(int type);

    // "ErrorEvent", the code and the message, joined by single blanks.
    std::string toString() const override;
    using Event::toString;

    // The code of a server error text, compared exactly (case and whole text); any
    // other, empty or missing text gives the default, or 6 (unknown) when that is 0.
    static int mapErrorString(std::optional<std::string_view> text, int defaultError);

    // The server error texts.
    static constexpr std::string_view msgLoginServerConnectionError() { return "can't connect"; }
    static constexpr std::string_view msgLoginServerConnectionErrorPublicKey() {
        return "can't get server public key";
    }
    static constexpr std::string_view msgInvalidUsername() { return "invalid username"; }
    static constexpr std::string_view msgInvalidPassword() { return "invalid password"; }
    static constexpr std::string_view msgDuplicateUsername() { return "duplicate name"; }
    static constexpr std::string_view msgDuplicateContact() { return "duplicate contact"; }
    static constexpr std::string_view msgUnknownError() { return "unknown error"; }
    static constexpr std::string_view msgLoginServerIoError() { return "unknown IO error"; }
    static constexpr std::string_view msgLoginServerInvalidResponse() { return "unknown JSON error"; }
    static constexpr std::string_view msgLoginFindNearestSnError() { return "can't find nearest supernodes"; }
    static constexpr std::string_view msgLoginSignInSnError() { return "can't connect to a supernode"; }
    static constexpr std::string_view msgKicked() { return "kicked"; }
    static constexpr std::string_view msgUpdate() { return "update"; }
    static constexpr std::string_view msgLoginServerBusy() { return "busy"; }
    static constexpr std::string_view msgWrongNetwork() { return "wrong network"; }
    static constexpr std::string_view msgNetworkSuspended() { return "suspended"; }
    static constexpr std::string_view msgNoInternet() { return "no internet connection"; }
    static constexpr std::string_view msgDailyRateExceeded() { return "daily rate exceeded"; }
    static constexpr std::string_view msgWeeklyRateExceeded() { return "weekly rate exceeded"; }
    static constexpr std::string_view msgMonthlyRateExceeded() { return "monthly rate exceeded"; }
    static constexpr std::string_view msgInvalidCharacter() { return "invalid character"; }
    static constexpr std::string_view msgDbError() { return "db error"; }
    static constexpr std::string_view msgInvalidRequest() { return "invalid request"; }
    static constexpr std::string_view msgInvalidChannel() { return "invalid channel"; }
    static constexpr std::string_view msgNotFound() { return "not found"; }
    static constexpr std::string_view msgInvalidEmail() { return "invalid email"; }

    // The server's error text when the failure came from a server; may be empty.
    std::string errorMessage() const { return errorMessage_.get(); }
    void setErrorMessage(std::string message) { errorMessage_.set(std::move(message)); }
    // A readable text: the server's explanation or a localized text; may be empty.
    std::string errorText() const { return errorText_.get(); }
    void setErrorText(std::string text) { errorText_.set(std::move(text)); }
    // Detail the sender chose; missing unless a constructor or the sender sets it.
    std::optional<std::string> addtionalInfo() const { return addtionalInfo_.get(); }
    void setAddtionalInfo(std::optional<std::string> info) { addtionalInfo_.set(std::move(info)); }
    // An object the sender chose (the channel or contact concerned, offered names).
    std::any addtionalData() const { return addtionalData_.get(); }
    void setAddtionalData(std::any data) { addtionalData_.set(std::move(data)); }

private:
    LockedField<std::string> errorMessage_;
    LockedField<std::string> errorText_;
    LockedField<std::optional<std::string>> addtionalInfo_;
    LockedField<std::any> addtionalData_;
};

}  // namespace tovik
