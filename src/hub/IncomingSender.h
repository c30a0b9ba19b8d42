#pragma once

#include <nlohmann/json.hpp>

#include <memory>

namespace tovik {

class ChannelUser;
class Contact;
class ContactList;
class ProtocolParser;
class TovikConnection;

// A connection to the contact's most reliable address (and its TCP form when it is
// UDP of a rank above 10) under the request's connection id, or nullptr when the
// contact has no address.
std::shared_ptr<TovikConnection> connectionToContact(const Contact& contact, const ProtocolParser* parser);

// The author of a channel command from its "author", "author_full_name",
// "original_sender" and crosslink fields, with the role bits; nullptr without an
// "author". A crosslink the list does not know is made from the command.
std::shared_ptr<ChannelUser> channelAuthorOf(const ContactList& contacts, const nlohmann::json& json, int roles);

}  // namespace tovik
