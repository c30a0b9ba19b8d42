#pragma once

#include "ui/moderation/ModeratorSelectionRowType.h"
#include "ui/moderation/ModeratorToolAction.h"

namespace tovik {

// What the tools button of the talk screen opens
// (TalkViewController::toolMenu).
enum ToolMenuKind {
    ToolMenuNone = 0,
    ToolMenuModeratorTools = 1,
    ToolMenuUntrustedListener = 2,
    ToolMenuTrustedListener = 3,
    ToolMenuUserContact = 4,
    ToolMenuConversationOnline = 5,
    ToolMenuConversationOffline = 6,
};

}  // namespace tovik
