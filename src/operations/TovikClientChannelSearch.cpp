// The channel search and the trending channels, fetched from the service's web side.
#include "hub/TovikClient.h"

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/ProfileList.h"
#include "foundation/Constants.h"
#include "hub/CommandDispatchTable.h"
#include "hub/Tovik.h"
#include "hub/events/ContactEvents.h"
#include "hub/events/Event.h"
#include "kit/log/Log.h"
#include "operations/WebListFetch.h"
#include "operations/WebListParsers.h"
#include "signin/AccountManager.h"
#include "signin/HubWebRequest.h"

namespace tovik {

namespace {

using Id = InternalCommandId;

constexpr int kTrendingTypeAll = 1;

// Each language code escaped on its own, so that a code cannot add query fields;
// the commas between them stay.
std::string escapedLanguageList(const std::vector<std::string>& codes) {
    std::string list;
    for (const auto& code : codes) {
        if (!list.empty()) list += ",";
        list += HubWebRequest::escaped(code);
    }
    return list;
}

}  // namespace

void addChannelSearchCommandRows(CommandDispatchTable& table) {
    table.add(Id::SEARCH_CHANNEL_EX,
              [](TovikClient& hub, const CommandValue& data) { hub.doSearchChannelEx(data.asText().value_or("")); });
    table.add(Id::CANCEL_SEARCH_CHANNEL, [](TovikClient& hub, const CommandValue&) { hub.doCancelSearchChannel(); });
    table.add(Id::GET_TRENDING_CHANNELS, [](TovikClient& hub, const CommandValue&) { hub.doGetTrendingChannels(); });
}

void TovikClient::doSearchChannelEx(const std::string& text) {
    std::vector<std::shared_ptr<Channel>> channels;
    guardWebList("[QC] doSearchChannelEx: Exception: ", [&] {
        const std::string name = text == " " ? std::string() : text;
        const std::string base = Constants::channelSearchUrl();
        if (base.empty()) return;
        const std::string url = base + "?name=" + HubWebRequest::escaped(name) +
                                "&languages=" + HubWebRequest::escaped(language()) +
                                "&get_thumbs=true&get_online=true";
        const auto root = fetchWebList(url, {"[QC] doSearchChannelEx: urlError :", true, true, false});
        channels = parseChannelSearch(root);
    });
    SearchResultEvent::Contacts contacts(channels.begin(), channels.end());
    sendEvent(SearchResultEvent::initWithContacts(std::move(contacts), false));
}

void TovikClient::doCancelSearchChannel() {}

std::string TovikClient::trendingLanguages() const {
    const auto account = AccountManager::getActiveAccount();
    const auto profile = account ? Tovik::getProfileList()->getProfile(account->getFullName(), ContactTypeUser) : nullptr;
    const auto languages = profile ? profile->languages() : std::nullopt;
    if (languages && !languages->empty()) return escapedLanguageList(*languages);
    return HubWebRequest::escaped(language());
}

void TovikClient::doGetTrendingChannels() {
    const std::string base = Constants::trendingChannelsUrl();
    if (base.empty()) return;
    guardWebList("doGetTrendingChannels: Exception: ", [&] {
        std::string url = base + trendingLanguages();
        if (TovikConfig::get()->trendingType() == kTrendingTypeAll) url += "?filtered=false";
        const auto root = fetchWebList(url, {"[QC] doGetTrendingChannels: urlError :", false, false, false});
        if (!root.is_array()) return;
        const auto list = getContactList();
        list->removeTrendingDisconnectedChannels();
        for (const auto& element : root) {
            auto channel = parseTrendingChannel(element);
            if (!channel || list->isChannelBlocked(channel->name().value_or(""))) continue;
            if (element.contains("profile") && !element["profile"].is_null()) {
                const auto profile = ProfileList::profileFromJSON(element["profile"]);
                channel->setProfile(profile);
                if (profile) Tovik::getProfileList()->addProfile(profile, false);
            }
            if (const auto known = list->getChannel(channel->name().value_or(""))) {
                known->setStatistics(channel->statistics());
                channel = known;
            }
            list->addTrendingChannel(channel);
        }
    });
    sendEvent(std::make_shared<Event>(EVENT_TRENDING_CHANNEL_LIST));
}

}  // namespace tovik
