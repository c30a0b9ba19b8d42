#pragma once

#include "testnet/ContactPeer.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace tovik::testnet {

// A location a channel is served from: a peer named as the channel that holds the
// channel's key pair (every location of one channel shares it) and answers what the
// client asks a channel, while its behaviour is Reply:
// - "get_subscribers_ex": the scripted answer, one packet after another;
// - "vote": the scripted vote figures, signed by the channel (or by whoever
//   signVotesAs() names);
// - the moderation words: {} (the request is recorded), or the error scripted
//   for that word; a mute or unmute it grants is also told to the user concerned
//   (see tellUsersThrough());
// - the picture words "image", "receipt" and "image_review": the scripted answer;
// - anything else: {"error":"unknown command"}.
// Other behaviours answer as a contact peer does.
class ChannelLocation : public ContactPeer {
public:
    ChannelLocation(std::string channelName, std::shared_ptr<RsaKeyPairImpl> channelKeys);

    // The packets of the user-list answer, each a JSON object.
    void setUsersAnswer(std::vector<nlohmann::json> packets);
    void setVoteReply(nlohmann::json body);
    // The answer to the picture words "image", "receipt" and "image_review" ({}
    // unless set).
    void setPictureReply(nlohmann::json body);
    // Vote replies name this sender in "un" and are signed with these keys.
    void signVotesAs(std::string name, std::shared_ptr<RsaKeyPairImpl> keys);

    // Requests of the moderation word get {"error": error} until nullopt takes it back.
    void failModeration(const std::string& command, std::optional<std::string> error);

    static bool isModerationWord(const std::string& command);

    // Where a packet for one user goes (the user's pipe on the supernode): whether it
    // went.
    using UserSink = std::function<bool(const std::string& username, std::vector<uint8_t> packet)>;
    // From now on a granted mute or unmute sends the user concerned the channel's
    // "block_update" ("muted" or "unmuted", "on_behalf" the sender, the "duration"
    // asked), signed with the channel's key, through the sink. Blocks are not told:
    // the blocked user has nothing to do about them. Without a sink nobody is told.
    void tellUsersThrough(UserSink sink);

protected:
    std::vector<std::vector<uint8_t>> answerRequest(const ReceivedRequest& request,
                                                    const std::optional<nlohmann::json>& body) override;

private:
    mutable std::mutex scriptMutex_;
    std::vector<nlohmann::json> usersAnswer_;
    nlohmann::json voteReply_ = nlohmann::json::object();
    nlohmann::json pictureReply_ = nlohmann::json::object();
    std::string voteSigner_;
    std::shared_ptr<RsaKeyPairImpl> voteKeys_;
    std::map<std::string, std::string> moderationErrors_;
    UserSink userSink_;
};

}  // namespace tovik::testnet
