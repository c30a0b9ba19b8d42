#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik {

// One command of the "tovik" URL scheme, read from the absolute URL text. The
// forms are tried in a fixed order, exactly and case-sensitively; the first that
// matches wins:
//   tovik://CODE?accept                       Accept
//   tovik://CODE?accept&channels=H1,H2        AcceptWithChannels
//   tovik://NAME?add_channel                  AddChannel (name percent-decoded)
//   tovik://NAME?add_user                     AddUser (name percent-decoded)
//   tovik://?report[&message=TEXT]            Report (text percent-decoded, or none)
//   tovik://ANYTHING?signout                  SignOut
//   tovik:///?user=NAME                       ShowUser
//   tovik:///?channel=NAME                    ShowChannel
//   tovik://                                  UserInfo
// An invitation code must be one path segment of letters, digits and - _ . ~:
// any other code makes the link no command, so that it cannot steer the look-up
// address. A malformed percent escape leaves the name empty (nullopt).
struct AppUrlCommands {
    enum class Kind { None, Accept, AcceptWithChannels, AddChannel, AddUser, Report, SignOut, ShowUser, ShowChannel, UserInfo };

    Kind kind = Kind::None;
    // The invitation code, the name or the report text.
    std::optional<std::string> argument;
    // The channel hashes of AcceptWithChannels, as split at ",".
    std::vector<std::string> channels;

    static AppUrlCommands parse(std::string_view url);
    // The command changes the account (invitations, additions, signing out), so a
    // person confirms it first.
    bool changesAccount() const;
    // Letters, digits and - _ . ~ only, and not empty.
    static bool isSafeCode(std::string_view code);
};

}  // namespace tovik
