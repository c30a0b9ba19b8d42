/*
 * Builds a ContactListEvent in three shapes: contacts only, all lists at once, or conversations
 * only. Each factory fills a fresh event through its setters before handing it out, and whatever
 * it doesn't set keeps the member's default. A receiver tells the shapes apart by the regetting
 * and timestampUpdated flags.
 */
#include "hub/events/SessionEvents.h"

namespace tovik {

std::shared_ptr<ContactListEvent> ContactListEvent::initWithContacts(nlohmann::json contacts, bool regetting) {
    auto event = std::make_shared<ContactListEvent>();
    event->setContacts(std::move(contacts));
    event->setRegetting(regetting);
    return event;
}

std::shared_ptr<ContactListEvent> ContactListEvent::initWithContacts(nlohmann::json contacts, nlohmann::json channels,
                                                                     nlohmann::json moderatorOf,
                                                                     nlohmann::json supernodes,
                                                                     const nlohmann::json& conversations,
                                                                     int conversationsTimestamp,
                                                                     bool timestampUpdated) {
    auto event = std::make_shared<ContactListEvent>();
    event->setContacts(std::move(contacts));
    event->setChannels(std::move(channels));
    event->setChannelsModerating(std::move(moderatorOf));
    event->setSupernodes(std::move(supernodes));
    // Anything but an array, such as null or an object, leaves the field untouched, yet the
    // timestamp below is stored all the same.
    if (conversations.is_array()) event->setConversations(conversations);
    event->setConversationsTimestamp(conversationsTimestamp);
    event->setTimestampUpdated(timestampUpdated);
    return event;
}

std::shared_ptr<ContactListEvent> ContactListEvent::initWithConversations(const nlohmann::json& conversations,
                                                                          int timestamp) {
    auto event = std::make_shared<ContactListEvent>();
    if (conversations.is_array()) event->setConversations(conversations);
    event->setConversationsTimestamp(timestamp);
    // Set even when the conversations were no array, so a receiver that sees the flag must still
    // check conversations() for null.
    event->setTimestampUpdated(true);
    return event;
}

}  // namespace tovik
