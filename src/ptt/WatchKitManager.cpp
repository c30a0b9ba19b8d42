/*
 * Answers the watch's requests and queues pushes for it. A request is matched by its action text
 * in a fixed table, and the handler found there reads the hub, the account, the lists or the
 * history and passes a JSON answer to the reply callback. Pushes go the other way in two steps:
 * notifyWatch stores the push and posts a notification without content, and the watch then takes
 * the stored pushes one by one, oldest first, with readLastDarwinNotify. The stored pushes are
 * shared between threads under mutex_ and are dropped once they are more than 15 seconds old.
 */
#include "ptt/WatchKitManager.h"

#include "hub/Recents.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/Profile.h"
#include "contacts/ProfileList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "history/History.h"
#include "history/HistoryEvents.h"
#include "history/HistoryItem.h"
#include "history/HistoryItemKind.h"
#include "history/HistoryItemMedia.h"
#include "hub/Tovik.h"
#include "kit/clock/Clock.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"
#include "kit/log/Log.h"
#include "media/ImageMessage.h"
#include "media/ImageResize.h"
#include "media/Pixstash.h"
#include "wire/TovikProtocol.h"
#include "ptt/PTTController.h"
#include "ptt/WatchKitHelper.h"
#include "signin/AccountManager.h"
#include "voice/MessageManager.h"

#include <algorithm>

