// The channel conversation context rule, the newest recent message of a
// conversation, and the re-evaluation of waiting incoming messages.
#include "voice/MessageManager.h"

#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/Contact.h"
#include "contacts/SelectedContact.h"
#include "foundation/Text.h"
#include "foundation/TimeHelper.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "wire/TovikProtocol.h"
#include "voice/MessageInContext.h"

namespace tovik {

namespace {

bool same(const std::string& a, const std::string& b) { return text::equalsIgnoreCase(a, b); }

std::optional<std::string> nameOf(const std::shared_ptr<ChannelUser>& user) {
    return user ? std::optional(user->name()) : std::nullopt;
}

}  // namespace

bool MessageManager::isSameContext(const std::shared_ptr<Contact>& contact, const std::optional<std::string>& subChannel,
                                   const std::optional<std::string>& channelUser, int32_t userRole,
                                   const std::optional<std::string>& author,
                                   const std::shared_ptr<Contact>& activeContact,
                                   const std::optional<std::string>& activeSubchannel,
                                   const std::optional<std::string>& activeChannelUser) const {
    if (!contact && !activeContact) {
        TLOG_INFO("isSameContext: both are nil - YES");
        return true;
    }
    if (!contact || !activeContact) {
        TLOG_INFO("isSameContext: one is nil, another is not - NO");
        return false;
    }
    if (!contact->isSame(activeContact)) {
        TLOG_INFO("isSameContext: ![contact isSame:activeContact] - NO");
        return false;
    }
    const auto channel = std::dynamic_pointer_cast<Channel>(contact);
    if (contact->cType() != ContactTypeChannel || !channel) {
        TLOG_INFO("isSameContext: contact.cType != CTCHANNEL - YES");
        return true;
    }
    std::string s = subChannel.value_or("");
    std::string u = channelUser.value_or("");
    const std::string a = author.value_or("");
    const std::string as = activeSubchannel.value_or("");
    const std::string au = activeChannelUser.value_or("");
    if (!channel->canModerate()) {
        // Untrusted listeners hear everything; so does a listener in no subchannel.
        if (channel->isKurat() && !channel->amITrusted()) return true;
        if (as.empty() || as == s) return true;
    } else if (channel->isKurat() && s.empty() && u.empty() && !ChannelUser::isTrusted(userRole)) {
        s = TovikProtocol::subchannelTypeAdmin();
        u = a;
    }
    if (!same(s, as)) {
        TLOG_INFO("isSameContext: - NO");
        return false;
    }
    if (!s.empty()) {
        if (same(u, au)) {
            TLOG_INFO("isSameContext: Talking to a subchannel with or without untrusted user - YES");
            return true;
        }
        if (same(a, au)) {
            TLOG_INFO("isSameContext: Talking to a subchannel with a user matching author - YES");
            return true;
        }
        return false;
    }
    if (u.empty() && au.empty()) {
        TLOG_INFO("isSameContext: Talking to all users on a channel - YES");
        return true;
    }
    return same(u, client_.username()) && (au.empty() || same(au, a));
}

bool MessageManager::isSameContext(const std::shared_ptr<Contact>& contact, const std::optional<std::string>& subChannel,
                                   const std::optional<std::string>& channelUser, int32_t userRole,
                                   const std::optional<std::string>& author, const SelectedContact& selected) const {
    return isSameContext(contact, subChannel, channelUser, userRole, author, selected.contact(), selected.subchannel(),
                         nameOf(selected.channelUser()));
}

std::shared_ptr<MessageInContext> MessageManager::findNewIncomingMessage(const std::shared_ptr<Contact>& contact,
                                                                         const std::optional<std::string>& subChannel,
                                                                         const std::optional<std::string>& channelUser,
                                                                         int32_t) const {
    if (!contact) return nullptr;
    const auto messages = inActive_.queue();
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        const auto& m = *it;
        if (m->isComplete()) continue;
        if (!isSameContext(m->getContact(), m->subChannel(), nameOf(m->channelUser()), m->channelUserRoles(),
                           nameOf(m->getAuthor()), contact, subChannel, channelUser)) {
            TLOG_INFO("[MM] FindNewIncoming: Not same context {}", m->description());
            continue;
        }
        if (TimeHelper::getServerSystemTime() - m->time() <= kNewIncomingAge) {
            TLOG_INFO("[MM] FindNewIncoming: Less than 5 seconds for {}", m->description());
            return m;
        }
    }
    return nullptr;
}

void MessageManager::checkPendingMessagesFlag(int32_t bit, const MessageCondition& startCondition,
                                              const MessageCondition& filter) {
    bool changed = false;
    if (const auto current = getActiveMessageIn(); current && filter(current) && !startCondition(current)) {
        if (current->isComplete()) {
            stopCurrentInMessage(false, false);
        } else {
            current->stop(true);
            countPendingMessage(current, true);
            setInContext(nullptr);
        }
        changed = true;
    }
    for (const auto& m : inActive_.queue()) {
        if (!filter(m)) continue;
        if (startCondition(m)) m->enableAutoStart(bit);
        else m->disableAutoStart(bit);
    }
    if (changed) client_.onMessageStateChanged();
    checkInActive();
}

void MessageManager::checkSolo(const std::shared_ptr<Contact>& contact) {
    auto self = shared_from_this();
    runner_.runAsync([self, contact] {
        self->checkPendingMessagesFlag(
            AutoStartBlockSolo, [&](const auto& m) { return !contact || contact->isSame(m->getContact()); },
            [](const auto&) { return true; });
    });
}

void MessageManager::checkBusy(bool busy) {
    auto self = shared_from_this();
    runner_.runAsync([self, busy] {
        self->checkPendingMessagesFlag(
            AutoStartBlockBusy, [busy](const auto&) { return !busy; }, [](const auto&) { return true; });
    });
}

void MessageManager::checkSubchannel(const std::shared_ptr<SelectedContact>& selected) {
    if (!selected) return;
    auto self = shared_from_this();
    runner_.runAsync([self, selected] {
        self->checkPendingMessagesFlag(
            AutoStartBlockModerating,
            [&](const auto& m) {
                return !selected->hasSubchannel() ||
                       self->isSameContext(m->getContact(), m->subChannel(), nameOf(m->channelUser()),
                                           m->channelUserRoles(), m->getAuthorName(), *selected);
            },
            [](const auto&) { return true; });
    });
}

void MessageManager::checkMuteUntrusted(const std::shared_ptr<Contact>& channel,
                                        const std::shared_ptr<SelectedContact>& selected) {
    const auto target = std::dynamic_pointer_cast<Channel>(channel);
    if (!target || !selected) return;
    auto self = shared_from_this();
    runner_.runAsync([self, target, selected] {
        self->checkPendingMessagesFlag(
            AutoStartBlockUntrusted,
            [&](const auto& m) {
                return self->isSameContext(m->getContact(), m->subChannel(), nameOf(m->channelUser()),
                                           m->channelUserRoles(), m->getAuthorName(), *selected) ||
                       !(target->muteAllUntrusted() && target->isKurat()) || !m->isUntrustedUser();
            },
            [&](const auto& m) { return target->isSame(m->getContact()); });
    });
}

}  // namespace tovik
