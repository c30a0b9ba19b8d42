// The selected contact or channel.
#include "hub/TovikClient.h"

#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "hub/Tovik.h"
#include "hub/events/NoticeEvents.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "ptt/PTTController.h"
#include "signin/AccountManager.h"

namespace tovik {

std::shared_ptr<Contact> TovikClient::activeContact() const {
    std::lock_guard lock(stateMutex_);
    return activeContact_;
}

void TovikClient::setActiveContact(const std::shared_ptr<Contact>& contact) {
    const auto found = contact ? getContactList()->find(contact) : nullptr;
    bool changed = false;
    if (found) {
        std::lock_guard lock(stateMutex_);
        changed = activeContact_ != found;
        if (changed) activeContact_ = found;
    }
    if (changed) {
        TLOG_INFO("[QC] setActiveContact to {}", found->description());
        PTTController::instance().activateContact(found);
        AccountManager::setLastContact(found->name().value_or(""), found->cType());
        if (solo()) queueCommand(std::make_shared<Command>(InternalCommandId::SOLO_MODE_CHANGE));
    }
    const auto active = activeContact();
    if (!active) return;
    Tovik::getApp().notifyWatch({
        {"action", "activeContact"},
        {"contactname", active->name().value_or("")},
        {"status", active->status()},
        {"type", active->cType()},
        {"ts", static_cast<float>(kit::Clock::nowSinceReferenceDate())},
    });
}

void TovikClient::selectContact(const std::shared_ptr<Contact>& contact) {
    if (!contact) return;
    TLOG_INFO("[QC] Selecting contact: {}", contact->description());
    setActiveContact(contact);
    sendEvent(ObjectEvent::initWithType(EVENT_SELECT_CONTACT, contact));
}

void TovikClient::setSolo(bool solo) {
    if (solo_.exchange(solo) == solo) return;
    queueCommand(std::make_shared<Command>(InternalCommandId::SOLO_MODE_CHANGE));
}

}  // namespace tovik