namespace tovik {

namespace {

using nlohmann::json;
using H = WatchKitHelper;

// The watch counts as active for this long after its latest request.
constexpr double kActiveSeconds = 60.0;
// Serves twice: as the age beyond which a stored push is dropped and as the least time between two
// clean-ups.
constexpr double kReplyLifetimeSeconds = 15.0;
constexpr std::size_t kMaxRecents = 20;
constexpr std::size_t kMaxChannels = 50;
constexpr std::size_t kMaxContacts = 50;
constexpr int kHistoryCount = 20;
constexpr double kContactPictureSize = 34;
constexpr double kAccountPictureSize = 86;
// The side of a picture message when the request names no usable size.
constexpr double kImageMessageSize = 272;
constexpr double kMaxPictureSize = 1024;
constexpr int64_t kImageMessageMaxBytes = 10000;
// Not a status the hub is given: it stands for status 1 together with solo mode, and
// changeOnlineStatus and onlineStatusOf translate between the two forms.
constexpr int kOnlineStatusSolo = 7;

int activeAccountMesh() { return Version::isMesh() ? 1 : 0; }

// A missing key and a value that is not text both give an empty text, which handlers treat as no
// name given.
std::string textOf(const json& request, const char* key) {
    const auto found = request.find(key);
    return found != request.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Reads a number leniently: 3 gives 3, 2.9 is cut to 2 and true gives 1. Text such as "3", null or
// a missing key gives nullopt, so a caller can tell absence from zero.
std::optional<int64_t> integerOf(const json& request, const char* key) {
    const auto found = request.find(key);
    if (found == request.end()) return std::nullopt;
    if (found->is_number_integer()) return found->get<int64_t>();
    if (found->is_number_float()) {
        // A float outside the integers' range would convert to garbage (undefined).
        const double value = found->get<double>();
        // Written as a negated range so that NaN, which fails both comparisons, is turned away
        // too. The bounds lie just inside the 64-bit range of about 9.22e18.
        if (!(value > -9.2e18 && value < 9.2e18)) return std::nullopt;
        return static_cast<int64_t>(value);
    }
    if (found->is_boolean()) return found->get<bool>() ? 1 : 0;
    return std::nullopt;
}

// The picture side the watch asks for, in points; a side that is not a number from
// 1 to kMaxPictureSize takes the default, so that a request cannot make the phone
// draw a picture of any size.
double pictureSizeOf(const json& request, double fallback) {
    const auto found = request.find(WatchKitHelper::wkSize());
    if (found == request.end() || !found->is_number()) return fallback;
    const double size = found->get<double>();
    // With a default of 34, a size of 200 is taken as it is, while 0.5, 2000 and NaN give 34.
    return size >= 1 && size <= kMaxPictureSize ? size : fallback;
}

// Numbers count as true when not zero; a missing key or a value of another type gives the caller's
// default.
bool boolOf(const json& request, const char* key, bool fallback) {
    const auto found = request.find(key);
    if (found == request.end()) return fallback;
    if (found->is_boolean()) return found->get<bool>();
    if (found->is_number()) return found->get<double>() != 0;
    return fallback;
}

// Gives nullptr for a null contact and for one that is not a channel.
std::shared_ptr<Channel> asChannel(const std::shared_ptr<Contact>& contact) {
    return std::dynamic_pointer_cast<Channel>(contact);
}

// "contactname", "contactDisplayName", "status", "type" of a contact.
json userRecord(const Contact& contact) {
    return {{H::wkContactName(), contact.name().value_or("")},
            {H::wkContactDisplayName(), contact.displayName()},
            {H::wkStatus(), contact.status()},
            {H::wkType(), contact.cType()}};
}

// The user record with "activeAccountMesh": the selected contact as the watch shows it.
json selectedContactRecord(const Contact& contact) {
    auto record = userRecord(contact);
    record[H::wkActiveAccountMesh()] = activeAccountMesh();
    return record;
}

// "passwordProtected" (0/1) and "onlineCount" for a contact that is not a user.
void addChannelFields(json& record, const std::shared_ptr<Contact>& contact) {
    // A user's record gets neither key, so the reader must not expect them there.
    if (contact->cType() == ContactTypeUser) return;
    const auto channel = asChannel(contact);
    // A contact that is not a user and not a Channel object either still gets both keys, as 0.
    record[H::wkPasswordProtected()] = channel && channel->isPasswordProtected() ? 1 : 0;
    record[H::wkOnlineCount()] = channel ? channel->onlineCount() : 0;
}

// Solo mode hides the stored status: an account with status 1 and solo mode on is reported as 7.
int onlineStatusOf(const AccountEntry& account) {
    return account.soloMode() ? kOnlineStatusSolo : account.onlineStatus();
}

// The contact the account last talked to, for use when the hub has none selected. It is nullptr
// when no name is stored or the contact list has no such contact, and the callers check for that.
std::shared_ptr<Contact> lastContactOf(const AccountEntry& account) {
    const auto name = account.lastActiveContact();
    if (name.empty()) return nullptr;
    return Tovik::getClient()->getContactList()->getContact(name, account.lastActiveContactType());
}

// "contactname" and "channelName" of a picture message: a received one's sender
// (its author in a channel) by the name the contact list shows, "label_you" for a
// sent one; the channel's name in a channel, else empty.
json pictureParties(int32_t direction, bool inChannel, const std::shared_ptr<ChannelUser>& author,
                    const std::string& contactName) {
    std::string sender = SystemHelper::localize("label_you");
    if (direction == ImageMessage::Incoming) {
        // The author is read for an incoming channel picture alone; elsewhere it plays no part.
        sender = inChannel ? author->name() : contactName;
        // A sender who is not in the contact list keeps the plain name.
        if (const auto user = Tovik::getClient()->getContactList()->getUser(sender)) sender = user->displayName();
    }
    return {{H::wkContactName(), sender}, {H::wkChannelName(), inChannel ? contactName : ""}};
}

// The common form of the list replies: the mesh flag lies open beside the records, which are
// archived as one value under the given key.
json listReply(const char* key, const json& records) {
    return {{H::wkActiveAccountMesh(), activeAccountMesh()}, {key, kit::WatchSession::archive(records)}};
}

}  // namespace

WatchKitManager::WatchKitManager()
    : lastReplyCheck_(kit::Clock::nowSinceReferenceDate() - 100),
      lastContact_(kit::Clock::nowSinceReferenceDate() - 100) {}

// The table is built at the first call and shared by later ones. A new request needs a row here
// besides its handler, or it is logged as unknown.
const std::vector<WatchKitManager::Action>& WatchKitManager::actions() {
    static const std::vector<Action> table = {
        {H::wkGetRecents(), &WatchKitManager::getRecents},
        {H::wkSetActiveContact(), &WatchKitManager::setActiveContact},
        {H::wkSetButtonState(), &WatchKitManager::setPttButtonState},
        {H::wkGetActiveContact(), &WatchKitManager::getActiveContact},
        {H::wkGetActiveAccount(), &WatchKitManager::getActiveAccount},
        {H::wkGetContactDetails(), &WatchKitManager::getContactDetails},
        {H::wkOnlineStatus(), &WatchKitManager::getOnlineStatus},
        {H::wkSetOnlineStatus(), &WatchKitManager::setOnlineStatus},
        {H::wkReadLastDarwinNotify(), &WatchKitManager::readLastDarwinNotify},
        {H::wkWakeUp(), &WatchKitManager::wakeUp},
        {H::wkChannelConnect(), &WatchKitManager::channelConnect},
        {H::wkChannelDisconnect(), &WatchKitManager::channelDisconnect},
        {H::wkServerSleep(), &WatchKitManager::serverSleep},
        {H::wkServerWake(), &WatchKitManager::serverWake},
        {H::wkSendAlert(), &WatchKitManager::sendAlert},
        {H::wkReplayLastMessage(), &WatchKitManager::replayLastMessage},
        {H::wkNeedProfilePicture(), &WatchKitManager::getAccountImage},
        {H::wkGetContacts(), &WatchKitManager::getContacts},
        {H::wkGetChannels(), &WatchKitManager::getChannels},
        {H::wkGetHistory(), &WatchKitManager::getHistory},
        {H::wkGetImageMessage(), &WatchKitManager::getImageMessage},
    };
    return table;
}

// The entry point for requests. The action is compared with the table's names in turn and the
// first match handles the request.
void WatchKitManager::handleWatchKitExtensionRequest(const json& request, const Reply& reply) {
    // Set before the action is looked at, so that even an unknown request shows that the watch is
    // there.
    lastContact_ = kit::Clock::nowSinceReferenceDate();
    const auto action = textOf(request, H::wkAction());
    TLOG_DEBUG("[WKM]<-- handleWatchKitExtensionRequest: action = {} -->[WKM]", action);
    for (const auto& entry : actions()) {
        if (action == entry.name) {
            (this->*entry.handler)(request, reply);
            return;
        }
    }
    TLOG_ERROR("[WKM] Unknown wKRequest {}", action);
}

// False until the first request, because the constructor sets the last contact 100 seconds back,
// beyond the 60 allowed.
bool WatchKitManager::isActive() const { return kit::Clock::nowSinceReferenceDate() - lastContact_ < kActiveSeconds; }

// Gives 3 for signed in, 0 for signed out, 1 for signing in and 2 for signing out. The first state
// that holds wins, and 0 is also the answer when none does.
int WatchKitManager::getSignInState() {
    const auto& hub = Tovik::getClient();
    if (hub->signedIn()) return 3;
    if (hub->signedOut()) return 0;
    if (hub->signingIn()) return 1;
    if (hub->signingOut()) return 2;
    return 0;
}

// ---- Requests ---------------------------------------------------------------------

void WatchKitManager::getRecents(const json&, const Reply& reply) {
    auto recents = Recents::getRecents();
    const auto compare = Recents::getReCompare();
    // Sorting comes before the cut, so the 20 entries kept are the first in the recents' own order
    // and not just the first found.
    std::stable_sort(recents.begin(), recents.end(), compare.less());
    if (recents.size() > kMaxRecents) {
        TLOG_INFO("[WKM]: getRecents, limiting to {} entries", kMaxRecents);
        recents.resize(kMaxRecents);
    }
    json records = json::array();
    for (const auto& entry : recents) {
        auto record = userRecord(*entry.contact);
        record[H::wkDetail()] = SystemHelper::timeDifference(entry.dateFix());
        if (entry.contact->cType() != ContactTypeUser) {
            const auto channel = asChannel(entry.contact);
            // Stored as a JSON boolean here, while the channel list and addChannelFields store 0
            // or 1.
            record[H::wkPasswordProtected()] = channel && channel->isPasswordProtected();
        }
        records.push_back(std::move(record));
    }
    reply(listReply(H::wkRecentsList(), records));
}

void WatchKitManager::setActiveContact(const json& request, const Reply& reply) {
    const auto name = textOf(request, H::wkContactName());
    const auto type = integerOf(request, H::wkType());
    // Zero is a valid type, so the test asks whether a type was given and not whether it is other
    // than zero.
    if (!type || name.empty()) {
        TLOG_ERROR("[WKM] setActiveContact missing name for activeContact");
    } else if (auto contact = Tovik::getClient()->getContactList()->getContact(name, static_cast<int>(*type))) {
        Tovik::getClient()->setActiveContact(contact);
    } else {
        TLOG_ERROR("[WKM]setActiveContact missing contact for {}", name);
    }
    // The watch gets an empty answer whether or not the contact was found; failures show in the
    // log alone.
    reply(std::nullopt);
}

void WatchKitManager::setPttButtonState(const json& request, const Reply& reply) {
    // A request without a usable state counts as a release, so a malformed one cannot start a
    // message.
    const bool pressed = integerOf(request, H::wkState()).value_or(0) != 0;
    TLOG_DEBUG("[QD] handleWatchKitExtensionRequest ButtonState: {}", pressed ? "Pressed" : "Released");
    // The watch shows the target before the press takes effect.
    if (const auto active = Tovik::getClient()->activeContact()) reply(selectedContactRecord(*active));
    if (pressed) {
        Tovik::getApp().onPttDown("watch");
    } else {
        Tovik::getApp().onPttUp("watch");
    }
}

void WatchKitManager::getActiveContact(const json&, const Reply& reply) {
    const auto& hub = Tovik::getClient();
    // Signed out, the hub's selection is not used; the account's stored last contact takes its
    // place.
    const auto contact = hub->signedIn() ? hub->activeContact() : lastContactOf(*AccountManager::getActiveAccount());
    if (!contact) return;
    auto record = selectedContactRecord(*contact);
    // Tells the watch whether there is a message that replayLastMessage could play.
    record[H::wkRepeatLastMessage()] = hub->getMessageManager()->hasLastMessage();
    addChannelFields(record, contact);
    reply(record);
}

void WatchKitManager::getActiveAccount(const json&, const Reply& reply) {
    const auto account = AccountManager::getActiveAccount();
    const auto fullName = AccountManager::getFullName();
    const auto profile = Tovik::getProfileList()->getUserProfile(fullName);
    if (!profile) {
        TLOG_ERROR("[WKM] Missing profile for {}", fullName);
        // Asks for the profile for a later request; this reply goes out at once with an empty
        // timeString.
        Tovik::getClient()->getUserProfileMetaData(account->username());
    }
    const auto username = account->username();
    // An empty account name is replaced by the word "username", so the watch has a text to show.
    reply(json{{H::wkContactName(), username.empty() ? "username" : username},
               {H::wkOnlineStatus(), onlineStatusOf(*account)},
               {H::wkNetworkName(), account->network()},
               {H::wkTimeString(), profile ? Profile::stringTimeIntervalUrl(profile->pictureUrl()) : ""}});
}

void WatchKitManager::getContactDetails(const json& request, const Reply& reply) {
    const auto name = textOf(request, H::wkContactName());
    const auto type = integerOf(request, H::wkType());
    if (!type || name.empty()) {
        TLOG_ERROR("[WKM] getContactDetails bad name [{}] or type {} for wkGetContactDetails", name, type.value_or(-1));
        reply(std::nullopt);
        return;
    }
    // The picture is included unless the request turns it off.
    const bool needPicture = boolOf(request, H::wkNeedProfilePicture(), true);
    // An unknown contact leaves this empty, and the reply then carries an archived empty object
    // instead of no answer.
    json record = json::object();
    if (const auto contact = Tovik::getClient()->getContactList()->getContact(name, static_cast<int>(*type))) {
        record = userRecord(*contact);
        if (needPicture) {
            const auto profile = Tovik::getProfileList()->getProfile(name, contact->cType());
            // Starts as true, and getImageData sets it to false when the picture should not be
            // kept. It is sent along only with a picture.
            bool saveInCache = true;
            if (auto image = getImageData(profile, name, contact->cType(), kContactPictureSize, saveInCache, 0.5)) {
                record[H::wkSaveInCache()] = saveInCache;
                record[H::wkImage()] = json::binary(std::move(*image));
            }
        }
        addChannelFields(record, contact);
    }
    reply(json{{H::wkGetContactDetails(), kit::WatchSession::archive(record)}});
}

void WatchKitManager::getOnlineStatus(const json&, const Reply& reply) {
    reply(json{{H::wkOnlineStatus(), onlineStatusOf(*AccountManager::getActiveAccount())},
               {H::wkSignInState(), getSignInState()}});
}

void WatchKitManager::setOnlineStatus(const json& request, const Reply& reply) {
    // An explicit 0 is a real request to go offline and passes this test; a missing status changes
    // nothing.
    if (const auto status = integerOf(request, H::wkStatus())) {
        changeOnlineStatus(*status);
    } else {
        TLOG_ERROR("[WKM] getOnlineStatus missing status for setOnlineStatus");
    }
    reply(std::nullopt);
}

void WatchKitManager::readLastDarwinNotify(const json&, const Reply& reply) {
    // Taken out under the lock but logged and answered after it, so the callback does not run
    // while mutex_ is held.
    std::optional<json> oldest;
    {
        std::lock_guard lock(mutex_);
        if (!arrayReplies_.empty()) {
            // One push per request, from the front, so the watch reads them in the order they were
            // queued. With none left the answer is nullopt.
            oldest = std::move(arrayReplies_.front());
            arrayReplies_.erase(arrayReplies_.begin());
        }
    }
    if (oldest) {
        TLOG_INFO("[WKM] handleWatchKitExtensionRequest wkReadLastDarwinNotify - {}", oldest->dump());
    } else {
        TLOG_ERROR("[WKM] handleWatchKitExtensionRequest wkReadLastDarwinNotify NO DATA");
    }
    reply(std::move(oldest));
}

void WatchKitManager::wakeUp(const json&, const Reply& reply) { reply(json{{H::wkSignInState(), getSignInState()}}); }

void WatchKitManager::channelConnect(const json& request, const Reply& reply) {
    TLOG_INFO("[WKM] channelConnect");
    const auto name = textOf(request, H::wkContactName());
    if (name.empty()) return;
    // Asks the hub to connect and answers at once; the reply does not tell whether the connection
    // was made.
    Tovik::getClient()->connectChannel(name);
    reply(std::nullopt);
}

void WatchKitManager::channelDisconnect(const json& request, const Reply& reply) {
    TLOG_INFO("[WKM] channelDisconnect");
    const auto name = textOf(request, H::wkContactName());
    if (name.empty()) return;
    Tovik::getClient()->disconnectChannel(name);
    reply(std::nullopt);
}

void WatchKitManager::serverSleep(const json&, const Reply& reply) {
    // State 1 marks sleep and 2 wake. The exchange reads and writes in one step, so for sleep,
    // sleep, wake the hub is told to sleep once and to wake once. A repeated sleep request is
    // still answered.
    if (sleepWakeState_.exchange(1) != 1) {
        TLOG_INFO("[WKM] serverSleep channelDisconnect");
        Tovik::getClient()->watchKitSleep();
    }
    reply(std::nullopt);
}

void WatchKitManager::serverWake(const json&, const Reply& reply) {
    if (sleepWakeState_.exchange(2) == 2) return;
    TLOG_INFO("[WKM] serverWake channelDisconnect");
    Tovik::getClient()->watchKitWake();
    reply(std::nullopt);
}

void WatchKitManager::sendAlert(const json& request, const Reply& reply) {
    TLOG_INFO("[WKM] sendAlert");
    const auto name = textOf(request, H::wkContactName());
    if (name.empty()) return;
    // The alert goes to users of the contact list only; for another name nothing is sent, yet the
    // watch is answered.
    if (Tovik::getClient()->getContactList()->getUser(name)) {
        Tovik::getClient()->sendUserAlert(name, textOf(request, H::wkMessage()));
    }
    reply(std::nullopt);
}

void WatchKitManager::replayLastMessage(const json&, const Reply& reply) {
    Tovik::getClient()->repeatLastIncomingMessage();
    reply(std::nullopt);
}

void WatchKitManager::getAccountImage(const json& request, const Reply& reply) {
    const auto username = textOf(request, H::wkContactName());
    const auto network = textOf(request, H::wkNetworkName());
    const auto size = pictureSizeOf(request, kAccountPictureSize);
    // Made just to work out the full name under which the profile is stored; the account need not
    // be the active one.
    const AccountEntry account(username, network, false);
    const auto fullName = AccountManager::getFullNameForAccount(account);
    const auto profile = Tovik::getProfileList()->getUserProfile(fullName);
    if (!profile) {
        Tovik::getClient()->getUserProfileMetaData(username);
        TLOG_ERROR("[WKM] Missing profile for {}", fullName);
    }
    json record = {{H::wkContactName(), username.empty() ? "username" : username}, {H::wkNetworkName(), network}};
    bool saveInCache = true;
    if (auto image = getImageData(profile, username, ContactTypeUser, size, saveInCache, 1.0)) {
        record[H::wkSaveInCache()] = saveInCache;
        record[H::wkImage()] = json::binary(std::move(*image));
        // The profile cannot be null here: for a user, getImageData gives a picture only when the
        // profile exists and names one.
        record[H::wkTimeString()] = Profile::stringTimeIntervalUrl(profile->pictureUrl());
    }
    reply(json{{H::wkNeedProfilePicture(), kit::WatchSession::archive(record)}});
}

void WatchKitManager::getContacts(const json&, const Reply& reply) {
    // Available and busy users first, then standby, then offline authorized ones,
    // then those awaiting authorization, each group by name.
    std::vector<std::shared_ptr<Contact>> groups[4];
    for (const auto& contact : Tovik::getClient()->getContactList()->getContacts()->getArray()) {
        const auto user = std::dynamic_pointer_cast<User>(contact);
        // Channels fail the cast and are skipped, as are users whose contact type is another one.
        if (!user || contact->cType() != ContactTypeUser) continue;
        const int status = contact->status();
        // Standby is tested first, so group 0 takes whatever is neither standby nor offline. For
        // an offline user the authorization decides between group 2 and group 3.
        const int group = status == ContactStatusStandby ? 1
                          : status != ContactStatusOffline ? 0
                          : user->authorized()             ? 2
                                                           : 3;
        groups[group].push_back(contact);
    }
    const auto byName = Contact::getCbNameSort();
    json records = json::array();
    std::size_t total = 0;
    for (auto& group : groups) {
        std::stable_sort(group.begin(), group.end(), byName.less());
        // Counts past the limit as well, so that 60 users give 50 records and a log entry, while
        // exactly 50 give no entry.
        total += group.size();
        for (const auto& contact : group) {
            // The groups are filled in order, so a long list loses its last groups first: those
            // awaiting authorization, then the offline ones.
            if (records.size() < kMaxContacts) records.push_back(userRecord(*contact));
        }
    }
    if (total > kMaxContacts) TLOG_INFO("[WKM]: getContacts, limiting to {} entries", kMaxContacts);
    reply(listReply(H::wkContactsList(), records));
}

void WatchKitManager::getChannels(const json&, const Reply& reply) {
    json records = json::array();
    bool limited = false;
    for (const auto& contact : Tovik::getClient()->getContactList()->getContacts()->getArray()) {
        const int type = contact->cType();
        if (type != ContactTypeChannel && type != ContactTypeGroupChannel && type != ContactTypeConversation) continue;
        // Tested before adding, so the list counts as limited only when a 51st channel turns up.
        // Channels keep the contact list's order, with no sorting.
        if (records.size() == kMaxChannels) {
            limited = true;
            break;
        }
        const auto channel = asChannel(contact);
        const auto profile = Tovik::getProfileList()->getProfile(contact->name().value_or(""), type);
        std::string detail = profile ? profile->about() : "";
        // The profile's text comes first and the channel's own description serves when it is
        // empty.
        if (detail.empty() && channel) detail = channel->channelDescription().value_or("");
        auto record = userRecord(*contact);
        record[H::wkDetail()] = text::trim(detail);
        record[H::wkPasswordProtected()] = channel && channel->isPasswordProtected() ? 1 : 0;
        records.push_back(std::move(record));
    }
    if (limited) TLOG_INFO("[WKM]: getChannels, limiting to {} entries", kMaxChannels);
    reply(listReply(H::wkChannelsList(), records));
}

void WatchKitManager::getHistory(const json& request, const Reply& reply) {
    const auto name = textOf(request, H::wkContactName());
    // A request without a type asks for a user's history.
    const auto type = static_cast<int>(integerOf(request, H::wkType()).value_or(ContactTypeUser));
    // Stays an empty list when the contact or the history is missing or cannot be read yet, so the
    // watch gets a list in any case.
    json records = json::array();
    const auto& hub = Tovik::getClient();
    const auto contact = hub->getContactList()->getContact(name, type);
    if (!contact) {
        TLOG_ERROR("[WKM] getHistory - Missing contact!!");
    } else if (const auto history = hub->getHistory()) {
        // Items are asked for only when the history is available and has finished loading.
        const bool readable = hub->isHistoryAvailable() && !history->isLoading();
        const auto snapshot = readable ? history->getMessages(contact, kHistoryCount) : nullptr;
        auto newestFirst = snapshot ? snapshot->items()->queue() : std::vector<std::shared_ptr<HistoryItem>>{};
        // The snapshot is walked from back to front, so its last item becomes the first record.
        for (auto entry = newestFirst.rbegin(); entry != newestFirst.rend(); ++entry) {
            const auto& item = *entry;
            json record = {{H::wkContactName(), name},
                           {H::wkContactDisplayName(), contact->displayName()},
                           {H::wkTitle(), item->generateTitle()},
                           {H::wkDescription(), item->generateDescription()},
                           {H::wkTimeString(), item->generateTimeString()},
                           {H::wkType(), item->type()},
                           {H::wkDirection(), item->isIncoming() ? 1 : 0}};
            const auto picture = std::dynamic_pointer_cast<HistoryItemMedia>(item);
            // Only a picture with a guid gets the key, since getImageMessage finds the picture by
            // it.
            if (picture && item->type() == HistoryItemKindImage && !picture->mediaGuid().empty()) {
                record[H::wkGuid()] = picture->mediaGuid();
            }
            records.push_back(std::move(record));
        }
    } else if (!hub->signedIn() && hub->isHistoryAvailable()) {
        TLOG_ERROR("[WKM] shouldn't happen");
    }
    reply(listReply(H::wkHistoryList(), records));
}

void WatchKitManager::getImageMessage(const json& request, const Reply& reply) {
    const auto guid = textOf(request, H::wkGuid());
    json record = {{H::wkGuid(), guid}};
    const auto history = Tovik::getClient()->getHistory();
    // An empty guid is not looked up. Without an entry the reply carries just the guid, with
    // neither names nor picture.
    const auto entry = history && !guid.empty() ? history->getMediaMessageUsingGuid(guid) : nullptr;
    if (entry) {
        record.update(pictureParties(entry->direction(), entry->isChannel(), entry->author(),
                                     entry->contactName().value_or("")));
        // The names are sent in both cases; detailsOnly spares the work and the size of the
        // picture.
        if (!boolOf(request, H::wkDetailsOnly(), false)) {
            const auto side = static_cast<int64_t>(pictureSizeOf(request, kImageMessageSize));
            // The picture is cut to the wanted side before it is compressed, so the limit of 10000
            // bytes applies to the small picture.
            auto jpeg = ImageResize::JPEGImageOfMaxSize(ImageResize::cropImage(entry->getImage(), side),
                                                        kImageMessageMaxBytes);
            if (jpeg.empty()) {
                TLOG_ERROR("[WKM] getImageMessage - failed to create image");
            } else {
                TLOG_DEBUG("[WKM]  getImageMessage - Size {}", jpeg.size());
                record[H::wkImage()] = json::binary(std::move(jpeg));
            }
        }
    }
    reply(json{{H::wkGetImageMessage(), kit::WatchSession::archive(record)}});
}

// ---- Online status ----------------------------------------------------------------

void WatchKitManager::changeOnlineStatus(int64_t status) {
    // The account object is changed step by step and handed to setActiveAccount at the end of each
    // path.
    const auto account = AccountManager::getActiveAccount();
    const auto& hub = Tovik::getClient();
    // Solo mode is cleared whatever the status and set again for 7 alone, so moving from 7 to 1 or
    // 2 leaves it.
    account->setSoloMode(false);
    // Going offline ends here, because the code further down would sign the account in again.
    if (status == 0) {
        if (hub->signedIn()) hub->signOut();
        hub->setOnlineStatus(0);
        account->setOnlineStatus(0);
        AccountManager::setActiveAccount(account);
        return;
    }
    if (status == 1 || status == kOnlineStatusSolo || status == 2) {
        // Both 1 and 7 become 1 and 2 stays 2, so hub and account never see the 7.
        const int chosen = status == 2 ? 2 : 1;
        hub->setOnlineStatus(chosen);
        account->setOnlineStatus(chosen);
        if (status == kOnlineStatusSolo) account->setSoloMode(true);
    } else {
        TLOG_ERROR("[LNC] invalid status");
    }
    // Choosing a status while signed out also signs in; a sign-in already under way is left to
    // finish.
    if (!hub->signedIn() && !hub->signingIn()) Tovik::getApp().autoSignIn();
    setSolo(status == kOnlineStatusSolo);
    AccountManager::setActiveAccount(account);
}

void WatchKitManager::setSolo(bool solo) {
    const auto& hub = Tovik::getClient();
    hub->setSolo(solo);
    // Leaving solo mode keeps the selected contact; entering it selects the account's last one, if
    // it is still in the list.
    if (!solo) return;
    if (const auto last = lastContactOf(*AccountManager::getActiveAccount())) hub->setActiveContact(last);
}

// ---- Pictures ---------------------------------------------------------------------

std::optional<std::vector<uint8_t>> WatchKitManager::getImageData(const std::shared_ptr<Profile>& profile,
                                                                  const std::string& contactName, int contactType,
                                                                  double size, bool& saveInCache,
                                                                  double borderWidth) {
    // On a mesh network no picture is sent, and callers leave the picture's keys out.
    if (Version::isMesh()) return std::nullopt;
    const auto& hub = Tovik::getClient();
    const bool isUser = contactType == ContactTypeUser;
    if (!profile) {
        if (isUser) {
            // Only requests the profile, for a later call. This call goes on without it, and a
            // conversation can still get its picture below.
            hub->getUserProfileMetaData(contactName);
        } else {
            hub->getChannelProfileMetaData(contactName);
        }
        TLOG_ERROR("[WKM] Missing profile for {}", contactName);
    }
    const auto& cache = Pixstash::sharedImageCache();
    std::shared_ptr<const kit::Image> image;
    if (!profile || profile->pictureUrl().empty()) {
        if (isUser) {
            TLOG_DEBUG("[WKM] (2) Missing profile for {}", contactName);
            return std::nullopt;
        }
        // Among contacts without a profile picture only a conversation can have one, kept in the
        // cache under its name instead of an address.
        if (!std::dynamic_pointer_cast<Conversation>(hub->getContactList()->getChannel(contactName))) {
            return std::nullopt;
        }
        image = cache->imageFromKey(contactName);
        // Tells the watch not to keep this picture.
        saveInCache = false;
    } else {
        image = cache->imageFromKey(profile->pictureUrl());
        if (!image) {
            // The full picture comes for a later request; the thumbnail serves now.
            hub->loadImageAsync(profile->pictureUrl(), [](const std::shared_ptr<const kit::Image>&) {});
            image = cache->imageFromKey(profile->pictureThumbnailUrl());
            // The thumbnail must not be kept, or the watch would hold on to it after the full
            // picture has been loaded.
            saveInCache = false;
        }
    }
    // Neither picture is in the cache yet; the caller answers without one and the watch can ask
    // again.
    if (!image) return std::nullopt;
    const auto square = ImageResize::resizeImage(image, {size, size});
    if (!square) return std::nullopt;
    // The corner radius is a twelfth of the side, at most 8: about 2.8 for 34, about 7.2 for 86,
    // and 8 from 96 upwards.
    const auto rounded =
        SystemHelper::makeRoundedImage(*square, std::min(size / 12, 8.0), kit::Color::lightGrayColor(), borderWidth);
    if (!rounded) return std::nullopt;
    auto png = rounded->pngData();
    if (png.empty()) return std::nullopt;
    return png;
}

// ---- Pushes -----------------------------------------------------------------------

void WatchKitManager::notifyWatch(const json& dictionary) {
    if (!dictionary.is_object()) return;
    bool prune = false;
    {
        // Time stamp, number and place in the queue are given under one lock, so later pushes have
        // higher numbers and stand further back.
        std::lock_guard lock(mutex_);
        const double now = kit::Clock::nowSinceReferenceDate();
        // A copy is stamped, which leaves the caller's dictionary as it was.
        json push = dictionary;
        push[TovikProtocol::ts()] = now;
        push[H::wkDarwinCount()] = darwinCount_++;
        arrayReplies_.push_back(std::move(push));
        // Posted after the push is stored, so a watch that reacts at once finds it waiting.
        kit::WatchSession::postNotification(H::wkDarwinNotificationName());
        // Clean-up runs from here at most once in 15 seconds. The constructor sets the last check
        // 100 seconds back, so the first push already passes this test.
        if (now - lastReplyCheck_ > kReplyLifetimeSeconds) {
            lastReplyCheck_ = now;
            prune = true;
        }
    }
    // checkReplies takes mutex_ itself, so it has to wait until the block above has given the lock
    // up.
    if (prune) checkReplies();
}

// Drops stored pushes that the watch has not fetched in time. With pushes queued at 0, 10 and 16
// seconds, the check at 16 removes the first, aged 16, and keeps the second, aged 6.
void WatchKitManager::checkReplies() {
    std::lock_guard lock(mutex_);
    const double now = kit::Clock::nowSinceReferenceDate();
    // Walking from the end makes erasing simple: erase returns the place after the removed entry,
    // and the next step back reaches the entry before it.
    for (auto it = arrayReplies_.end(); it != arrayReplies_.begin();) {
        --it;
        if (!it->is_object()) continue;
        const auto ts = it->find(TovikProtocol::ts());
        // An entry without a usable time stamp counts as queued at time 0 and so as long expired.
        const double queued = ts != it->end() && ts->is_number() ? ts->get<double>() : 0;
        if (now - queued > kReplyLifetimeSeconds) {
            TLOG_VERBOSE("[WKM] Removing old reply entry: {}", it->dump());
            it = arrayReplies_.erase(it);
        }
    }
}

std::vector<json> WatchKitManager::queuedPushes() const {
    // The copy is made under the lock, so the caller can go through it while pushes come and go.
    std::lock_guard lock(mutex_);
    return arrayReplies_;
}

void WatchKitManager::notifyWatchActiveContactChange() {
    const auto active = Tovik::getClient()->activeContact();
    // With no contact selected nothing is pushed, so the watch is not told of an emptied selection
    // here.
    if (!active) return;
    auto push = selectedContactRecord(*active);
    push[H::wkAction()] = H::wkActiveContact();
    notifyWatch(push);
}

void WatchKitManager::notifyWatchToast(const std::string& text) {
    notifyWatch({{H::wkAction(), H::wkToastMessage()}, {H::wkMessage(), text}});
}

void WatchKitManager::notifyWatchCallAlert(const std::string& alert, const std::string& title) {
    notifyWatch({{H::wkAction(), H::wkCallAlertMessage()}, {H::wkMessage(), alert}, {H::wkTitle(), title}});
}

void WatchKitManager::notifyWatchImage(const std::shared_ptr<ImageMessage>& message) {
    if (!message) return;
    // The push carries names and guid but no picture; the watch asks for that with a
    // getImageMessage request for the guid.
    auto push = pictureParties(message->direction(), message->isChannel(), message->author(), message->contactName());
    push[H::wkAction()] = H::wkGetImageMessage();
    push[H::wkGuid()] = message->messageGuid();
    notifyWatch(push);
}

// Sums up talk button and voice engine in one code for the watch: 4 connecting, 3 sending, 2
// receiving from the selected contact, 1 for anything else.
void WatchKitManager::onMessageStateChanged() {
    const auto& hub = Tovik::getClient();
    const auto& engine = hub->getMessageManager();
    const auto active = hub->activeContact();
    const bool down = PTTController::instance().inputPttDown();
    int state = 1;
    // Connecting is tested before sending, and both need the button held. A message still going
    // out after the release is therefore not reported as 3 or 4.
    if (down && engine->isConnecting()) {
        TLOG_DEBUG("[WKM]->onMessageStateChanged  <isConnecting>");
        state = 4;
    } else if (down && engine->isSending()) {
        TLOG_DEBUG("[WKM]->onMessageStateChanged  <isSending>");
        state = 3;
    } else if (engine->isReceiving()) {
        const auto sender = engine->getIncomingContact();
        // A message from someone other than the selected contact keeps state 1, since the watch
        // shows the selected contact beside the state.
        if (active && sender && sender->equals(active)) {
            TLOG_DEBUG("[WKM]->onMessageStateChanged  <isReceiving>");
            state = 2;
        } else {
            TLOG_DEBUG("[WKM]->onMessageStateChanged  <incoming from different contact>");
        }
    } else {
        TLOG_DEBUG("[WKM]->onMessageStateChanged  <something else>");
    }
    // Pushed at each call, even when the state is the same as before; without a selected contact
    // both names are empty.
    notifyWatch({{H::wkAction(), H::wkMessageStateChange()},
                 {H::wkContactName(), active ? active->name().value_or("") : ""},
                 {H::wkContactDisplayName(), active ? active->displayName() : ""},
                 {H::wkTalkButtonPressed(), down},
                 {H::wkState(), state},
                 {H::wkRepeatLastMessage(), engine->hasLastMessage()}});
}

}  // namespace tovik
