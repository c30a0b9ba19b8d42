/*
 * Plays a channel that answers requests from replies and callbacks set beforehand. answerRequest
 * reads the command word and tries the user list, votes, voice relay, moderation and pictures in
 * that order, ending in an error for the rest. The setters may change the script between requests,
 * since they and answerRequest share scriptMutex_. That mutex is released before the roster,
 * relay, directory or user sink is called, so these may take their time or call a setter.
 */
#include "testnet/ChannelLocation.h"

#include "foundation/RsaKeysImpl.h"
#include "testnet/StatusPushes.h"
#include "wire/TovikProtocol.h"

namespace tovik::testnet {
namespace {

// What a granted mute or unmute tells its user.
struct UserNotice {
    std::string username;
    // The finished block update, ready to be put in a packet.
    nlohmann::json body;
};

// nullopt for the other words and for a request without a user.
std::optional<UserNotice> noticeFor(const std::string& command, const nlohmann::json& body,
                                    const std::string& sender) {
    const bool mute = command == TovikProtocol::channelMute();
    if (!mute && command != TovikProtocol::channelUnMute()) return std::nullopt;
    const auto user = body.find("username");
    if (user == body.end() || !user->is_string() || user->get<std::string>().empty()) return std::nullopt;
    const std::string username = user->get<std::string>();
    // A channel_mute of "bob" sent by "ann" with duration 90.7 gives muted "bob", on_behalf "ann"
    // and duration 90. An unmute carries no duration even if the request has one.
    nlohmann::json notice{{mute ? "muted" : "unmuted", username}};
    if (!sender.empty()) notice["on_behalf"] = sender;
    // The client reads the duration as a whole number of seconds.
    if (const auto duration = body.find("duration"); mute && duration != body.end() && duration->is_number())
        notice["duration"] = static_cast<int64_t>(duration->get<double>());
    return UserNotice{username, StatusPushes::blockUpdate(notice)};
}

}  // namespace

// The base is initialised first and gets copies; only then are the parameters moved into the vote
// fields. Votes are therefore signed as the channel itself until signVotesAs changes that.
ChannelLocation::ChannelLocation(std::string channelName, std::shared_ptr<RsaKeyPairImpl> channelKeys)
    : ContactPeer(channelName, channelKeys), voteSigner_(std::move(channelName)), voteKeys_(std::move(channelKeys)) {}

// Called here, while the script members that answerRequest reads still exist; they are gone by the
// time a base destructor runs.
ChannelLocation::~ChannelLocation() { stop(); }

// Each body becomes one packet of the answer. A list that is not empty takes precedence over the
// roster.
void ChannelLocation::setUsersAnswer(std::vector<nlohmann::json> packets) {
    std::lock_guard lock(scriptMutex_);
    usersAnswer_ = std::move(packets);
}

void ChannelLocation::setVoteReply(nlohmann::json body) {
    std::lock_guard lock(scriptMutex_);
    voteReply_ = std::move(body);
}

void ChannelLocation::setPictureReply(nlohmann::json body) {
    std::lock_guard lock(scriptMutex_);
    pictureReply_ = std::move(body);
}

// Name and keys change under one lock, so a vote reply cannot pair the old name with the new keys.
void ChannelLocation::signVotesAs(std::string name, std::shared_ptr<RsaKeyPairImpl> keys) {
    std::lock_guard lock(scriptMutex_);
    voteSigner_ = std::move(name);
    voteKeys_ = std::move(keys);
}

// The error stays in force for every later request with that command until nullopt clears it. It
// is looked up only for words that isModerationWord accepts.
void ChannelLocation::failModeration(const std::string& command, std::optional<std::string> error) {
    std::lock_guard lock(scriptMutex_);
    if (error)
        moderationErrors_[command] = std::move(*error);
    else
        moderationErrors_.erase(command);
}

void ChannelLocation::answerUsersFrom(Roster roster) {
    std::lock_guard lock(scriptMutex_);
    roster_ = std::move(roster);
}

void ChannelLocation::tellUsersThrough(UserSink sink) {
    std::lock_guard lock(scriptMutex_);
    userSink_ = std::move(sink);
}

void ChannelLocation::keepDirectory(std::shared_ptr<LoginChannels> directory) {
    std::lock_guard lock(scriptMutex_);
    directory_ = std::move(directory);
}

// A word missing from this list gets no scripted error, directory change or notice, and ends as an
// unknown command. Of these words, noticeFor turns only mute and unmute into a notice.
bool ChannelLocation::isModerationWord(const std::string& command) {
    for (const auto& word : {TovikProtocol::channelBlock(), TovikProtocol::channelUnblock(),
                             TovikProtocol::channelMute(), TovikProtocol::channelUnMute(),
                             TovikProtocol::channelKick(), TovikProtocol::addModerator(),
                             TovikProtocol::removeModerator(), TovikProtocol::addAdmin(),
                             TovikProtocol::removeAdmin(), TovikProtocol::addTrusted(),
                             TovikProtocol::removeTrusted()})
        if (command == word) return true;
    return false;
}

std::vector<std::vector<uint8_t>> ChannelLocation::answerRequest(const ReceivedRequest& request,
                                                                 const std::optional<nlohmann::json>& body) {
    // Any other behaviour is left to the base class, and the script is not consulted.
    if (behaviour() != Behaviour::Reply) return ContactPeer::answerRequest(request, body);
    const std::string command =
        body && body->is_object() ? body->value(TovikProtocol::command(), std::string()) : std::string();
    // A unique_lock, because some branches below must let go before calling out and one takes the
    // lock again.
    std::unique_lock lock(scriptMutex_);
    if (command == TovikProtocol::getSubscribersEx() && usersAnswer_.empty() && roster_) {
        // Copied under the lock, so that answerUsersFrom can replace the original while this copy
        // runs.
        const auto roster = roster_;
        lock.unlock();
        nlohmann::json subscribers = nlohmann::json::array();
        for (const auto& [name, roles] : roster())
            subscribers.push_back({{TovikProtocol::channelUserName(), name}, {TovikProtocol::channelUserRoles(), roles}});
        const nlohmann::json answer{{TovikProtocol::usersOnline(), subscribers.size()},
                                    {TovikProtocol::subscribers(), subscribers}};
        return {reply(request, answer.dump(), 0)};
    }
    // Three scripted bodies go out as packets 0, 1 and 2. With neither bodies nor a roster, the
    // answer holds no packets.
    if (command == TovikProtocol::getSubscribersEx()) {
        std::vector<std::vector<uint8_t>> packets;
        for (size_t i = 0; i < usersAnswer_.size(); ++i)
            packets.push_back(reply(request, usersAnswer_[i].dump(), static_cast<int>(i)));
        return packets;
    }
    if (command == TovikProtocol::vote())
        return {reply(request, voteReply_.dump(), 0, voteKeys_.get(), voteSigner_)};
    // The relay runs unlocked and may decline by returning nothing. The lock is then taken again,
    // as the moderation errors and picture reply are read below.
    if (members_) {
        lock.unlock();
        if (auto answer = relayVoiceRequest(request, command, body.value_or(nlohmann::json()))) return {*answer};
        lock.lock();
    }
    if (isModerationWord(command)) {
        // A scripted error ends the request here, before the directory is changed or the user
        // told.
        if (const auto error = moderationErrors_.find(command); error != moderationErrors_.end())
            return {reply(request, TovikProtocol::getErrorMessage(error->second))};
        const auto sink = userSink_;
        const auto directory = directory_;
        lock.unlock();
        // The directory is updated before the notice goes out, so a user who reacts to it meets
        // the new state. Dereferencing body is sound here: command is empty unless body holds an
        // object.
        if (directory) directory->applyModeration(username(), command, *body, request.sender);
        if (const auto notice = noticeFor(command, *body, request.sender); notice && sink)
            sink(notice->username, StatusPushes::packet(&keys(), username(), notice->body));
        return {reply(request, nlohmann::json::object().dump())};
    }
    // All three picture commands share the one reply set by setPictureReply.
    if (command == TovikProtocol::image() || command == TovikProtocol::receipt() ||
        command == TovikProtocol::imageReview())
        return {reply(request, pictureReply_.dump())};
    // Also reached by a request without a JSON object, whose command is empty.
    return {reply(request, TovikProtocol::getErrorMessage("unknown command"))};
}

}  // namespace tovik::testnet
