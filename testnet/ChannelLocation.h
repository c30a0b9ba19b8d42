#pragma once

#include "testnet/ContactPeer.h"
#include "testnet/LoginChannels.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace tovik::testnet {

// A location a channel is served from: a peer named as the channel that holds the
// channel's key pair (every location of one channel shares it) and answers what the
// client asks a channel, while its behaviour is Reply:
// - "get_subscribers_ex": the scripted answer, one packet after another; without
//   one, the roster (answerUsersFrom()) as it is then, in one packet;
// - "vote": the scripted vote figures, signed by the channel (or by whoever
//   signVotesAs() names);
// - the moderation words: {} (the request is recorded), or the error scripted
//   for that word; a mute or unmute it grants is also told to the user concerned
//   (see tellUsersThrough()), and what it grants is kept in the login servers'
//   directory once keepDirectory() names it;
// - the picture words "image", "receipt" and "image_review": the scripted answer;
// - once it relays voice (relayVoiceAmong()), "message" and "end_message" from a
//   member (ChannelVoiceRelay.cpp), and a confirmation for what members answer;
//   and a member's "channel_alert" and "image", passed on to the other members
//   (ChannelNoticeRelay.cpp): the alert answered with its "recipients", the
//   picture notice with the scripted answer;
// - anything else: {"error":"unknown command"}.
// Other behaviours answer as a contact peer does.
class ChannelLocation : public ContactPeer {
public:
    ChannelLocation(std::string channelName, std::shared_ptr<RsaKeyPairImpl> channelKeys);
    ~ChannelLocation() override;

    // The packets of the user-list answer, each a JSON object.
    void setUsersAnswer(std::vector<nlohmann::json> packets);
    // The channel's users and their roles, asked at each unscripted user-list request.
    using Roster = std::function<std::vector<std::pair<std::string, int>>()>;
    void answerUsersFrom(Roster roster);
    void setVoteReply(nlohmann::json body);
    // The answer to the picture words "image", "receipt" and "image_review" ({}
    // unless set).
    void setPictureReply(nlohmann::json body);
    // Vote replies name this sender in "un" and are signed with these keys.
    void signVotesAs(std::string name, std::shared_ptr<RsaKeyPairImpl> keys);

    // Requests of the moderation word get {"error": error} until nullopt takes it back.
    void failModeration(const std::string& command, std::optional<std::string> error);

    static bool isModerationWord(const std::string& command);
    // From now on each moderation word granted goes into the directory's entry for
    // the channel as well (LoginChannels::applyModeration), so that the staff and
    // restriction lists the login servers answer follow what the staff did.
    void keepDirectory(std::shared_ptr<LoginChannels> directory);

    // Where a packet for one user goes (the user's pipe on the supernode): whether it
    // went.
    using UserSink = std::function<bool(const std::string& username, std::vector<uint8_t> packet)>;
    // From now on a granted mute or unmute sends the user concerned the channel's
    // "block_update" ("muted" or "unmuted", "on_behalf" the sender, the "duration"
    // asked), signed with the channel's key, through the sink. Blocks are not told:
    // the blocked user has nothing to do about them. Without a sink nobody is told.
    void tellUsersThrough(UserSink sink);

    // Someone the channel passes voice on to: where his relay is, the key his
    // message keys are wrapped with and his roles in the channel (ChannelRole bits).
    struct Member {
        std::string username;
        std::string host;
        int port = 0;
        std::shared_ptr<RsaKeyPublic> key;
        int roles = 0;
    };
    using Members = std::function<std::vector<Member>()>;
    // From now on voice passes on between the members (asked at each "message"),
    // as the service's channel passes it: a member's "message" is answered with
    // success and goes on to every other member as the channel's own ("channel"
    // true, "author" the speaker with his "role", the message key wrapped anew with
    // the member's key), signed by the channel, to the member's relay; the voice
    // packets of the message (takeVoice()) and its "end_message" follow it there.
    // A "message" from someone who is no member gets "authorise", one whose key
    // does not open with the channel's "invalid". A member's text alert and picture
    // notice go on to every other member the same way ("author" the sender with his
    // "role"; "channel" the channel's name on an alert, true on a picture notice);
    // from someone who is no member they get "authorise".
    void relayVoiceAmong(Members members);
    // A voice packet in its datagram form (the binary audio header, the payload)
    // that reached the location some other way than its own UDP side: it goes on
    // to the listeners of its message. Voice at the UDP side goes on by itself.
    void takeVoice(const std::vector<uint8_t>& datagram);

protected:
    std::vector<std::vector<uint8_t>> answerRequest(const ReceivedRequest& request,
                                                    const std::optional<nlohmann::json>& body) override;

private:
    // The answers of a relaying channel (ChannelVoiceRelay.cpp); nullopt for the
    // other words.
    std::optional<std::vector<uint8_t>> relayVoiceRequest(const ReceivedRequest& request, const std::string& command,
                                                          const nlohmann::json& body);
    std::vector<uint8_t> passOnBegin(const ReceivedRequest& request, const nlohmann::json& body);
    std::vector<uint8_t> passOnEnd(const ReceivedRequest& request, const nlohmann::json& body);
    // A member's text alert or picture notice to the others (ChannelNoticeRelay.cpp).
    static bool isNoticeWord(const std::string& command);
    std::vector<uint8_t> passOnNotice(const ReceivedRequest& request, const std::string& command,
                                      const nlohmann::json& body);

    mutable std::mutex scriptMutex_;
    std::vector<nlohmann::json> usersAnswer_;
    nlohmann::json voteReply_ = nlohmann::json::object();
    nlohmann::json pictureReply_ = nlohmann::json::object();
    std::string voteSigner_;
    std::shared_ptr<RsaKeyPairImpl> voteKeys_;
    std::map<std::string, std::string> moderationErrors_;
    UserSink userSink_;
    std::shared_ptr<LoginChannels> directory_;
    Members members_;
    Roster roster_;
    // Message id -> the members its voice goes on to.
    std::map<int32_t, std::vector<Member>> listeners_;
};

}  // namespace tovik::testnet
