/*
 * Turns the type string of a history entry into a new, empty object of the matching class. A fixed
 * table pairs each type string with a small factory, and the lookup runs the factory of the first
 * name that matches. The object is only default constructed, so its content has to be filled in
 * afterwards, for example through restoreDb.
 */
#include "history/HistoryItemTypes.h"

#include <functional>
#include <utility>

#include "foundation/Text.h"
#include "history/HistoryItemAlert.h"
#include "history/HistoryItemAudioIn.h"
#include "history/HistoryItemAudioOut.h"
#include "history/HistoryItemChannelAction.h"
#include "history/HistoryItemConversationAction.h"
#include "history/HistoryItemLocation.h"
#include "history/HistoryItemMedia.h"

namespace tovik {

namespace {

using Make = std::function<std::shared_ptr<HistoryItem>()>;

template <class Kind>
Make make() {
    // Nothing is built until the returned function is called, and each call gives a separate
    // object. Kind needs a default constructor and must derive from HistoryItem for the pointer to
    // convert.
    return [] { return std::make_shared<Kind>(); };
}

}  // namespace

std::shared_ptr<HistoryItem> makeHistoryItemOfType(const std::string& type) {
    // Built once, on the first call, and shared by later ones. A new kind of entry needs a row
    // here, or its type string yields null.
    static const std::pair<std::string, Make> kinds[] = {
        {HistoryItem::valItemAudioIn(), make<HistoryItemAudioIn>()},
        {HistoryItem::valItemAudioOut(), make<HistoryItemAudioOut>()},
        {HistoryItem::valItemAlertMessage(), make<HistoryItemAlert>()},
        {HistoryItem::valItemBlockMessage(), make<HistoryItemBlock>()},
        {HistoryItem::valItemUnblockMessage(), make<HistoryItemUnblock>()},
        {HistoryItem::valItemImageMessage(), make<HistoryItemMedia>()},
        {HistoryItem::valItemMuteMessage(), make<HistoryItemChannelMute>()},
        {HistoryItem::valItemUnMuteMessage(), make<HistoryItemChannelUnMute>()},
        {HistoryItem::valItemKickMessage(), make<HistoryItemChannelKick>()},
        {HistoryItem::valItemAddModeratorMessage(), make<HistoryItemAddModerator>()},
        {HistoryItem::valItemRemoveModeratorMessage(), make<HistoryItemRemoveModerator>()},
        {HistoryItem::valItemAddTrustMessage(), make<HistoryItemAddTrust>()},
        {HistoryItem::valItemRemoveTrustMessage(), make<HistoryItemRemoveTrust>()},
        {HistoryItem::valItemAddAdminMessage(), make<HistoryItemAddAdmin>()},
        {HistoryItem::valItemRemoveAdminMessage(), make<HistoryItemRemoveAdmin>()},
        {HistoryItem::valItemConversationInvite(), make<HistoryItemConversationInvite>()},
        {HistoryItem::valItemConversationRename(), make<HistoryItemConversationRename>()},
        {HistoryItem::valItemConversationLeave(), make<HistoryItemConversationLeave>()},
        {HistoryItem::valItemLocation(), make<HistoryItemLocation>()},
    };
    // Case is ignored, so a type string stored in other casing still finds its class.
    for (const auto& [name, kind] : kinds)
        if (text::equalsIgnoreCase(name, type)) return kind();
    return nullptr;
}

}  // namespace tovik
