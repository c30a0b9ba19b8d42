/*
 * Turns an account's rows of recent activity into the JSON object kept in the key-value store, and
 * back. Writing flattens a row and its contact into one object, with extra fields for a
 * conversation; reading fetches each field through a small typed getter that replaces a missing or
 * mistyped value by a default, then builds a contact of the stored kind. The two directions spell
 * the field names separately, so a name changed in one must be changed in the other.
 */
#include "hub/RecentsFile.h"

#include <cmath>

#include "contacts/Channel.h"
#include "contacts/Contact.h"
#include "contacts/Conversation.h"
#include "contacts/Group.h"
#include "contacts/User.h"
#include "foundation/StringHelper.h"
#include "kit/log/Log.h"
#include "signin/AccountManager.h"

namespace tovik {

using nlohmann::json;

namespace {

constexpr const char* kList = "recents_list";

std::string textOf(const json& row, const char* key) {
    auto found = row.find(key);
    return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// NaN and infinity count as 0, which keeps dates comparable when rows are sorted. The JSON library
// also dumps such values as null, and null reads as 0 here too.
double numberOf(const json& row, const char* key) {
    auto found = row.find(key);
    if (found == row.end() || !found->is_number()) return 0;
    const double value = found->get<double>();
    return std::isfinite(value) ? value : 0;
}

bool boolOf(const json& row, const char* key, bool fallback) {
    auto found = row.find(key);
    return found != row.end() && found->is_boolean() ? found->get<bool>() : fallback;
}

// An integer field: absent, of another kind or out of range counts as 0.
int integerOf(const json& row, const char* key) {
    auto found = row.find(key);
    if (found == row.end()) return 0;
    if (found->is_number_integer()) {
        const auto value = found->get<int64_t>();
        return value >= INT32_MIN && value <= INT32_MAX ? int(value) : 0;
    }
    if (found->is_number_unsigned()) {
        const auto value = found->get<uint64_t>();
        return value <= uint64_t(INT32_MAX) ? int(value) : 0;
    }
    return 0;
}

// Keeps an absent name apart from an empty one; the contact initializers receive that difference,
// except for a conversation, where both become "".
std::optional<std::string> nameOf(const json& row) {
    auto found = row.find("name");
    if (found == row.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::shared_ptr<Contact> contactOf(const json& row) {
    const auto name = nameOf(row);
    // Only a row without the field defaults to a user. A type of the wrong kind, such as "2" in
    // quotes, becomes 0 and is judged by the switch like a stored 0.
    const int type = row.contains("type") ? integerOf(row, "type") : ContactTypeUser;
    switch (type) {
        case ContactTypeUser: return User::initWithName(name);
        case ContactTypeChannel: return Channel::initWithName(name);
        case ContactTypeGroup: return Group::initWithName(name);
        case ContactTypeGroupChannel: return GroupChannel::initWithName(name);
        case ContactTypeConversation: {
            // Stays unset unless the row holds an array: an empty array gives a known, empty list,
            // no array gives none. Elements that are not strings are skipped, so ["ann", 5] gives
            // one name.
            std::optional<Conversation::Names> participants;
            if (auto found = row.find("participants"); found != row.end() && found->is_array()) {
                Conversation::Names names;
                for (const auto& element : *found)
                    if (element.is_string()) names.push_back(element.get<std::string>());
                participants = std::move(names);
            }
            return Conversation::initWithId(name.value_or(""), textOf(row, "conversation_name"), participants,
                                            integerOf(row, "users_count"), textOf(row, "invited_by"),
                                            integerOf(row, "invited_on"));
        }
        default:
            // The null makes parse skip the row, so writing the parsed rows again no longer
            // includes it.
            TLOG_INFO("Recents: Not User or Channel or group {} [{}]", name.value_or(""), type);
            return nullptr;
    }
}

}  // namespace

// Hashing the full name keeps the key free of whatever characters the name holds. A change to this
// derivation would leave rows stored under the old key unfound.
std::string RecentsFile::key(const AccountEntry& account) {
    return StringHelper::md5hex(account.getFullName()) + ".recents";
}

json RecentsFile::serialize(const std::vector<std::shared_ptr<RecentEntry>>& rows) {
    json list = json::array();
    for (const auto& row : rows) {
        const auto name = row->contact ? row->contact->name() : std::nullopt;
        // A row without a contact or a name could not be matched to anyone on reading. It is left
        // out alone, and the rows after it are still written in their order.
        if (!name || name->empty()) {
            TLOG_ERROR("[Recents] saveRecents: Invalid Entry [{}]", name.value_or(""));
            continue;
        }
        json stored = {{"name", *name},
                       {"type", row->contact->cType()},
                       {"date", row->date},
                       {"incoming", row->inComing},
                       {"alert", row->alertMessage},
                       {"media_guid", row->mediaGuid},
                       {"author", row->author},
                       {"history_id", row->historyId},
                       {"historyEnabled", row->historyEnabled},
                       {"latitude", row->latitude},
                       {"longitude", row->longitude},
                       {"accuracy", row->accuracy},
                       {"isLocation", row->isLocation}};
        // The class of the object decides here, not the stored type number.
        if (auto conversation = std::dynamic_pointer_cast<Conversation>(row->contact)) {
            if (const auto title = conversation->conversationName(); !title.empty())
                stored["conversation_name"] = title;
            // Absent participants are left out while an empty list is written as [], so contactOf
            // gets back the same distinction.
            if (const auto participants = conversation->participants()) stored["participants"] = *participants;
            stored["users_count"] = conversation->totalCount();
            if (const auto inviter = conversation->invitedBy(); !inviter.empty()) stored["invited_by"] = inviter;
            stored["invited_on"] = conversation->invitedOn();
        }
        list.push_back(std::move(stored));
    }
    // The double braces matter: the inner pair becomes a key and its value. A single pair would
    // build a two-element array, which parse rejects.
    return {{kList, std::move(list)}};
}

std::vector<std::shared_ptr<RecentEntry>> RecentsFile::parse(const json& stored) {
    std::vector<std::shared_ptr<RecentEntry>> rows;
    if (!stored.is_object()) return rows;
    auto list = stored.find(kList);
    if (list == stored.end() || !list->is_array()) return rows;
    // Rows keep their stored order, and two rows with the same name both come through, each with
    // its own contact object.
    for (const auto& element : *list) {
        if (!element.is_object()) continue;
        auto contact = contactOf(element);
        if (!contact) continue;
        auto row = std::make_shared<RecentEntry>();
        row->contact = std::move(contact);
        row->date = numberOf(element, "date");
        row->inComing = boolOf(element, "incoming", false);
        row->alertMessage = textOf(element, "alert");
        row->mediaGuid = textOf(element, "media_guid");
        row->author = textOf(element, "author");
        row->historyId = textOf(element, "history_id");
        // Defaults to true, unlike the other flags: a row stored without this field counts as
        // having history enabled.
        row->historyEnabled = boolOf(element, "historyEnabled", true);
        row->latitude = numberOf(element, "latitude");
        row->longitude = numberOf(element, "longitude");
        row->accuracy = numberOf(element, "accuracy");
        row->isLocation = boolOf(element, "isLocation", false);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace tovik
