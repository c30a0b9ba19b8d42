// Ending a channel message by its author, as a block or mute of that author asks.
#include "voice/MessageManager.h"

#include "contacts/Channel.h"
#include "contacts/User.h"
#include "foundation/Text.h"
#include "hub/TovikClient.h"
#include "voice/MessageInContext.h"

namespace tovik {

void MessageManager::endMessagesFromContact(const std::shared_ptr<User>& user, const std::shared_ptr<Channel>& channel) {
    if (!user || !channel) return;
    auto self = shared_from_this();
    runner_.runAsync([self, user, channel] {
        const auto current = self->getActiveMessageIn();
        if (!current || !current->getContact() || !current->getContact()->isSame(channel)) return;
        const std::string author = current->getAuthorName();
        if (author.empty() || !text::equalsIgnoreCase(author, user->name().value_or(""))) return;
        current->disableAutoStart(AutoStartBlockCanceled);
        self->stopCurrentInMessage(false, false);
        self->client_.onMessageStateChanged();
        self->checkInActive();
    });
}

}  // namespace tovik
