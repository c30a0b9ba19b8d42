// Group conversations: what the end of a sign-in asks of them.
#include "hub/TovikClient.h"

#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "kit/log/Log.h"

#include <algorithm>

namespace tovik {

void TovikClient::resendFailedConversationCommands() {
    if (!signedIn()) return;
    const auto list = getContactList();
    if (!list) return;
    const auto conversations = list->getAllConversations();
    const auto left = std::count_if(conversations.begin(), conversations.end(), [](const auto& contact) {
        const auto conversation = std::dynamic_pointer_cast<Conversation>(contact);
        return conversation && conversation->removed();
    });
    // Leaving a conversation again needs the conversation commands; until they
    // exist the left conversations stay marked and are only counted.
    TLOG_INFO("[QC] resendFailedConversationCommands: {} left conversations wait", left);
}

}  // namespace tovik
