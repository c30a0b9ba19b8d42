#pragma once

namespace tovik {

// The kinds of row of the menu panel. The panel itself treats only the block and
// mute rows (their duration choosers) and the two vote rows specially; what the
// others mean belongs to the screen that shows the menu.
enum ModeratorSelectionRowType {
    MenuRowAddPeopleOrLeave = 0,
    MenuRowTrust = 1,
    MenuRowBlock = 2,
    MenuRowKick = 3,
    MenuRowMute = 4,
    MenuRowMakeModerator = 5,
    MenuRowStopTalk = 6,
    MenuRowUntrustedNotice = 7,
    MenuRowRemoveModerator = 8,
    MenuRowMuteTime = 9,
    MenuRowBlockTime = 10,
    MenuRowUnmute = 11,
    MenuRowRate = 12,
    MenuRowDeleteImage = 13,
    MenuRowReportImage = 14,
    MenuRowSaveImage = 15,
    MenuRowRateImage = 16,
    MenuRowRemoveAdmin = 17,
    MenuRowMakeAdmin = 18,
    MenuRowRename = 19,
    MenuRowSendLocation = 20,
};

}  // namespace tovik
