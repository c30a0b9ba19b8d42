// The service's web lists beside the channel lists: service alerts, the known
// Bluetooth LE devices, alert sounds, themes and channel categories.
#include "hub/TovikClient.h"

#include "config/ServerThemeEntry.h"
#include "config/TovikConfig.h"
#include "contacts/ContactList.h"
#include "foundation/Constants.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "hub/CommandDispatchTable.h"
#include "hub/Tovik.h"
#include "hub/events/Event.h"
#include "hub/events/NoticeEvents.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "operations/WebListFetch.h"
#include "operations/WebListParsers.h"
#include "ptt/BleDeviceEntry.h"
#include "ptt/BlueToothLE.h"
#include "signin/AccountManager.h"
#include "signin/HubWebRequest.h"

#include <cmath>

namespace tovik {

namespace {

using Id = InternalCommandId;

constexpr double kSecondsPerDay = 86400;

int64_t daysInstalled() {
    const double installed = TovikConfig::get()->getInstallDate();
    if (installed <= 0) return 0;
    const double days = std::floor((kit::Clock::nowSinceReferenceDate() - installed) / kSecondsPerDay);
    return days > 0 ? static_cast<int64_t>(days) : 0;
}

}  // namespace

void addKnownPeripheralCommandRows(CommandDispatchTable& table) {
    table.add(Id::GET_BLUETOOTHLE_PERIPHERAL_LIST,
              [](TovikClient& hub, const CommandValue&) { hub.doGetKnownPeripheralListFromServer(); });
}

void addWebListCommandRows(CommandDispatchTable& table) {
    table.add(Id::GET_SERVICE_ALERTS, [](TovikClient& hub, const CommandValue&) { hub.doGetServiceAlerts(); });
    table.add(Id::GET_ALERTS_LIST, [](TovikClient& hub, const CommandValue&) { hub.doGetSoundAlertsList(); });
    table.add(Id::GET_THEME_LIST, [](TovikClient& hub, const CommandValue& data) {
        hub.doGetThemeList(data["themeserverurl"].asText().value_or(""));
    });
    table.add(Id::GET_CHANNEL_CATEGORIES,
              [](TovikClient& hub, const CommandValue&) { hub.doGetChannelCategoryList(); });
}

std::string TovikClient::serviceAlertQuery() const {
    const auto escaped = [](const std::string& value) { return HubWebRequest::escaped(value); };
    const auto list = getContactList();
    std::string query = "/get?lang=" + escaped(language());
    query += "&country=" + escaped(SystemHelper::countryCode());
    query += "&daysInstalled=" + std::to_string(daysInstalled());
    query += "&platform=ios";
    query += "&appVersion=" + escaped(Version::getAppVersion());
    query += "&friends=" + std::to_string(list->getUsers()->size());
    query += "&channels=" + std::to_string(list->getChannels()->size());
    query += std::string("&newUser=") + (TovikConfig::get()->isNewUser() ? "1" : "0");
    query += "&appId=tovik";
    if (Version::isMesh()) {
        const auto account = AccountManager::getActiveAccount();
        if (account && !account->network().empty()) query += "&network=" + escaped(account->network());
    }
    return query;
}

void TovikClient::doGetServiceAlerts() {
    const std::string base = Constants::serviceAlertUrl();
    if (base.empty()) return;
    guardWebList("[QC] doGetServiceAlerts: Exception: ", [&] {
        const auto root = fetchWebList(base + serviceAlertQuery(), {"[QC] doGetServiceAlert: urlError :", true, true, true});
        const auto answer = parseServiceAlert(root);
        if (!answer) return;
        if (!addServiceAlert(ServiceAlertEntry::initWithId(answer->alertId, kit::Clock::nowSinceReferenceDate()))) {
            TLOG_INFO("[QC] doGetServiceAlerts: ServiceAlert already exists: {}", answer->alertId);
            return;
        }
        TLOG_INFO("[QC] doGetServiceAlerts: Saving serviceAlert: {}", answer->alertId);
        sendEvent(ServiceAlertEvent::initWithId(answer->alertId, answer->message, answer->title, answer->link,
                                                answer->positive, answer->negative));
    });
}

void TovikClient::doGetKnownPeripheralListFromServer() {
    KnownPeripheralList list;
    guardWebList("doGetKnownPeripheralListFromServer: Exception: ", [&] {
        const auto root = fetchWebList(Constants::blueToothLeListUrl(),
                                       {"[QC] doGetKnownPeripheralListFromServer: urlError :", false, true, true});
        list = KnownPeripheralList::fromJson(root);
    });
    if (const auto manager = getBlueToothLe()) manager->updateKnownPeripheralList(list.rows);
    if (!list.remoteControls.empty()) Tovik::getApp().updateBluetoothRemoteControlAllowedList(list.remoteControls);
}

void TovikClient::doGetSoundAlertsList() {
    std::vector<AlertSoundEntry> sounds;
    guardWebList("doGetAlertsList: Exception: ", [&] {
        const std::string base = Constants::alertsListUrl();
        if (base.empty()) return;
        const auto root = fetchWebList(base + HubWebRequest::escaped(language()),
                                       {"[QC] doGetAlertsList: urlError :", false, true, false});
        sounds = parseAlertSounds(root);
    });
    sendEvent(ObjectEvent::initWithType(EVENT_ALERTS_LIST_RECEIVED, sounds));
}

void TovikClient::doGetThemeList(const std::string& themeServerUrl) {
    std::string base = themeServerUrl.empty() ? Constants::themeListUrl() : themeServerUrl;
    std::vector<std::shared_ptr<ServerThemeEntry>> themes;
    if (!base.empty()) {
        if (base.back() != '/') base += "/";
        themes = parseServerThemes(fetchWebList(base + "themeList.txt", {"[QC] doGetThemeList: urlError :", false, true, false}));
    }
    sendEvent(ObjectEvent::initWithType(EVENT_THEME_LIST_RECEIVED, themes));
}

void TovikClient::doGetChannelCategoryList() {
    const std::string base = Constants::categoryListUrl();
    if (base.empty()) return;
    guardWebList("doGetChannelCategoryList: Exception: ", [&] {
        const auto root = fetchWebList(base + HubWebRequest::escaped(language()),
                                       {"[QC] doGetChannelCategoryList: urlError :", false, true, true});
        const auto categories = parseCategories(root);
        // Without a usable entry the previous or built-in categories stay.
        if (!categories.empty()) TovikConfig::get()->setCategoryList(categories);
    });
}

}  // namespace tovik
