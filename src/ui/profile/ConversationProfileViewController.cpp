/*
 * Passes the screen's result to an opener it holds weakly, and notes each construction with
 * ScreenCreations.
 */
#include "ui/profile/ConversationProfileViewController.h"

#include "ui/common/ScreenCreations.h"

namespace tovik {

ConversationProfileViewController::ConversationProfileViewController() {
    ScreenCreations::add("ConversationProfileViewController init");
}

void ConversationProfileViewController::answer(int result) {
    // The locked pointer keeps the opener alive during the call; if it is already gone, the result
    // is dropped.
    if (const auto opener = delegate_.lock()) opener->conversationProfileViewController(*this, result);
}

}  // namespace tovik
