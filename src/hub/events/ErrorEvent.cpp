/*
 * Builds error events and translates server error texts into client error codes. The initWithError
 * overloads build on one another, each adding one more detail, while the other factories call the
 * constructor directly. The text table is fixed at compile time, and mapErrorString reads it
 * without creating an event.
 */
#include "hub/events/ErrorEvent.h"

#include <fmt/format.h>

#include <array>
#include <utility>

namespace tovik {
namespace {

// The shared mapping, in the order the texts are tried.
constexpr std::array<std::pair<std::string_view, int>, 19> kMappedTexts{{
    {ErrorEvent::msgLoginServerConnectionError(), CLIENT_ERROR_LOGIN_SERVER_UNREACHABLE},
    {ErrorEvent::msgLoginServerConnectionErrorPublicKey(), CLIENT_ERROR_LOGIN_SERVER_UNREACHABLE},
    {ErrorEvent::msgInvalidUsername(), CLIENT_ERROR_INVALID_USERNAME},
    {ErrorEvent::msgInvalidPassword(), CLIENT_ERROR_INVALID_PASSWORD},
    {ErrorEvent::msgDuplicateUsername(), CLIENT_ERROR_DUPLICATE_USERNAME},
    {ErrorEvent::msgDuplicateContact(), CLIENT_ERROR_DUPLICATE_CONTACT},
    {ErrorEvent::msgUnknownError(), CLIENT_ERROR_UNKNOWN},
    {ErrorEvent::msgLoginServerIoError(), CLIENT_ERROR_LOGIN_SERVER_IO},
    {ErrorEvent::msgLoginServerInvalidResponse(), CLIENT_ERROR_LOGIN_SERVER_INVALID_RESPONSE},
    {ErrorEvent::msgLoginFindNearestSnError(), CLIENT_ERROR_NO_NEAREST_SUPERNODES},
    {ErrorEvent::msgLoginSignInSnError(), CLIENT_ERROR_NO_SUPERNODE_REACHABLE},
    {ErrorEvent::msgKicked(), CLIENT_ERROR_KICKED},
    {ErrorEvent::msgUpdate(), CLIENT_ERROR_UPDATE_REQUIRED},
    {ErrorEvent::msgLoginServerBusy(), CLIENT_ERROR_LOGIN_SERVER_BUSY},
    {ErrorEvent::msgWrongNetwork(), CLIENT_ERROR_WRONG_NETWORK},
    {ErrorEvent::msgNetworkSuspended(), CLIENT_ERROR_NETWORK_SUSPENDED},
    {"brute force", CLIENT_ERROR_TOO_MANY_SIGN_INS},
    {"banned", CLIENT_ERROR_BANNED},
    {ErrorEvent::msgNoInternet(), CLIENT_ERROR_NO_INTERNET},
}};

}  // namespace

// Event's constructor is given just the type, so the code is set afterwards through the inherited
// setter. Additional info and data stay unset.
ErrorEvent::ErrorEvent(int type, int code, std::string errorMessage, std::string errorText)
    : Event(type), errorMessage_(std::move(errorMessage)), errorText_(std::move(errorText)) {
    setErrorCode(code);
}

std::shared_ptr<ErrorEvent> ErrorEvent::initWithError(int code) {
    return std::make_shared<ErrorEvent>(EVENT_ERROR, code, std::string(), std::string());
}

std::shared_ptr<ErrorEvent> ErrorEvent::initWithError(int code, std::string addtionalInfo) {
    auto event = initWithError(code);
    event->setAddtionalInfo(std::move(addtionalInfo));
    return event;
}

std::shared_ptr<ErrorEvent> ErrorEvent::initWithError(int code, std::string addtionalInfo, std::any addtionalData) {
    auto event = initWithError(code, std::move(addtionalInfo));
    event->setAddtionalData(std::move(addtionalData));
    return event;
}

// Has its own name because initWithError already takes an int and a string. There the string
// becomes the additional info, here the error message.
std::shared_ptr<ErrorEvent> ErrorEvent::initWithErrorAndErrorMessage(int code, std::string errorMessage) {
    return std::make_shared<ErrorEvent>(EVENT_ERROR, code, std::move(errorMessage), std::string());
}

std::shared_ptr<ErrorEvent> ErrorEvent::initWithErrorAndErrorMessage(int code, std::string errorMessage,
                                                                     std::string errorText) {
    return std::make_shared<ErrorEvent>(EVENT_ERROR, code, std::move(errorMessage), std::move(errorText));
}

// Code 0 is also CLIENT_ERROR_LOGIN_SERVER_UNREACHABLE, so check the event type before
// interpreting the code.
std::shared_ptr<ErrorEvent> ErrorEvent::initWithType(int type) {
    return std::make_shared<ErrorEvent>(type, 0, std::string(), std::string());
}

// Code 2 with "invalid password" gives "ErrorEvent 2 invalid password"; an empty message leaves a
// trailing blank.
std::string ErrorEvent::toString() const { return fmt::format("ErrorEvent {} {}", errorCode(), errorMessage()); }

// With a default of 7, "kicked" gives 11, but "Kicked" gives 7. Texts without a table entry, such
// as "daily rate exceeded", also give the default.
int ErrorEvent::mapErrorString(std::optional<std::string_view> text, int defaultError) {
    if (text.has_value())
        for (const auto& [mapped, code] : kMappedTexts)
            if (*text == mapped) return code;
    // A default of 0 counts as none given, so code 0 can come only from a table match.
    return defaultError != 0 ? defaultError : CLIENT_ERROR_UNKNOWN;
}

}  // namespace tovik
