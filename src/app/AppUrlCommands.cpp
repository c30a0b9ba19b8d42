/*
 * Reads a URL into a command by comparing fixed prefixes and suffixes, without a general URL
 * parser. parse() tries one form after another and returns at the first match, even when the
 * content of that form is then refused, so moving a block changes what some links mean. Names and
 * texts are percent-decoded, while invitation codes are checked as they stand. changesAccount()
 * then tells the caller which results need a confirmation.
 */
#include "app/AppUrlCommands.h"

#include "foundation/Text.h"

#include <cctype>

namespace tovik {

namespace {

constexpr std::string_view kPrefix = "tovik://";
constexpr std::string_view kAccept = "?accept";
constexpr std::string_view kAcceptChannels = "?accept&channels=";
constexpr std::string_view kAddChannel = "?add_channel";
constexpr std::string_view kAddUser = "?add_user";
constexpr std::string_view kSignOut = "?signout";
constexpr std::string_view kReport = "tovik://?report";
constexpr std::string_view kReportMessage = "tovik://?report&message=";
constexpr std::string_view kShowUser = "tovik:///?user=";
constexpr std::string_view kShowChannel = "tovik:///?channel=";

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool endsWith(std::string_view s, std::string_view suffix) {
    // Without the size test the unsigned subtraction would wrap for a text shorter than the
    // suffix.
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}
// The text between the prefix and the suffix; empty when they overlap.
std::string_view between(std::string_view s, std::string_view suffix) {
    if (s.size() < kPrefix.size() + suffix.size()) return {};
    return s.substr(kPrefix.size(), s.size() - kPrefix.size() - suffix.size());
}

}  // namespace


bool AppUrlCommands::isSafeCode(std::string_view code) {
    if (code.empty()) return false;
    for (const char c : code)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.' && c != '~') return false;
    // Both pass the character test, but as path segments they mean the current and the parent
    // folder.
    return code != "." && code != "..";
}

AppUrlCommands AppUrlCommands::parse(std::string_view s) {
    AppUrlCommands command;
    const bool scheme = startsWith(s, kPrefix);
    if (scheme && endsWith(s, kAccept)) {
        const std::string_view code = between(s, kAccept);
        if (isSafeCode(code)) {
            command.kind = Kind::Accept;
            command.argument = std::string(code);
        }
        return command;
    }
    if (scheme && s.find(kAcceptChannels) != std::string_view::npos) {
        const size_t marker = s.find(kAcceptChannels);
        const std::string_view code = s.substr(kPrefix.size(), marker - std::min(marker, kPrefix.size()));
        if (marker >= kPrefix.size() && isSafeCode(code)) {
            command.kind = Kind::AcceptWithChannels;
            command.argument = std::string(code);
            const std::string list(s.substr(marker + kAcceptChannels.size()));
            command.channels = text::split(list, ",");
            // A trailing comma stands for an empty last hash.
            if (!list.empty() && list.back() == ',') command.channels.emplace_back();
        }
        return command;
    }
    if (scheme && endsWith(s, kAddChannel)) {
        command.kind = Kind::AddChannel;
        // The kind is set even when decoding fails, so callers must check the argument before
        // using it.
        command.argument = text::percentDecoded(between(s, kAddChannel));
        return command;
    }
    if (scheme && endsWith(s, kAddUser)) {
        command.kind = Kind::AddUser;
        command.argument = text::percentDecoded(between(s, kAddUser));
        return command;
    }
    // Tested before the sign-out form, so a report text that ends in "?signout" remains a report.
    if (startsWith(s, kReport)) {
        command.kind = Kind::Report;
        if (startsWith(s, kReportMessage)) command.argument = text::percentDecoded(s.substr(kReportMessage.size()));
        return command;
    }
    if (scheme && endsWith(s, kSignOut)) {
        command.kind = Kind::SignOut;
        return command;
    }
    if (startsWith(s, kShowUser)) {
        command.kind = Kind::ShowUser;
        command.argument = text::percentDecoded(s.substr(kShowUser.size()));
        return command;
    }
    if (startsWith(s, kShowChannel)) {
        command.kind = Kind::ShowChannel;
        command.argument = text::percentDecoded(s.substr(kShowChannel.size()));
        return command;
    }
    // Only the bare prefix counts here; any other text that got this far stays None.
    if (s == kPrefix) command.kind = Kind::UserInfo;
    return command;
}

bool AppUrlCommands::changesAccount() const {
    switch (kind) {
        case Kind::Accept:
        case Kind::AcceptWithChannels:
        case Kind::AddChannel:
        case Kind::AddUser:
        case Kind::SignOut:
            return true;
        // A new kind lands here and counts as harmless to the account, so one that changes it must
        // be added above.
        default:
            return false;
    }
}

}  // namespace tovik
