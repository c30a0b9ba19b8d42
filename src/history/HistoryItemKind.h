#pragma once

#include <cstdint>

namespace tovik {

// The kind code of a history entry (HistoryItem::type()). One bit per kind, except
// that the conversation invite and rename share a code: only their type strings
// tell them apart. No kind has the code 0x8000.
enum HistoryItemKind : int32_t {
    HistoryItemKindAudioIn = 1,
    HistoryItemKindAudioOut = 2,
    HistoryItemKindAlert = 4,
    HistoryItemKindBlock = 8,
    HistoryItemKindUnblock = 16,
    HistoryItemKindImage = 32,
    HistoryItemKindMute = 64,
    HistoryItemKindUnMute = 128,
    HistoryItemKindKick = 256,
    HistoryItemKindAddModerator = 512,
    HistoryItemKindRemoveModerator = 1024,
    HistoryItemKindAddTrust = 2048,
    HistoryItemKindRemoveTrust = 4096,
    HistoryItemKindAddAdmin = 8192,
    HistoryItemKindRemoveAdmin = 16384,
    HistoryItemKindConversationInvite = 65536,
    HistoryItemKindConversationRename = 65536,
    HistoryItemKindConversationLeave = 131072,
    HistoryItemKindLocation = 262144,
};

// The eleven channel moderation codes together.
inline constexpr int32_t kHistoryItemAdminKinds =
    HistoryItemKindBlock | HistoryItemKindUnblock | HistoryItemKindMute | HistoryItemKindUnMute |
    HistoryItemKindKick | HistoryItemKindAddModerator | HistoryItemKindRemoveModerator |
    HistoryItemKindAddTrust | HistoryItemKindRemoveTrust | HistoryItemKindAddAdmin |
    HistoryItemKindRemoveAdmin;

}  // namespace tovik
