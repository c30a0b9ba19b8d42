/*
 * Turns the JSON text of an invitation answer into contacts or channel names. Both readers share
 * parsed(), check each value's type before reading it and pass over elements that do not fit, so
 * one bad element does not cost the rest. contactsFrom() tells an empty answer or a page apart
 * from an empty list; channelNamesFrom() returns an empty list for both.
 */
#include "signin/InvitationAnswers.h"

#include "contacts/Channel.h"
#include "contacts/Contact.h"
#include "contacts/User.h"
#include "kit/log/Log.h"
#include "wire/TovikProtocol.h"

#include <nlohmann/json.hpp>

#include <set>

namespace tovik {

namespace {

// With exceptions switched off, the parser marks bad text as discarded, which becomes nullopt; the
// valid text "null" yields a JSON null, so callers still check for an array.
std::optional<nlohmann::json> parsed(const std::string& text) {
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    return json;
}

}  // namespace

std::optional<std::vector<std::shared_ptr<Contact>>> InvitationAnswers::contactsFrom(const std::string& text) {
    if (text.empty() || text.front() == '<') {
        TLOG_ERROR("[QC] not valid response for GetInvitationsByEmail - not a <");
        return std::nullopt;
    }
    const auto answer = parsed(text);
    std::vector<std::shared_ptr<Contact>> contacts;
    if (!answer || !answer->is_array()) {
        TLOG_INFO("[QC] not valid response for GetInvitationsByEmail - not an array");
        return contacts;
    }
    std::set<std::string> inviters;
    for (const auto& element : *answer) {
        if (!element.is_object()) continue;
        const auto from = element.find("from");
        // insert() reports whether the name is new: two elements from "ann" give one User, yet the
        // channels of both are still read below.
        if (from != element.end() && from->is_string() && inviters.insert(from->get<std::string>()).second) {
            contacts.push_back(User::initWithName(from->get<std::string>()));
        } else {
            TLOG_ERROR("[QC] Missing from");
        }
        const auto channels = element.find(TovikProtocol::channels());
        if (channels == element.end() || !channels->is_array()) continue;
        for (const auto& entry : *channels) {
            if (!entry.is_object()) {
                TLOG_ERROR("[QC] InvitesByEmail channel not dictionary");
                continue;
            }
            const auto name = entry.find(TovikProtocol::name());
            if (name == entry.end() || !name->is_string() || name->get<std::string>().empty()) {
                TLOG_ERROR("[QC] InvitesByEmail missing channel name");
                continue;
            }
            auto channel = Channel::initWithName(name->get<std::string>());
            // The hash is optional; without a non-empty string the channel is still added, just
            // with no hash set.
            const auto hash = entry.find(TovikProtocol::passwordHashLong());
            if (hash != entry.end() && hash->is_string() && !hash->get<std::string>().empty())
                channel->setPasswordOnlyHash(hash->get<std::string>());
            contacts.push_back(std::move(channel));
        }
    }
    for (const auto& contact : contacts) TLOG_INFO("[QC] getInvitationsByEmail - Contacts: {}", contact->description());
    return contacts;
}

std::vector<std::string> InvitationAnswers::channelNamesFrom(const std::string& text) {
    const auto answer = parsed(text);
    std::vector<std::string> names;
    if (!answer || !answer->is_array()) return names;
    for (const auto& element : *answer) {
        if (!element.is_object()) continue;
        // Duplicates are kept, in the order of the list: a, b, a gives three names.
        const auto channel = element.find(TovikProtocol::channel());
        if (channel != element.end() && channel->is_string() && !channel->get<std::string>().empty())
            names.push_back(channel->get<std::string>());
    }
    return names;
}

}  // namespace tovik
