/*
 * Finds the signed-in user's vote on a message and turns a like or unlike into the word to send.
 */
#include "ui/moderation/MessageVote.h"

#include "history/History.h"
#include "history/VoteList.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "wire/TovikProtocol.h"

namespace tovik::message_vote {

std::shared_ptr<HistoryItem> historyItem(const std::string& vid) {
    const auto history = Tovik::getClient()->getHistory();
    return history && !vid.empty() ? history->getHistoryItemUsingVid(vid) : nullptr;
}

int state(const std::string& vid, bool orVoteRecord) {
    // A history entry decides even when it holds no vote; the vote record is not asked then.
    if (const auto item = historyItem(vid)) return History::getHvaFromItem(item);
    if (!orVoteRecord || vid.empty()) return VoteListEntry::VoteNone;
    const auto& votes = Tovik::getClient()->getVoteList();
    const auto record = votes ? votes->get(vid) : nullptr;
    return record ? record->voteState() : VoteListEntry::VoteNone;
}

// Like with state 1 gives removeVote(), while Like with state 2 or 0 gives like().
std::string word(VoteCellAction action, int state) {
    if (action == VoteCellAction::Like)
        return state == VoteListEntry::VoteLike ? TovikProtocol::removeVote() : TovikProtocol::like();
    return state == VoteListEntry::VoteUnlike ? TovikProtocol::removeVote() : TovikProtocol::unlike();
}

}  // namespace tovik::message_vote
