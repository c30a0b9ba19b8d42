#pragma once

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

// The actions the moderator tools panel reports.
enum ModeratorToolAction {
    ModeratorToolTalkToModerators = 11,
    ModeratorToolMuteAllUntrusted = 12,
    ModeratorToolTalkToUntrustedUser = 13,
    ModeratorToolTalkToStaffUser = 14,
    ModeratorToolBlock = 15,
    ModeratorToolMute = 16,
    ModeratorToolMuteFor = 17,
    ModeratorToolBlockFor = 18,
    ModeratorToolKick = 19,
    ModeratorToolUnmute = 20,
    ModeratorToolRate = 21,
};

// The rows of the talk screen's menus.
enum MenuRowType {
    MenuRowAddPeopleOrLeave = 0,
    MenuRowTrust = 1,
    MenuRowBlock = 2,
    MenuRowKick = 3,
    MenuRowMute = 4,
    MenuRowMakeModerator = 5,
    MenuRowStopTalk = 6,
    MenuRowUntrustedNotice = 7,
    MenuRowRemoveModerator = 8,
    MenuRowUnmute = 11,
    MenuRowRate = 12,
    MenuRowRemoveAdmin = 17,
    MenuRowMakeAdmin = 18,
    MenuRowRename = 19,
    MenuRowSendLocation = 20,
};

}  // namespace tovik
