// The contact list document: the loader of the sign-in reply's list and of the
// stored one, and the writer of the stored form (which the login server also gets).
#include <algorithm>
#include <functional>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "config/TovikConfig.h"
#include "config/TovikConfigKeys.h"
#include "contacts/ContactList.h"
#include "contacts/Group.h"
#include "contacts/GroupObjects.h"
#include "contacts/ProfileJsonValues.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "wire/TovikProtocol.h"

namespace tovik {

using nlohmann::json;
using Protocol = TovikProtocol;
namespace pj = profile_json;

namespace {

using Crosslinks = std::vector<std::shared_ptr<Crosslink>>;

// The array under the key; an empty one when the key is absent or holds no array.
const json& arrayFor(const json& object, const std::string& key) {
    // Never destroyed: a load still running on a worker thread at exit reads it.
    static const json* const none = new json(json::array());
    const json* value = pj::find(object, key);
    return value && value->is_array() ? *value : *none;
}

// The text under the key, in the document; nullptr when the key is absent or holds no
// text.
const std::string* textIn(const json& object, const std::string& key) {
    const json* value = pj::find(object, key);
    return value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

// The text under the key; nothing when the key is absent or holds no text.
std::optional<std::string> textFor(const json& object, const std::string& key) {
    const std::string* text = textIn(object, key);
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

// A list element naming something: the text itself, or an object's "name" text.
std::optional<std::string> elementName(const json& element) {
    if (element.is_string()) return element.get<std::string>();
    if (element.is_object()) return textFor(element, Protocol::name());
    return std::nullopt;
}

// A number, or a text starting with one; 0 otherwise. Kept inside the float range.
float floatFor(const json& object, const std::string& key) {
    const json* value = pj::find(object, key);
    double number = 0;
    if (value && value->is_number())
        number = value->get<double>();
    else if (value && value->is_string())
        number = pj::leadingReal(value->get_ref<const std::string&>()).value_or(0);
    if (!std::isfinite(number)) return 0;
    constexpr double kLargest = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(number, -kLargest, kLargest));
}

// The float's shortest decimal form as a JSON number (0.1f is written 0.1).
json floatNumber(float value) {
    if (!std::isfinite(value)) return 0.0;
    if (value == 0 && !std::signbit(value)) return 0.0;  // most positions; the same as the digits give
    char digits[32];
    auto written = std::to_chars(digits, digits + sizeof digits, value);
    double number = 0;
    std::from_chars(digits, written.ptr, number);
    return number;
}

int32_t int32For(const json& object, const std::string& key, int64_t absent) {
    return static_cast<int32_t>(pj::integerForKey(object, key, absent));
}

// The channel of a channel item with its own settings; nullptr for a conversation id.
std::shared_ptr<Channel> channelFromItem(const json& item, const std::string& name) {
    if (ContactList::isConversationName(name)) return nullptr;
    auto channel = Channel::initWithName(name);
    if (auto hash = textFor(item, Protocol::passwordHashLong())) channel->setPasswordHash(hash);
    if (auto hash = textFor(item, Protocol::passwordOnlyHash())) channel->setPasswordOnlyHash(hash);
    channel->setIsEnabled(pj::booleanForKey(item, Protocol::connected(), true));
    channel->setAllowImages(pj::booleanForKey(item, Protocol::images(), true));
    return channel;
}

std::shared_ptr<User> userFromItem(const json& item, const std::string& name, bool mesh) {
    const std::string* fullName = textIn(item, Protocol::fullName());
    auto user = User::initWithName(name, fullName ? *fullName : std::string());
    user->setAuthorized(!pj::booleanForKey(item, Protocol::awaitingAuthorization(), false));
    if (mesh) user->setJobTitle(textFor(item, Protocol::jobTitle()).value_or(std::string()));
    user->setLatitude(floatFor(item, Protocol::latitude()));
    user->setLongitude(floatFor(item, Protocol::longitude()));
    return user;
}

std::shared_ptr<Crosslink> crosslinkWithId(const Crosslinks& crosslinks, const std::string& identifier) {
    for (const auto& crosslink : crosslinks) {
        if (text::equalsIgnoreCase(crosslink->getId(), identifier)) return crosslink;
    }
    return nullptr;
}

// The enterprise edition's crosslinks and connect lists for a channel item.
void linkMeshChannel(ContactList& list, Channel& channel, const json& item, const Crosslinks& crosslinks) {
    std::shared_ptr<Crosslink> incoming;
    auto outgoing = std::make_shared<Channel::Crosslinks>();
    if (const json* shared = pj::find(item, Protocol::sharedWith()); shared && shared->is_array()) {
        for (const auto& crosslink : crosslinks) {
            bool listed = std::any_of(shared->begin(), shared->end(), [&](const json& identifier) {
                return identifier.is_string() && text::equalsIgnoreCase(crosslink->getId(), identifier.get<std::string>());
            });
            if (listed) outgoing->push_back(crosslink);
        }
    } else if (auto identifier = textFor(item, Protocol::crosslink()); identifier && !identifier->empty()) {
        incoming = crosslinkWithId(crosslinks, *identifier);
    }
    bool autoConnect = TovikConfig::get()->autoConnectChannels();
    if (!autoConnect) channel.setIsEnabled(false);
    std::string name = channel.name().value_or(std::string());
    if (!list.meshConnectedListContainsChannel(name) && !list.meshDisconnectedListContainsChannel(name)) {
        if (autoConnect)
            list.addMeshConnectedChannel(name);
        else
            list.addMeshDisconnectedChannel(name);
    }
    channel.setIncomingCrosslink(std::move(incoming));
    channel.setOutgoingCrosslinks(std::move(outgoing));
}

// The enterprise edition's per-channel settings of the document.
void applyChannelsSettings(const ContactList& list, const json& root) {
    bool autoConnect = TovikConfig::get()->autoConnectChannels();
    for (const json& element : arrayFor(root, Protocol::channelsSettings())) {
        if (!element.is_object()) continue;
        std::string name = textFor(element, Protocol::channel()).value_or(std::string());
        const json* settings = pj::find(element, Protocol::settings());
        if (name.empty() || !settings || !settings->is_object()) continue;
        auto channel = list.getChannel(name);
        if (!channel) continue;
        bool groupChannel = channel->cType() == ContactTypeGroupChannel;
        channel->setOptionNoDisconnect(pj::booleanForKey(*settings, Protocol::noDisconnect(), groupChannel));
        channel->setOptionListenOnly(pj::booleanForKey(*settings, Protocol::listenOnly(), false));
        channel->setOptionAllowAlerts(pj::booleanForKey(*settings, Protocol::allowAlerts(), false));
        if (!autoConnect) channel->setIsEnabled(channel->getOptionNoDisconnect());
    }
}

// The group (consumer) or group channel (enterprise) of each tag name of this load.
class TagGroups {
public:
    explicit TagGroups(bool mesh) : mesh_(mesh) {}

    void addUser(const std::shared_ptr<User>& user, const json& tags, std::vector<std::shared_ptr<Contact>>& contacts) {
        std::set<std::string> joined;  // a tag named twice makes one membership
        for (const json& tag : tags) {
            auto name = elementName(tag);
            if (!name || name->empty() || (tags.size() > 1 && !joined.insert(*name).second)) continue;
            auto& group = groups_[*name];
            if (!group.consumer && !group.channel) {
                if (mesh_) {
                    auto made = GroupChannel::initWithName(*name);
                    group.channel = made.get();
                    contacts.push_back(std::move(made));
                } else {
                    auto made = Group::initWithName(*name);
                    group.consumer = made.get();
                    contacts.push_back(std::move(made));
                }
            }
            if (group.consumer)
                group.consumer->addContact(user);
            else
                group.channel->addContact(user);
        }
    }

private:
    // One of the two, held by the load's contacts.
    struct TagGroup {
        Group* consumer = nullptr;
        GroupChannel* channel = nullptr;
    };
    bool mesh_;
    std::unordered_map<std::string, TagGroup> groups_;  // by exact tag name
};

std::vector<std::shared_ptr<User>> membersOf(const Contact& group) {
    if (const auto* consumerGroup = dynamic_cast<const Group*>(&group)) return consumerGroup->getUsers();
    if (const auto* groupChannel = dynamic_cast<const GroupChannel*>(&group)) return groupChannel->getUsers();
    return {};
}

// What Contact::equals compares a contact by, read once: its id, or none for a
// contact without a name or a kept id (which equals only itself). A name given is the
// contact's own, as the caller read it; without one it is read when the id is not kept.
struct Identity {
    const Contact* contact;
    std::optional<std::string> id;

    explicit Identity(const Contact& of, const std::optional<std::string>* name = nullptr)
        : contact(&of), id(of.cId()) {
        if (!id && takesAnId(of, name)) id = of.getId();
    }
    // Whether a contact without a kept id has one: a named contact's is made from its name.
    static bool takesAnId(const Contact& of, const std::optional<std::string>* name) {
        return name ? name->has_value() && !(*name)->empty() : !of.name().value_or(std::string()).empty();
    }
    // Equal contacts hash alike: by id, else by address.
    size_t hash() const { return id ? std::hash<std::string>()(*id) : std::hash<const Contact*>()(contact); }
    bool equals(const Identity& other) const { return contact == other.contact || (id && other.id && *id == *other.id); }
};

// The hash of the contact's Identity where it has an id, without a copy of a kept one
// (std::hash gives a text and its view the same hash); none where it has no id.
std::optional<size_t> idHash(const Contact& contact, const std::optional<std::string>& name) {
    const auto kept = contact.readCId([](std::optional<std::string_view> id) -> std::optional<size_t> {
        if (!id) return std::nullopt;
        return std::hash<std::string_view>()(*id);
    });
    if (kept || !Identity::takesAnId(contact, &name)) return kept;
    return std::hash<std::string>()(contact.getId());
}

// The tags of each contact in the stored form: the names of the groups holding a
// member that equals it, in the groups' order, each once. The memberships are sorted
// by the member's equality hash, so that a list of many groups is
// not searched through once per contact.
class MemberTags {
public:
    explicit MemberTags(const std::vector<std::shared_ptr<Contact>>& groups) {
        for (size_t index = 0; index < groups.size(); ++index) {
            names_.push_back(groups[index]->name().value_or(std::string()));
            for (auto& member : membersOf(*groups[index])) {
                Identity identity(*member);
                memberships_.push_back({identity.hash(), static_cast<uint32_t>(index),
                                        static_cast<uint32_t>(members_.size())});
                members_.push_back({std::move(identity), std::move(member)});
            }
        }
        std::sort(memberships_.begin(), memberships_.end(), [](const Membership& a, const Membership& b) {
            return a.hash != b.hash ? a.hash < b.hash : a.group < b.group;
        });
    }

    // The names of the groups of the contact, named as the caller read it, in group
    // order, into tags (emptied first).
    void tagsOf(const Contact& contact, const std::optional<std::string>& name,
                std::vector<const std::string*>& tags) const {
        tags.clear();
        Identity identity(contact, &name);
        size_t hash = identity.hash();
        auto first = std::lower_bound(memberships_.begin(), memberships_.end(), hash,
                                      [](const Membership& membership, size_t h) { return membership.hash < h; });
        size_t last = names_.size();
        for (auto it = first; it != memberships_.end() && it->hash == hash; ++it) {
            if (it->group == last || !members_[it->member].identity.equals(identity)) continue;
            tags.push_back(&names_[it->group]);
            last = it->group;
        }
    }

private:
    // Sorted apart from the members' identities, so that the sort moves small records.
    struct Membership {
        size_t hash;
        uint32_t group;
        uint32_t member;  // in members_
    };
    struct Member {
        Identity identity;
        std::shared_ptr<User> user;  // keeps the identity's contact alive
    };

    std::vector<std::string> names_;
    std::vector<Member> members_;
    std::vector<Membership> memberships_;
};

// MemberTags for the common list, whose groups hold the list's own user objects:
// the members are found by address, so that no member's id is read, and the tags
// of a contact are those of the groups that hold that very object. They are the
// tags MemberTags gives unless two objects among the contacts asked for and the
// members share an id (a member kept from an earlier list, a contact renamed),
// which exact() tells afterwards from the ids of the contacts asked for and of the
// members that are none of them.
class MemberObjectTags {
public:
    // For a pass that asks for at most that many contacts.
    MemberObjectTags(const std::vector<std::shared_ptr<Contact>>& groups, size_t asked) {
        std::vector<uint32_t> groupOfMember;
        for (size_t index = 0; index < groups.size(); ++index) {
            names_.push_back(groups[index]->name().value_or(std::string()));
            for (auto& member : membersOf(*groups[index])) {
                held_.push_back(std::move(member));
                groupOfMember.push_back(static_cast<uint32_t>(index));
            }
        }
        while ((size_t{1} << bits_) < 2 * held_.size()) ++bits_;
        slots_.resize(size_t{1} << bits_);
        for (size_t index = 0; index < held_.size(); ++index) {
            Slot& slot = slotFor(held_[index].get());
            slot.member = held_[index].get();
            if (slot.count++ == 0) slot.group = groupOfMember[index];
        }
        // A member of more than one group has them listed in groupsOf_, in group order.
        for (Slot& slot : slots_) {
            if (slot.count < 2) continue;
            slot.group = static_cast<uint32_t>(groupsOf_.size());
            groupsOf_.resize(groupsOf_.size() + slot.count);
        }
        for (size_t index = 0; index < held_.size(); ++index) {
            Slot& slot = slotFor(held_[index].get());
            if (slot.count > 1) groupsOf_[slot.group + slot.listed++] = groupOfMember[index];
        }
        ids_.reserve(asked + held_.size());
    }

    // A contact that tagsOf will be asked for soon: its slot is fetched ahead.
    void prefetch(const Contact* contact) const { __builtin_prefetch(&slots_[home(contact)]); }

    void tagsOf(const Contact& contact, const std::optional<std::string>& name,
                std::vector<const std::string*>& tags) {
        tags.clear();
        if (const auto hash = idHash(contact, name)) ids_.push_back(*hash);
        Slot& slot = slotFor(&contact);
        if (!slot.member) return;
        slot.asked = true;
        if (slot.count == 1) {
            tags.push_back(&names_[slot.group]);
            return;
        }
        size_t last = names_.size();
        for (uint32_t index = slot.group; index < slot.group + slot.count; ++index) {
            if (groupsOf_[index] != last) tags.push_back(&names_[groupsOf_[index]]);
            last = groupsOf_[index];
        }
    }

    // Whether every tagsOf so far gave what MemberTags would: no id is shared by two
    // of the contacts asked for and the members that were not asked for. Equal
    // hashes of different ids count as shared. Once, after the last tagsOf.
    bool exact() {
        for (const Slot& slot : slots_) {
            if (!slot.member || slot.asked) continue;
            Identity identity(*slot.member);
            if (identity.id) ids_.push_back(identity.hash());
        }
        std::sort(ids_.begin(), ids_.end());
        return std::adjacent_find(ids_.begin(), ids_.end()) == ids_.end();
    }

private:
    // The memberships of one member object; free while member is nullptr.
    struct Slot {
        const Contact* member = nullptr;
        uint32_t count = 0;
        uint32_t group = 0;   // the group when count is 1, else where groupsOf_ lists them
        uint32_t listed = 0;  // of them, while groupsOf_ is filled
        bool asked = false;
    };

    // The top bits of the address times the golden ratio: neighbouring objects spread.
    size_t home(const Contact* object) const {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(object) * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
    }
    // The object's slot, or the free one where it would go.
    Slot& slotFor(const Contact* object) {
        size_t index = home(object);
        while (slots_[index].member && slots_[index].member != object) index = (index + 1) & (slots_.size() - 1);
        return slots_[index];
    }

    std::vector<std::string> names_;
    std::vector<std::shared_ptr<User>> held_;  // keeps the members alive while their addresses serve
    int bits_ = 4;
    std::vector<Slot> slots_;  // 2^bits_ of them, open addressing, at least half free
    std::vector<uint32_t> groupsOf_;
    std::vector<size_t> ids_;  // hashes of the ids read, sorted by exact()
};

// Of the items of one name key and kind, the first in the document makes the contact;
// the later ones leave the order (the places of a reversed load in list order, where
// items that compare the same follow one another, the first last) and are logged in
// document order.
void dropRepeatedItems(const ContactKeys& keys, const std::vector<std::shared_ptr<Contact>>& contacts,
                       const std::vector<bool>& listed, std::vector<uint32_t>& order) {
    std::vector<uint32_t> repeated;
    size_t kept = 0;
    for (size_t index = 0; index < order.size(); ++index) {
        uint32_t place = order[index];
        bool repeatedLater = false;
        if (listed[place]) {
            for (size_t next = index + 1; next < order.size(); ++next) {
                uint32_t other = order[next];
                if (keys.compareAt(other, keys.keyAt(place), keys.kindAt(place)) != 0) break;
                if (listed[other]) {
                    repeatedLater = true;
                    break;
                }
            }
        }
        if (repeatedLater)
            repeated.push_back(place);
        else
            order[kept++] = place;
    }
    order.resize(kept);
    std::sort(repeated.begin(), repeated.end(), std::greater<>());
    for (uint32_t place : repeated)
        TLOG_ERROR("List Already contains: {} type: {}", contacts[place]->name().value_or(std::string()),
                   contacts[place]->cType());
}

bool namesChannel(const json& names, const std::string& name) {
    if (!names.is_array()) return false;
    return std::any_of(names.begin(), names.end(),
                       [&](const json& entry) { return entry.is_string() && entry.get<std::string>() == name; });
}

// Whether the text needs neither JSON's escapes nor a UTF-8 check: printable ASCII
// without quotes and backslashes. Eight bytes at a time: a word of ASCII bytes has
// one below n (n at most 0x80) exactly when (word - n in each byte) & ~word & 0x80
// in each byte is not zero; a quote or backslash is a zero byte of the word xor it.
bool isPlainText(std::string_view text) {
    constexpr uint64_t kEach = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    auto hasByteBelow = [](uint64_t word, uint64_t below) { return ((word - kEach * below) & ~word & kHigh) != 0; };
    size_t index = 0;
    for (; index + 8 <= text.size(); index += 8) {
        uint64_t word = 0;
        std::memcpy(&word, text.data() + index, 8);
        if ((word & kHigh) != 0 || hasByteBelow(word, 0x20) || hasByteBelow(word ^ (kEach * '"'), 1) ||
            hasByteBelow(word ^ (kEach * '\\'), 1))
            return false;
    }
    for (; index < text.size(); ++index) {
        const auto c = static_cast<unsigned char>(text[index]);
        if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') return false;
    }
    return true;
}

// Writes JSON text exactly as json::dump() writes the same document, through the
// library's own serializer for numbers and escaped texts; the caller gives an
// object's keys in the order of the document's map. Invalid UTF-8 is written as the
// dump's replacing handler writes it (U+FFFD for each bad sequence): the stored text
// is always one the loader reads back, and a stray byte in a name received from the
// network cannot stop the list from being saved.
class DocumentWriter {
public:
    explicit DocumentWriter(std::string& out)
        : out_(out),
          serializer_(nlohmann::detail::output_adapter<char, std::string>(out), ' ', json::error_handler_t::replace) {}
    DocumentWriter(const DocumentWriter&) = delete;
    DocumentWriter& operator=(const DocumentWriter&) = delete;
    ~DocumentWriter() { flush(); }

    void raw(char c) {
        if (used_ == sizeof pending_) flush();
        pending_[used_++] = c;
    }
    void text(std::string_view value) {
        if (!isPlainText(value)) {
            flush();
            return serializer_.dump(json(value), false, false, 0);
        }
        raw('"');
        append(value);
        raw('"');
    }
    void key(const std::string& name, bool first) {
        if (!first) raw(',');
        text(name);
        raw(':');
    }
    void boolean(bool value) { append(value ? "true" : "false"); }
    void value(const json& value) {
        flush();
        serializer_.dump(value, false, false, 0);
    }
    // The length written so far, and going back to an earlier one.
    size_t size() {
        flush();
        return out_.size();
    }
    void truncate(size_t size) {
        flush();
        out_.resize(size);
    }

private:
    // Small pieces gather in pending_, so that the text grows a few hundred bytes at a time.
    void append(std::string_view piece) {
        if (piece.empty()) return;  // whose data may be no address at all, which memcpy must not get
        if (piece.size() > sizeof pending_ - used_) {
            flush();
            if (piece.size() > sizeof pending_) {
                out_ += piece;
                return;
            }
        }
        std::memcpy(pending_ + used_, piece.data(), piece.size());
        used_ += piece.size();
    }
    void flush() {
        out_.append(pending_, used_);
        used_ = 0;
    }

    std::string& out_;
    nlohmann::detail::serializer<json> serializer_;
    char pending_[512];
    size_t used_ = 0;
};

// The keys of a stored item, in the order the document's map keeps them.
enum class ItemKey { Name, FullName, Channel, Connected, Images, PasswordHash, PasswordOnlyHash, Awaiting, Latitude, Longitude, Tags };

// Never destroyed: a save still running on a worker thread at exit reads it.
const std::vector<std::pair<ItemKey, std::string>>& itemKeys() {
    static const auto* const keys = [] {
        auto* all = new std::vector<std::pair<ItemKey, std::string>>{
            {ItemKey::Name, Protocol::name()},
            {ItemKey::FullName, Protocol::fullName()},
            {ItemKey::Channel, Protocol::channel()},
            {ItemKey::Connected, Protocol::connected()},
            {ItemKey::Images, Protocol::images()},
            {ItemKey::PasswordHash, Protocol::passwordHashLong()},
            {ItemKey::PasswordOnlyHash, Protocol::passwordOnlyHash()},
            {ItemKey::Awaiting, Protocol::awaitingAuthorization()},
            {ItemKey::Latitude, Protocol::latitude()},
            {ItemKey::Longitude, Protocol::longitude()},
            {ItemKey::Tags, Protocol::tags()},
        };
        std::sort(all->begin(), all->end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        return all;
    }();
    return *keys;
}

// One stored item: a user or a channel with its groups as tags.
void writeItem(DocumentWriter& writer, const Contact& contact, const User* user, const Channel* channel,
               const std::optional<std::string>& name, const std::vector<const std::string*>& tags) {
    const auto passwordHash = channel ? channel->passwordHash() : std::nullopt;
    const auto passwordOnlyHash = channel ? channel->passwordOnlyHash() : std::nullopt;
    bool first = true;
    writer.raw('{');
    for (const auto& [field, key] : itemKeys()) {
        switch (field) {
            case ItemKey::Name:
                writer.key(key, first);
                writer.text(name.value_or(std::string()));
                break;
            case ItemKey::FullName:
                writer.key(key, first);
                contact.readFullName([&](std::optional<std::string_view> text) { writer.text(text.value_or("")); });
                break;
            case ItemKey::Channel:
                if (!channel) continue;
                writer.key(key, first);
                writer.boolean(true);
                break;
            case ItemKey::Connected:
                if (!channel) continue;
                writer.key(key, first);
                writer.boolean(channel->isEnabled());
                break;
            case ItemKey::Images:
                if (!channel) continue;
                writer.key(key, first);
                writer.boolean(channel->allowImages());
                break;
            case ItemKey::PasswordHash:
                if (!passwordHash || passwordHash->empty()) continue;
                writer.key(key, first);
                writer.text(*passwordHash);
                break;
            case ItemKey::PasswordOnlyHash:
                if (!passwordOnlyHash || passwordOnlyHash->empty()) continue;
                writer.key(key, first);
                writer.text(*passwordOnlyHash);
                break;
            case ItemKey::Awaiting:
                if (!user || user->authorized()) continue;
                writer.key(key, first);
                writer.boolean(true);
                break;
            case ItemKey::Latitude:
                if (!user) continue;
                writer.key(key, first);
                writer.value(floatNumber(user->latitude()));
                break;
            case ItemKey::Longitude:
                if (!user) continue;
                writer.key(key, first);
                writer.value(floatNumber(user->longitude()));
                break;
            case ItemKey::Tags:
                if (tags.empty()) continue;
                writer.key(key, first);
                writer.raw('[');
                for (size_t index = 0; index < tags.size(); ++index) {
                    if (index > 0) writer.raw(',');
                    writer.raw('{');
                    writer.key(Protocol::name(), true);
                    writer.text(*tags[index]);
                    writer.raw('}');
                }
                writer.raw(']');
                break;
        }
        first = false;
    }
    writer.raw('}');
}

// The stored items array: the users and channels of the contacts, in list order, each
// with the tags the source gives.
template <class TagSource>
void writeItems(DocumentWriter& writer, const std::vector<std::shared_ptr<Contact>>& contacts, TagSource& tagSource) {
    writer.raw('[');
    bool firstItem = true;
    std::vector<const std::string*> tags;
    // Each contact's name in turn, in one text whose room serves them all.
    std::optional<std::string> name;
    // A long list's contacts lie all over the heap, and their texts in blocks of
    // their own: the next contacts are fetched ahead, and their texts once they came.
    constexpr size_t kAhead = 16;
    constexpr size_t kTextsAhead = 8;
    for (size_t index = 0; index < contacts.size(); ++index) {
        if (index + kAhead < contacts.size()) {
            const Contact* next = contacts[index + kAhead].get();
            // The writer reads fields all over a user object.
            const char* ahead = reinterpret_cast<const char*>(next);
            for (size_t offset = 0; offset < sizeof(User); offset += 64) __builtin_prefetch(ahead + offset);
            if constexpr (requires { tagSource.prefetch(next); }) tagSource.prefetch(next);
        }
        if (index + kTextsAhead < contacts.size()) contacts[index + kTextsAhead]->prefetchTexts();
        const auto& contact = contacts[index];
        // Most contacts are users: their exact class needs no search through the tree.
        const Contact& object = *contact;
        const auto* user = typeid(object) == typeid(User) ? static_cast<const User*>(&object)
                                                           : dynamic_cast<const User*>(&object);
        const auto* channel = user ? nullptr : dynamic_cast<const Channel*>(contact.get());
        contact->readName([&name](std::optional<std::string_view> text) {
            if (!text)
                name.reset();
            else if (name)
                name->assign(*text);
            else
                name.emplace(*text);
        });
        if ((!channel && !user) || ContactList::isConversationName(name)) continue;
        if (!firstItem) writer.raw(',');
        firstItem = false;
        tagSource.tagsOf(object, name, tags);
        writeItem(writer, object, user, channel, name, tags);
    }
    writer.raw(']');
}

}  // namespace

// ---- Loading ------------------------------------------------------------------------

void ContactList::loadContacts(const json& document, const json& channels, const json& channelsModerating) {
    const json* root = &document;
    if (const json* wrapped = pj::find(document, Protocol::buddyList())) root = wrapped;
    if (!root->is_object()) {
        // Emptying the list here would let the next save replace the account's list
        // on the server with nothing.
        TLOG_ERROR("[CL] loadContacts: the document is not an object; keeping the held list");
        loadFailed_ = true;
        markOwnedChannels(channels);
        return;
    }
    loadFailed_ = false;
    const bool mesh = Version::isMesh();
    const json* items = pj::find(*root, Protocol::contactList());
    if (const json* clts = pj::find(*root, Protocol::contactListTimestamp())) {
        if (auto version = pj::integer(*clts)) timestamp_ = static_cast<int32_t>(*version);
    }

    std::unique_lock contactsLock(contacts_);
    auto pending = getPendingContacts();
    // The new contacts in the order they are made; sorted once at the end. Which of
    // them an item made (users and channels), as against the groups of its tags.
    std::vector<std::shared_ptr<Contact>> fresh;
    std::vector<bool> listed;
    mutedUsersList_.reset();
    loadMeshConnectList();
    loadMeshDisconnectList();
    if (mesh) {
        fullName_.set(textFor(*root, Protocol::fullName()));
        jobTitle_.set(textFor(*root, Protocol::jobTitle()));
        const json* company = items ? pj::find(*root, Protocol::companyProfile()) : nullptr;
        bool hasCompany = company && company->is_object();
        companyLogo_.set(hasCompany ? textFor(*company, Protocol::companyLogo()) : std::nullopt);
        companyName_.set(hasCompany ? textFor(*company, Protocol::companyName()) : std::nullopt);
    }
    Crosslinks crosslinks;
    if (mesh && items) crosslinks = mergeCrosslinks(arrayFor(*root, Protocol::crosslinks()));

    if (items) {
        TagGroups groups(mesh);
        for (const json& item : arrayFor(*root, Protocol::contactList())) {
            const std::string* name = textIn(item, Protocol::name());
            if (!item.is_object() || !name || name->empty()) continue;
            std::shared_ptr<Contact> contact;
            if (pj::find(item, Protocol::channel())) {
                auto channel = channelFromItem(item, *name);
                if (!channel) continue;
                if (auto held = getChannel(*name)) {
                    held->copyState(channel);
                    held->copyStatus(channel);
                    if (!mesh && pj::find(item, Protocol::connected()))
                        channel->setIsEnabled(pj::booleanForKey(item, Protocol::connected(), true));
                }
                for (const json& muted : arrayFor(item, Protocol::mutedList())) {
                    if (muted.is_string()) addMuted(muted.get<std::string>());
                }
                if (namesChannel(channelsModerating, *name)) channel->setIsModerator(true);
                if (mesh) linkMeshChannel(*this, *channel, item, crosslinks);
                contact = channel;
            } else {
                auto user = userFromItem(item, *name, mesh);
                // The delivery lists (unplayed and retried messages) stay with the
                // user; its presence does not, until the next status arrives.
                if (auto held = getUser(*name)) held->copyState(user);
                groups.addUser(user, arrayFor(item, Protocol::tags()), fresh);
                contact = user;
            }
            listed.resize(fresh.size(), false);
            fresh.push_back(std::move(contact));
            listed.push_back(true);
        }
        std::lock_guard crosslinksLock(arrayCrosslinks_);
        arrayCrosslinks_.setVector(crosslinks);
    }
    // Inserted one by one, each would go before those that compare the same (groups
    // whose tags differ in case only): the latest first, as a stable sort of the
    // reversed order gives.
    listed.resize(fresh.size(), false);
    std::reverse(fresh.begin(), fresh.end());
    std::reverse(listed.begin(), listed.end());
    auto named = withNameKeys(std::move(fresh));
    auto order = named.keys.sortedOrder();
    dropRepeatedItems(named.keys, named.contacts, listed, order);
    setContacts(std::move(named), order);
    markOwnedChannels(channels);
    sortContacts();
    contactsLock.unlock();

    if (!mesh) loadSideLists(*root);
    sortContacts();
    if (mesh) applyChannelsSettings(*this, *root);
    carryPendingChanges(*pending);
}

std::vector<std::shared_ptr<Crosslink>> ContactList::mergeCrosslinks(const json& elements) const {
    Vector<std::shared_ptr<Crosslink>> merged;
    for (const json& element : elements) {
        std::string identifier = textFor(element, Protocol::identifier()).value_or(std::string());
        if (identifier.empty()) continue;
        // A repeated identifier keeps the first element, also in the held object.
        auto probe = Crosslink::create(identifier, std::nullopt, std::nullopt);
        if (merged.sortedIndex(Crosslink::getIdCompareBlock(), probe) != kNotFound) {
            TLOG_INFO("[CL] Crosslink object {} already in newCrosslinks", identifier);
            continue;
        }
        auto crosslink = getCrosslink(identifier);
        if (crosslink)
            crosslink->updateFromJson(element);
        else
            crosslink = Crosslink::createfromJson(element);
        if (merged.addSorted(crosslink, Crosslink::getIdCompareBlock())) {
            TLOG_INFO("[CL] Crosslink object {} added to newCrosslinks", identifier);
        } else {
            TLOG_ERROR("[CL] Crosslink Failed to insert  object {}", identifier);
        }
    }
    return merged.getArray();
}

void ContactList::markOwnedChannels(const json& channels) {
    if (!channels.is_array()) return;
    std::lock_guard lock(contacts_);
    for (const json& element : channels) {
        auto name = elementName(element);
        if (!name || name->empty()) {
            TLOG_WARN("[CL] owned channel entry of the wrong kind skipped");
            continue;
        }
        if (auto held = getChannel(*name))
            held->setIsMine(true);
        else
            insertContact(Channel::initWithName(*name, true, true));
    }
}

void ContactList::loadSideLists(const json& root) {
    {
        std::lock_guard lock(ignores_);
        ignores_.reset();
        for (const json& element : arrayFor(root, Protocol::ignoreList())) {
            if (auto name = elementName(element)) ignores_.add(*name);
        }
    }
    {
        std::lock_guard lock(blockedChannels_);
        blockedChannels_.reset();
        int32_t position = 0;
        for (const json& element : arrayFor(root, Protocol::blockedChannelsList())) {
            if (!element.is_object()) continue;
            blockedChannels_.addSorted(
                BlockedChannelEntry::initWithName(textFor(element, Protocol::name()).value_or(std::string()), position++),
                BlockedChannelEntry::getCbName());
        }
        if (pj::find(root, Protocol::blockedChannelsList()))
            nextBlockedChannelPosition_ = static_cast<int32_t>(blockedChannels_.size()) + 1;
    }
    {
        std::lock_guard lock(incomingChannelInvites_);
        incomingChannelInvites_.reset();
        for (const json& element : arrayFor(root, Protocol::incomingChannelInviteList())) {
            if (!element.is_object()) continue;
            const json* stamp = pj::find(element, Protocol::ts());
            incomingChannelInvites_.add(ChannelInvitation::initWithChannel(
                pj::textForKey(element, TovikConfigKeys::cSchannelname()),
                pj::textForKey(element, TovikConfigKeys::cSinvitedby()),
                pj::textForKey(element, TovikConfigKeys::cSpasswordhash()), std::nullopt,
                stamp && stamp->is_number() ? stamp->get<double>() : kit::Clock::now()));
        }
    }
    {
        std::lock_guard lock(outgoingChannelInvites_);
        outgoingChannelInvites_.reset();
        for (const json& element : arrayFor(root, Protocol::outgoingChannelInviteList())) {
            if (!element.is_object()) continue;
            outgoingChannelInvites_.add(ChannelInvitation::initWithChannel(
                pj::textForKey(element, TovikConfigKeys::cSchannelname()), std::nullopt,
                pj::textForKey(element, TovikConfigKeys::cSpasswordhash()),
                pj::textForKey(element, TovikConfigKeys::cSuserinvited()), kit::Clock::now()));
        }
    }
    {
        std::lock_guard lock(outgoingContactInvites_);
        outgoingContactInvites_.reset();
        for (const json& element : arrayFor(root, Protocol::outgoingContactInviteList())) {
            if (!element.is_object()) continue;
            auto invitation = ContactInvitation::initWithCode(pj::textForKey(element, Protocol::code()),
                                                              int32For(element, Protocol::timestamp(), 0));
            invitation->setRemaining(int32For(element, TovikConfigKeys::cSremaining(), 1));
            outgoingContactInvites_.add(invitation);
        }
    }
    if (pj::find(root, Protocol::outgoingContactInviteList())) cleanupOutgoingContactInvites();
    {
        std::lock_guard lock(incomingContactInvites_);
        incomingContactInvites_.reset();
        for (const json& element : arrayFor(root, Protocol::incomingContactInviteList())) {
            if (!element.is_object()) continue;
            incomingContactInvites_.add(ContactInvitation::initWithCode(
                pj::textForKey(element, Protocol::code()), int32For(element, Protocol::timestamp(), 0),
                pj::textForKey(element, Protocol::userName())));
        }
    }
    // Outside the list's lock: the clean-up takes the contacts lock first.
    if (pj::find(root, Protocol::incomingContactInviteList())) cleanupIncomingContactInvites();
    {
        std::lock_guard lock(mutedUsersList_);
        for (const json& element : arrayFor(root, Protocol::mutedList())) {
            if (element.is_string()) mutedUsersList_.add(element.get<std::string>());
        }
    }
}

void ContactList::carryPendingChanges(const Contacts& pending) const {
    if (pending.empty()) return;
    TLOG_INFO("[CL] found {} pending contact changes", pending.size());
    for (const auto& old : pending.getArray()) {
        if (auto reloaded = getContact(old->name().value_or(std::string()), old->cType()))
            reloaded->setPendingCommand(old->pendingCommand());
    }
}

// ---- Writing ------------------------------------------------------------------------

json ContactList::toJSON() { return json::parse(toJSONText()); }

std::string ContactList::toJSONText() {
    const auto contacts = contacts_.getArray();
    const auto groups = groupObjectsOf(contacts);
    // The small parts as documents of their own, the items written in place, all under
    // the root's keys in the map's order.
    std::map<std::string, json> parts;
    if (!Version::isMesh()) {
        json ignores = json::array();
        for (const auto& name : ignores_.getArray()) ignores.push_back({{Protocol::name(), name}});
        parts.emplace(Protocol::ignoreList(), std::move(ignores));
        parts.emplace(Protocol::blockedChannelsList(), blockedChannelsToJson());
        parts.emplace(Protocol::incomingChannelInviteList(), incomingChannelInvitesToJson());
        parts.emplace(Protocol::outgoingChannelInviteList(), outgoingChannelListToJson());
        parts.emplace(Protocol::incomingContactInviteList(), incomingContactInvitesToJson());
        parts.emplace(Protocol::outgoingContactInviteList(), outgoingContactInviteListToJson());
        json muted = json::array();
        for (const auto& name : mutedUsersList_.getArray()) {
            if (!name.empty()) muted.push_back(name);
        }
        parts.emplace(Protocol::mutedList(), std::move(muted));
        std::erase_if(parts, [](const auto& part) { return part.second.empty(); });
    }
    parts[Protocol::contactListTimestamp()] = getTimeStamp();
    parts[Protocol::contactList()] = nullptr;  // its place; written below

    std::string out;
    out.reserve(64 + contacts.size() * 160);  // untouched room costs no memory
    {  // the writer hands over what it holds back when it goes
        DocumentWriter writer(out);
        writer.raw('{');
        bool first = true;
        for (const auto& [key, part] : parts) {
            writer.key(key, first);
            first = false;
            if (key != Protocol::contactList()) {
                writer.value(part);
                continue;
            }
            const size_t itemsStart = writer.size();
            MemberObjectTags objectTags(groups, contacts.size());
            writeItems(writer, contacts, objectTags);
            if (!objectTags.exact()) {
                writer.truncate(itemsStart);
                MemberTags memberTags(groups);
                writeItems(writer, contacts, memberTags);
            }
        }
        writer.raw('}');
    }
    return out;
}

}  // namespace tovik
