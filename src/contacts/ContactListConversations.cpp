// The conversations store: the merge of a conversations array into the list and
// the stored document; the conversations' pictures after a member's change.
#include <set>

#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/ProfileJsonValues.h"
#include "wire/TovikProtocol.h"

namespace tovik {

using nlohmann::json;
namespace pj = profile_json;

namespace {

std::optional<Conversation::Names> namesOf(const json& object) {
    return pj::textList(pj::find(object, TovikProtocol::participants()));
}

int integerOf(const json& object, const std::string& key) {
    return static_cast<int>(pj::integerForKey(object, key, 0));
}

bool removedIn(const json& cachedList, const std::string& id) {
    if (!cachedList.is_array()) return false;
    for (const json& cached : cachedList) {
        if (!cached.is_object() || pj::textForKey(cached, TovikProtocol::conversationId()) != id) continue;
        return pj::booleanForKey(cached, TovikProtocol::removed(), false);
    }
    return false;
}

}  // namespace

void ContactList::loadConversations(const json& conversations, int32_t timestamp, const json& cachedList) {
    std::lock_guard guard(conversations_);
    conversationsTimestamp_ = timestamp;
    std::set<std::string> seen;
    if (conversations.is_array()) {
        for (const json& element : conversations) {
            if (!element.is_object()) continue;
            std::string id = pj::textForKey(element, TovikProtocol::conversationId());
            seen.insert(id);
            auto probe = Contact::initWithName(id, ContactTypeConversation);
            int64_t index = conversations_.sortedIndex(getCbName(), probe);
            auto held = index == kNotFound ? nullptr : std::dynamic_pointer_cast<Conversation>(conversations_.get(index));
            std::string name = pj::textForKey(element, TovikProtocol::conversationName());
            int usersCount = integerOf(element, TovikProtocol::usersCount());
            if (held) {
                held->updateConversationName(name, namesOf(element), usersCount);
                held->setInvitedBy(pj::textForKey(element, TovikProtocol::invitedBy()));
                held->setInvitedOn(integerOf(element, TovikProtocol::invitedOn()));
                // The held object keeps its own name, which may differ in case from the id.
                seen.insert(held->name().value_or(std::string()));
                continue;
            }
            auto conversation = Conversation::initWithId(id, name, namesOf(element), usersCount,
                                                         pj::textForKey(element, TovikProtocol::invitedBy()),
                                                         integerOf(element, TovikProtocol::invitedOn()));
            conversation->setRemoved(pj::booleanForKey(element, TovikProtocol::removed(), false) ||
                                     removedIn(cachedList, id));
            conversations_.addSorted(conversation, Contact::getCompareBlock());
        }
    }
    for (int64_t i = 0; i < conversations_.size();) {
        if (seen.count(conversations_.get(i)->name().value_or(std::string())) == 0)
            conversations_.removeAtIndex(i);
        else
            ++i;
    }
}

json ContactList::conversationsToJSON() const {
    std::lock_guard guard(conversations_);
    json list = json::array();
    for (const auto& contact : conversations_.getArray()) {
        auto conversation = std::dynamic_pointer_cast<Conversation>(contact);
        if (!conversation) continue;
        list.push_back({{TovikProtocol::conversationId(), conversation->name().value_or(std::string())},
                        {TovikProtocol::conversationName(), conversation->conversationName()},
                        {TovikProtocol::participants(), conversation->participants().value_or(Conversation::Names())},
                        {TovikProtocol::usersCount(), conversation->totalCount()},
                        {TovikProtocol::invitedBy(), conversation->invitedBy()},
                        {TovikProtocol::invitedOn(), conversation->invitedOn()},
                        {TovikProtocol::removed(), conversation->removed()}});
    }
    return json{{TovikProtocol::conversationsTimestamp(), conversationsTimestamp_.load()},
                {TovikProtocol::conversations(), std::move(list)}};
}

void ContactList::updateConversationImageForChangedUser(const std::string& username) const {
    // On a snapshot: the pictures are made outside the conversations lock.
    for (const auto& contact : conversations_.getArray()) {
        auto conversation = std::dynamic_pointer_cast<Conversation>(contact);
        if (conversation && conversation->isOnline() && conversation->containsSubscriber(username))
            conversation->generateConversationImage(nullptr);
    }
}

}  // namespace tovik
