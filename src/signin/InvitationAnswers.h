#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

class Contact;

// The invitation site's answers as the hub reads them. Any thread.
struct InvitationAnswers {
    // The invitations of an address: one User per inviter ("from", first seen
    // order) and a Channel, with its password hash, for each named channel object.
    // Nothing for an empty answer or a page ("<..."); an empty list for any other
    // answer that is no JSON list.
    static std::optional<std::vector<std::shared_ptr<Contact>>> contactsFrom(const std::string& answer);
    // The non-empty "channel" of each object of a JSON list; none otherwise.
    static std::vector<std::string> channelNamesFrom(const std::string& answer);
};

}  // namespace tovik
