#pragma once

namespace tovik {

// What a choice on the moderator tools panel asks of its delegate.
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

}  // namespace tovik
