#pragma once

#include <memory>
#include <string>

#include "ui/history/VoteTableViewCell.h"

namespace tovik {

class HistoryItem;

// What the two moderation panels share about a vote on a channel message.
namespace message_vote {

// The history entry of the vote id; nullptr when there is none (or no vote id).
std::shared_ptr<HistoryItem> historyItem(const std::string& vid);
// The signed-in user's vote on the message (0 none, 1 like, 2 unlike): the history
// entry's, else, when asked, the client's vote record's.
int state(const std::string& vid, bool orVoteRecord);
// The word to send for a like or unlike: "remove" when it repeats the vote given.
std::string word(VoteCellAction action, int state);

}  // namespace message_vote
}  // namespace tovik
