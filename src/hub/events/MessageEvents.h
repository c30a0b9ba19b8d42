#pragma once

#include "hub/events/Event.h"

#include <string>
#include <vector>

namespace tovik {

class ChannelUser;
class Contact;
class HistoryItem;
class ImageMessage;

// Messages waiting, picture message progress and history changes. Texts, lists and
// objects are LockedFields; see Event for the threading rules.

// An incoming message waits to be played; author is the channel user who spoke.
class PendingMessageEvent : public Event {
public:
    PendingMessageEvent(std::shared_ptr<Contact> contact, std::shared_ptr<ChannelUser> author)
        : Event(EVENT_PENDING_MESSAGE_FROM), contact_(std::move(contact)), author_(std::move(author)) {}
    static std::shared_ptr<PendingMessageEvent> initWithContact(std::shared_ptr<Contact> contact,
                                                                std::shared_ptr<ChannelUser> author) {
        return std::make_shared<PendingMessageEvent>(std::move(contact), std::move(author));
    }

    std::shared_ptr<Contact> contact() const { return contact_.get(); }
    void setContact(std::shared_ptr<Contact> contact) { contact_.set(std::move(contact)); }
    std::shared_ptr<ChannelUser> author() const { return author_.get(); }
    void setAuthor(std::shared_ptr<ChannelUser> author) { author_.set(std::move(author)); }

private:
    LockedField<std::shared_ptr<Contact>> contact_;
    LockedField<std::shared_ptr<ChannelUser>> author_;
};

// A step of a picture message (the command), for the message with the guid.
class ImageMessageEvent : public Event {
public:
    ImageMessageEvent(std::string command, std::string guid, std::shared_ptr<Contact> contact)
        : Event(EVENT_IMAGE_MESSAGE), command_(std::move(command)), guid_(std::move(guid)), contact_(std::move(contact)) {}
    static std::shared_ptr<ImageMessageEvent> initWithCommand(std::string command, std::string guid,
                                                              std::shared_ptr<Contact> contact) {
        return std::make_shared<ImageMessageEvent>(std::move(command), std::move(guid), std::move(contact));
    }

    std::string command() const { return command_.get(); }
    void setCommand(std::string command) { command_.set(std::move(command)); }
    std::string guid() const { return guid_.get(); }
    void setGuid(std::string guid) { guid_.set(std::move(guid)); }
    std::string serverAddress() const { return serverAddress_.get(); }
    void setServerAddress(std::string address) { serverAddress_.set(std::move(address)); }
    std::shared_ptr<Contact> contact() const { return contact_.get(); }
    void setContact(std::shared_ptr<Contact> contact) { contact_.set(std::move(contact)); }
    std::shared_ptr<ImageMessage> im() const { return im_.get(); }
    void setIm(std::shared_ptr<ImageMessage> im) { im_.set(std::move(im)); }

private:
    LockedField<std::string> command_;
    LockedField<std::string> guid_;
    LockedField<std::string> serverAddress_;
    LockedField<std::shared_ptr<Contact>> contact_;
    LockedField<std::shared_ptr<ImageMessage>> im_;
};

// The history store changed: the items added, deleted and changed.
class HistoryChangedEvent : public Event {
public:
    using Items = std::vector<std::shared_ptr<HistoryItem>>;

    HistoryChangedEvent(Items added, Items deleted, Items changed)
        : Event(EVENT_HISTORY_CHANGED),
          added_(std::move(added)),
          deleted_(std::move(deleted)),
          changed_(std::move(changed)) {}
    static std::shared_ptr<HistoryChangedEvent> initWithAdded(Items added, Items deleted, Items changed) {
        return std::make_shared<HistoryChangedEvent>(std::move(added), std::move(deleted), std::move(changed));
    }

    // Whether this very item object (not an equal one) stands in one of the lists
    // asked for; NO for a null item.
    bool find(const std::shared_ptr<HistoryItem>& item, bool added, bool deleted, bool changed) const;

    Items added() const { return added_.get(); }
    void setAdded(Items items) { added_.set(std::move(items)); }
    Items deleted() const { return deleted_.get(); }
    void setDeleted(Items items) { deleted_.set(std::move(items)); }
    Items changed() const { return changed_.get(); }
    void setChanged(Items items) { changed_.set(std::move(items)); }

private:
    LockedField<Items> added_;
    LockedField<Items> deleted_;
    LockedField<Items> changed_;
};

}  // namespace tovik
