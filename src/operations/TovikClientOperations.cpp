// The public contact and channel operations: each checks its arguments, may
// change the local list at once, and hands the work to the command thread as an
// internal command.
#include "hub/TovikClient.h"

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/User.h"
#include "foundation/StringHelper.h"
#include "foundation/Version.h"
#include "kit/log/Log.h"
#include "media/ImageMessage.h"

#include <cctype>

namespace tovik {

namespace {

using Id = InternalCommandId;
using Dictionary = CommandValue::Dictionary;

// The cast to unsigned char matters because std::toupper is undefined for negative arguments other
// than EOF, which a byte above 127 gives where char is signed. It works byte by byte: "bob"
// becomes "BOB", and in the default "C" locale the bytes of a multi-byte letter stay as they are.
std::string upperCase(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// Takes the data by value and moves it into the command, so that the arguments outlive the call
// that queued them.
void TovikClient::queue(int commandId, CommandValue data) {
    queueCommand(std::make_shared<Command>(commandId, std::move(data)));
}

// The shared guard of the commands about one user in one channel. If either name is empty, it logs
// the refusal, queues nothing and returns false; the callers below drop that result, so the log
// line is the only trace of a refused call.
bool TovikClient::queueForPair(int commandId, const std::string& channel, const std::string& user,
                               const std::string& refusal) {
    // The finished refusal goes in as an argument of "{}" and not as the format itself, since it
    // may contain a channel or user name whose braces would be read as placeholders.
    if (channel.empty() || user.empty()) {
        TLOG_ERROR("{}", refusal);
        return false;
    }
    queue(commandId, Dictionary{{"channel", channel}, {"user", user}});
    return true;
}

// --- Contacts ---

void TovikClient::removeContact(const std::shared_ptr<Contact>& contact, bool deleteChannel) {
    // The list is searched by name and type, so a contact that is not listed queues nothing. The
    // command carries the caller's object, not the one the search found.
    const auto list = getContactList();
    if (!contact || !list || !list->getContact(contact->name().value_or(""), contact->cType())) return;
    queue(Id::REMOVE_CONTACT, Dictionary{{"contact", contact}, {"delete", deleteChannel}});
}

// The text travels as the bare value, not in a dictionary, and an empty text is queued like any
// other.
void TovikClient::searchContact(const std::string& text) { queue(Id::SEARCH_CONTACT, text); }

void TovikClient::addContact(const std::string& name, bool isAuthorized) { addContact(name, isAuthorized, "", false); }

// An empty name is dropped without a log line. The user is built and its authorization set before
// queueing, so the command thread receives a finished object and has no flag left to apply.
void TovikClient::addContact(const std::string& name, bool isAuthorized, const std::string& inviteCode, bool inviteMode) {
    if (name.empty()) return;
    auto user = User::initWithName(name);
    user->setAuthorized(isAuthorized);
    // The key "type" holds the invite mode as a bool here, whereas in the channel commands below
    // the same key holds an integer.
    queue(Id::ADD_CONTACT, Dictionary{{"user", user}, {"invite", inviteCode}, {"type", inviteMode}});
}

void TovikClient::contactSubscribe(const std::shared_ptr<Contact>& user) {
    if (user) queue(Id::CONTACT_SUBSCRIBE, Dictionary{{"user", user}});
}

void TovikClient::declineContactRequest(const std::string& username, bool block) {
    queue(Id::DECLINE_CONTACT, Dictionary{{"user", username}, {"block", block}});
}

void TovikClient::declineContactRequests(const std::vector<std::string>& usernames, bool block) {
    // The range constructor turns each string into a command value. An empty vector is still
    // queued, as an empty list.
    queue(Id::DECLINE_CONTACTS,
          Dictionary{{"userlist", CommandValue::List(usernames.begin(), usernames.end())}, {"block", block}});
}

// --- Channels ---

void TovikClient::addChannel(const std::string& name) {
    // The sign-in is tested when the call is made, not when the command runs, so a request made
    // while signed out is dropped and not kept for later.
    if (signedIn()) queue(Id::ADD_CHANNEL, name);
}

void TovikClient::addChannel(const std::string& name, const std::optional<std::string>& passwordOnlyHash) {
    // A missing hash is sent as an empty string, so the command cannot tell "no hash" from "empty
    // hash".
    queue(Id::ADD_CHANNEL_WITH_PASSWORDHASH, Dictionary{{"name", name}, {"passwordOnlyHash", passwordOnlyHash.value_or("")}});
}

void TovikClient::createChannel(const std::string& name, const std::string& description,
                                const std::optional<std::string>& password, int type) {
    queue(Id::CREATE_CHANNEL,
          Dictionary{{"name", name}, {"description", description}, {"type", type}, {"password", password.value_or("")}});
}

void TovikClient::updateChannel(const std::string& name, const std::string& description, bool hasPassword,
                                const std::optional<std::string>& password, int type) {
    // Missing and empty passwords become the same empty text, and "setPassword" is derived from
    // it. The caller's hasPassword travels separately: true with no password gives
    // "passwordProtected" true and "setPassword" false, so the command can see that protection is
    // wanted but no new password came with it.
    const std::string text = password.value_or("");
    queue(Id::UPDATE_CHANNEL, Dictionary{{"name", name},
                                         {"description", description},
                                         {"type", type},
                                         {"passwordProtected", hasPassword},
                                         {"setPassword", !text.empty()},
                                         {"password", text}});
}

void TovikClient::getChannelDetails(const std::shared_ptr<Contact>& contact) {
    // Conversations are contacts too, so the cast filters them out; this command is for channels.
    // A refused request ends silently, with no event for the caller to wait on.
    if (!contact || !signedIn() || Version::isMesh() || std::dynamic_pointer_cast<Conversation>(contact)) return;
    queue(Id::GET_CHANNEL_DETAILS, contact);
}

// Puts the password hashes on the channel object first and then connects by name. The name must
// belong to a listed channel or, outside mesh, to a trending one; otherwise nothing happens.
void TovikClient::connectChannel(const std::string& name, const std::string& password, bool isPasswordHashed) {
    const auto list = getContactList();
    if (!list) return;
    std::shared_ptr<Channel> channel = list->getChannel(name);
    // Trending channels are only a fallback: a listed channel of the same name wins, so its own
    // object receives the hashes.
    if (!channel && !Version::isMesh()) channel = list->getTrendingChannel(name);
    if (!channel) return;
    std::string passwordHash, onlyHash;
    if (!password.empty()) {
        // Two hashes are derived in a chain. For user "bob" and a plain password, onlyHash is
        // md5(password) and passwordHash is md5(onlyHash + "BOB"). With isPasswordHashed the first
        // step is skipped, as hashing twice would give a different value.
        onlyHash = isPasswordHashed ? password : StringHelper::md5hex(password);
        channel->setPasswordOnlyHash(onlyHash);
        // The name is put in upper case so that "Bob" and "bob" give the same hash.
        passwordHash = StringHelper::md5hex(onlyHash + upperCase(username()));
    }
    // This runs without a password as well: the empty value then clears a password hash left from
    // an earlier connect, while the password-only hash is not touched.
    channel->setPasswordHash(passwordHash);
    // This overload gets only the name, so the hashes have to be on the channel before it is
    // called.
    connectChannel(name);
    // The listed channel's new password is saved with the list at once: a sign-in
    // after the network's loss takes the list the server keeps, and without the
    // password its subscription is refused.
    if (!onlyHash.empty() && list->getChannel(name)) {
        // Reached only with a password and a listed channel; one found solely among the trending
        // channels has no entry in the list to save.
        invalidateContactList();
        setChannelPassword(name, onlyHash);
    }
}

void TovikClient::getChannelConnectedUsersEx(const std::string& name) { queue(Id::GET_CHANNEL_CONNECTED_USERS, name); }

void TovikClient::resetPendingMessages(const std::shared_ptr<Contact>& contact) {
    if (contact) queue(Id::RESET_PENDING_MESSAGES, Dictionary{{"contact", contact}});
}

void TovikClient::resetNewPendingMessages(const std::shared_ptr<Contact>& contact) {
    if (contact) queue(Id::RESET_NEW_PENDING, Dictionary{{"contact", contact}});
}

// A command without arguments carries nullptr as its data.
void TovikClient::resetAllNewPendingMessages() { queue(Id::RESET_ALL_NEW_PENDING, nullptr); }

void TovikClient::resetAllPendingMessages() { queue(Id::RESET_ALL_PENDING, nullptr); }

// Unlike the reset calls above, this one queues nothing: it sets the counts back on the caller's
// thread before it returns, and sends no list notice itself.
void TovikClient::resetAllPendingCounts() {
    // Taken before the list is fetched and held through the loop, so that code using the same lock
    // cannot change the contacts in between.
    std::lock_guard lock(syncContactList_);
    const auto list = getContactList();
    if (!list) return;
    for (const auto& contact : list->getContactsDirect()) contact->resetPendingMessagesCount();
}

void TovikClient::wake() { queue(Id::WAKE, nullptr); }

// --- Moderation ---

void TovikClient::blockChannelUser(const std::string& channel, const std::string& user) {
    // Both times go on as -1, which the longer overload passes to the command unchanged.
    blockChannelUser(channel, user, -1, -1);
}

void TovikClient::blockChannelUser(const std::string& channel, const std::string& user, double releaseTime,
                                   double duration) {
    // The casts cut the fraction toward zero, so 12.9 is queued as 12. Both numbers must fit in 64
    // bits, since converting a larger double is undefined.
    queue(Id::BLOCK_CHANNEL_USER, Dictionary{{"channel", channel},
                                             {"user", user},
                                             {"release", static_cast<int64_t>(releaseTime)},
                                             {"duration", static_cast<int64_t>(duration)}});
}

void TovikClient::unblockChannelUser(const std::string& channel, const std::string& user) {
    queue(Id::UNBLOCK_CHANNEL_USER, Dictionary{{"channel", channel}, {"user", user}});
}

void TovikClient::muteChannelUser(const std::string& channel, const std::string& user, double releaseTime,
                                  double duration) {
    // The same keys and the same cut to whole numbers as for a block.
    queue(Id::MUTE_CHANNEL_USER, Dictionary{{"channel", channel},
                                            {"user", user},
                                            {"release", static_cast<int64_t>(releaseTime)},
                                            {"duration", static_cast<int64_t>(duration)}});
}

void TovikClient::unMuteChannelUser(const std::string& channel, const std::string& user) {
    queue(Id::UNMUTE_CHANNEL_USER, Dictionary{{"channel", channel}, {"user", user}});
}

void TovikClient::kickChannelUser(const std::string& channel, const std::string& user) {
    // Both names are put in the log text, so an empty pair of brackets shows which one was
    // missing.
    queueForPair(Id::KICK_CHANNEL_USER, channel, user,
                 "[QC] kickChannelUser missing channel [" + channel + "] or user [" + user + "]");
}

void TovikClient::addChannelModerator(const std::string& channel, const std::string& user) {
    queueForPair(Id::ADD_MODERATOR, channel, user, "[QC] addChannelModerator missing channel or moderator");
}

void TovikClient::removeChannelModerator(const std::string& channel, const std::string& user) {
    queueForPair(Id::REMOVE_MODERATOR, channel, user, "[QC] removeChannelModerator missing channel or moderator");
}

void TovikClient::addChannelAdmin(const std::string& channel, const std::string& user) {
    queueForPair(Id::ADD_ADMIN, channel, user, "[QC] addChannelAdmin missing channel or admin");
}

void TovikClient::removeChannelAdmin(const std::string& channel, const std::string& user) {
    queueForPair(Id::REMOVE_ADMIN, channel, user, "[QC] removeChannelAdmin missing channel or admin");
}

void TovikClient::addTrustedUser(const std::string& channel, const std::string& user) {
    queueForPair(Id::ADD_TRUSTED_USER, channel, user, "[QC] addTrustedUser missing channel or user");
}

void TovikClient::removeTrustedUser(const std::string& channel, const std::string& user) {
    queueForPair(Id::REMOVE_TRUSTED_USER, channel, user, "[QC] removeTrustedUser missing channel or user");
}

// The common body of the three paged lists, which differ only in the command id. The keys must
// stay those that addPagedRow reads on the command thread. An empty channel name ends the call
// with no event; offset and limit are passed on unchecked, and a missing filter becomes an empty
// one.
void TovikClient::getChannelUserList(int commandId, const std::string& channel, int64_t offset, int64_t limit,
                                     bool exact, const std::optional<std::string>& filter) {
    if (channel.empty()) return;
    queue(commandId, Dictionary{{"channel", channel},
                                {"offset", offset},
                                {"limit", limit},
                                {"exact", exact},
                                {"filter", filter.value_or("")}});
}

void TovikClient::getBlockedChannelUsers(const std::string& channel, int64_t offset, int64_t limit, bool exact,
                                         const std::optional<std::string>& filter) {
    getChannelUserList(Id::GET_BLOCKED_CHANNEL_USERS, channel, offset, limit, exact, filter);
}

void TovikClient::getMutedChannelUsers(const std::string& channel, int64_t offset, int64_t limit, bool exact,
                                       const std::optional<std::string>& filter) {
    getChannelUserList(Id::GET_MUTED_CHANNEL_USERS, channel, offset, limit, exact, filter);
}

void TovikClient::getTrustedChannelUsers(const std::string& channel, int64_t offset, int64_t limit, bool exact,
                                         const std::optional<std::string>& filter) {
    getChannelUserList(Id::GET_TRUSTED_CHANNEL_USERS, channel, offset, limit, exact, filter);
}

// The parameters come as user, then channel, while queueForPair wants the channel first; both are
// strings, so the compiler would not notice a swap. The answer arrives later as a
// BlockedChannelUsersEvent.
void TovikClient::isUserBlockedOnServer(const std::string& user, const std::string& channel) {
    queueForPair(Id::CHANNEL_USER_BLOCKED_ON_SERVER, channel, user,
                 "[QC] isUserBlockedOnServer missing user:" + user + " or channel: " + channel);
}

void TovikClient::getChannelAdminDetails(const std::string& channel) {
    if (channel.empty()) {
        TLOG_ERROR("[QC] getChannelAdminDetails: empty channel name");
        return;
    }
    // The name is sent as a bare text and not under a "channel" key, because the command's row
    // reads the data itself as text.
    queue(Id::GET_CHANNEL_ADMIN_DETAILS, channel);
}

void TovikClient::getChannelTrustedUsers(const std::string& channel) {
    if (channel.empty()) {
        TLOG_ERROR("[QC] getChannelTrustedUsers: empty channel name");
        return;
    }
    queue(Id::GET_CHANNEL_TRUSTED_USERS, channel);
}

// --- Reports ---

void TovikClient::reportChannelUser(const std::string& channel, const std::string& user, const std::string& message) {
    // Nothing is checked here: an empty user still leads to a report, in which the worker fills in
    // a placeholder.
    queue(Id::REPORT_CHANNEL_USER, Dictionary{{"channel", channel}, {"user", user}, {"message", message}});
}

// The type is an index into the list of reason words; the worker treats an index outside that list
// as the first word.
void TovikClient::reportChannel(const std::string& channel, int type, const std::string& message) {
    queue(Id::REPORT_CHANNEL, Dictionary{{"channel", channel}, {"message", message}, {"type", type}});
}

void TovikClient::reportChannelImage(const std::shared_ptr<ImageMessage>& image) {
    // The message object itself travels with the command, and its author, channel and id are read
    // only when the worker runs.
    if (image) queue(Id::REPORT_CHANNEL_IMAGE, Dictionary{{"imageMessage", image}});
}

void TovikClient::reportUser(const std::string& user, int type, const std::string& message,
                             const std::optional<std::string>& channel) {
    if (user.empty() || message.empty()) {
        TLOG_ERROR("[QC] reportUser missing user or message");
        return;
    }
    queue(Id::REPORT_USER,
          Dictionary{{"user", user}, {"message", message}, {"type", type}, {"channelname", channel.value_or("")}});
}

// --- Reputation ---

void TovikClient::getChannelTopUsers(const std::string& channel) {
    if (!channel.empty()) queue(Id::GET_CHANNEL_USERS_REPUTATION, Dictionary{{"channel", channel}});
}

void TovikClient::getChannelUserReputation(const std::string& channel, const std::string& user) {
    // An empty name is dropped without a log line or an event, as in the other two reputation
    // requests.
    if (!channel.empty() && !user.empty())
        queue(Id::GET_CHANNEL_USER_REPUTATION, Dictionary{{"channel", channel}, {"user", user}});
}

void TovikClient::getUserReputation(const std::string& user) {
    if (!user.empty()) queue(Id::GET_USER_REPUTATION, Dictionary{{"user", user}});
}

// --- Web lists ---

void TovikClient::searchChannelEx(const std::string& text) { queue(Id::SEARCH_CHANNEL_EX, text); }

void TovikClient::cancelSearchChannel() { queue(Id::CANCEL_SEARCH_CHANNEL, nullptr); }

void TovikClient::getTrendingChannels() { queue(Id::GET_TRENDING_CHANNELS, nullptr); }

void TovikClient::getServiceAlerts() { queue(Id::GET_SERVICE_ALERTS, nullptr); }

void TovikClient::getSoundAlertsList() { queue(Id::GET_ALERTS_LIST, nullptr); }

void TovikClient::getThemeList(const std::optional<std::string>& url) {
    // A missing address is sent as an empty text, so the key is there in either case.
    queue(Id::GET_THEME_LIST, Dictionary{{"themeserverurl", url.value_or("")}});
}

void TovikClient::getChannelCategories() { queue(Id::GET_CHANNEL_CATEGORIES, nullptr); }

}  // namespace tovik
