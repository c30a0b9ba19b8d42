// Invitations by code, link, e-mail and phone; the address-book matching; and the
// other follow-ups of a completed sign-in.
#include "app/TovikAppDelegate.h"

#include "hub/Recents.h"
#include "config/MyLanguage.h"
#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/Contact.h"
#include "contacts/ContactInvitation.h"
#include "contacts/ContactList.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"
#include "ptt/AddressbookHelper.h"
#include "signin/AccountManager.h"
#include "ui/common/Glimbar.h"
#include "ui/common/Slydeck.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/contacts/KnownAddressBookUsersFile.h"

#include <set>

namespace tovik {

namespace {

constexpr double kSecondsPerDay = 86400;
constexpr int kNewContactsFunction = 1;
constexpr double kNewContactsSeconds = 10;

// Runs the blocking lookup off the main thread and hands its answer back to it.
template <class Lookup, class Use>
void lookUpThenOnMain(Lookup lookup, Use use) {
    kit::DispatchQueue::global()->async([lookup = std::move(lookup), use = std::move(use)]() mutable {
        auto answer = lookup();
        kit::DispatchQueue::main()->async(
            [use = std::move(use), answer = std::move(answer)]() mutable { use(std::move(answer)); });
    });
}

std::string textOf(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return {};
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

void TovikAppDelegate::handleInvitationCode(const std::string& code) {
    struct Accepted {
        std::string from;
        nlohmann::json channels;
    };
    lookUpThenOnMain(
        [code]() -> std::optional<Accepted> {
            const auto& hub = Tovik::getClient();
            const auto invitation = hub->getInvitationsByCode(code);
            const std::string from = invitation ? textOf(*invitation, "from") : std::string();
            // The code is a secret: it stays out of the log.
            TLOG_INFO("[QAD] handleInvitationCode {}", from);
            if (from.empty() || !hub->addIncomingContactInvite(code)) return std::nullopt;
            return Accepted{from, invitation->value("channels", nlohmann::json::array())};
        },
        [handle = handle_](std::optional<Accepted> accepted) {
            if (!accepted) return;
            handle->startWorkTimer();
            kit::DispatchQueue::main()->after(kInvitationChannelsDelaySeconds, [handle, channels = accepted->channels] {
                handle->addChannelsFromInvitation(channels);
            });
            handle->showUser(accepted->from);
        });
}

void TovikAppDelegate::handleInvitationCode(const std::string& code, const std::vector<std::string>& channelHashes) {
    handleInvitationCode(code);
    lookUpThenOnMain([channelHashes] { return Tovik::getClient()->getChannelsFromHash(channelHashes); },
                     [handle = handle_](std::vector<std::string> names) {
                         kit::DispatchQueue::main()->after(kInvitationChannelsDelaySeconds, [handle, names] {
                             handle->addChannelsFromInvitationHash(names);
                         });
                         TLOG_INFO("[QAD] handleInvitationCode withChannels:{}", names.size());
                     });
}

void TovikAppDelegate::addChannelsFromInvitationHash(const std::vector<std::string>& names) {
    for (const auto& name : names) {
        TLOG_INFO("[QAD] addChannelsFromInvitationHash: Name {}", name);
        Tovik::getClient()->addChannel(name);
    }
}

void TovikAppDelegate::addChannelsFromInvitation(const nlohmann::json& channels) {
    if (!channels.is_array()) return;
    for (const auto& channel : channels) {
        const std::string name = textOf(channel, "name");
        if (name.empty()) continue;
        // The password hash opens the channel: it stays out of the log.
        TLOG_INFO("[QAD] addChannelsFromInvitation: Name {}", name);
        Tovik::getClient()->addChannel(name, textOf(channel, "passhash"));
    }
}

void TovikAppDelegate::addOrShowChannel(const std::string& name) {
    if (Tovik::getContactList()->getChannel(name)) {
        kit::DispatchQueue::main()->after(kShowDelaySeconds, [handle = handle_, name] { handle->showChannel(name); });
        return;
    }
    Tovik::getClient()->addChannel(name);
    showAddedChannel_ = name;
}

void TovikAppDelegate::addOrShowUser(const std::string& name) {
    if (Tovik::getContactList()->getUser(name)) {
        kit::DispatchQueue::main()->after(kShowDelaySeconds, [handle = handle_, name] { handle->showUser(name); });
        return;
    }
    Tovik::getClient()->addContact(name, false);
}

void TovikAppDelegate::showChannel(const std::string& name) { Tovik::getClient()->showChannel(name); }

void TovikAppDelegate::handleReport(const std::string& text) {
    kit::DispatchQueue::main()->after(kShowDelaySeconds, [handle = handle_, text] { handle->showReport(text); });
}

void TovikAppDelegate::showReport(const std::string& text) { Tovik::getClient()->showReport(text); }

void TovikAppDelegate::checkForInvitationsUsingEmailAndPhone(const std::string& email, const std::string& phone) {
    TLOG_INFO("[QAD] Checking for invitations for {} and {}", email, phone);
    lookUpThenOnMain([email, phone] { return Tovik::getClient()->getInvitationsByEmail(email, phone); },
                     [](std::optional<std::vector<std::shared_ptr<Contact>>> invitations) {
                         if (!invitations) return;
                         const auto& hub = Tovik::getClient();
                         for (const auto& contact : *invitations) {
                             const auto name = contact ? contact->name() : std::nullopt;
                             if (!name) continue;
                             if (const auto channel = std::dynamic_pointer_cast<Channel>(contact))
                                 hub->addChannel(*name, channel->passwordOnlyHash().value_or(""));
                             else
                                 hub->addContact(*name, false);
                         }
                     });
}

void TovikAppDelegate::workTimer() {
    const auto& hub = Tovik::getClient();
    if (const auto invites = Tovik::getContactList()->getIncomingContactInvites()) {
        for (int64_t i = 0; i < invites->size(); ++i) {
            const auto invitation = invites->get(i);
            if (invitation && invitation->username())
                hub->addContact(*invitation->username(), false, invitation->inviteCode(), true);
        }
    }
    if (!hub->signedIn()) return;
    Recents::saveRecents();
    if (hub->profileListDirty()) hub->doSaveProfileList();
    TovikConfig::get()->saveConfigIfNeeded();
}

void TovikAppDelegate::checkTovikUsers() {
    if (Version::isMesh()) return;
    kit::DispatchQueue::global(kit::DispatchQueue::Priority::Background)->async([handle = handle_] {
        if (Version::isMesh()) return;
        const double days = static_cast<double>(static_cast<int64_t>(
            (kit::Clock::nowSinceReferenceDate() - TovikConfig::get()->lastContactCheck()) / kSecondsPerDay));
        if (days < kContactCheckDays && !Tovik::getFirstRun()) return;
        handle->findingTovikUsers_ = true;
        TLOG_INFO("[QAD] checkTovikUsers: > 7 days or first time - finding");
        if (const auto helper = handle->addressBookHelper_) helper->loadAddressBook();
    });
}

void TovikAppDelegate::addressbookHelper(AddressbookHelper& helper, int32_t event, const std::string&) {
    if (event == AddressbookHelper::kEventLoaded) {
        helper.findTovikUsers();
        return;
    }
    // The helper's own matching, all of its blocks answered: a find-users answer
    // to a screen's request would compare a list not matched yet.
    if (event == AddressbookHelper::kEventSearchFinished && findingTovikUsers_.exchange(false)) processNewUsers();
}

void TovikAppDelegate::processNewUsers() {
    auto* config = TovikConfig::get();
    config->setLastContactCheck(kit::Clock::nowSinceReferenceDate());
    config->saveConfig();
    const auto entries = addressBookHelper_ ? addressBookHelper_->getFilteredList() : std::nullopt;
    const auto known = KnownAddressBookUsersFile::read();
    std::set<std::string> matched;
    bool foundNew = false;
    for (const auto& entry : entries.value_or(std::vector<AddressBookEntry>{})) {
        if (!entry.tovikUserName) continue;
        matched.insert(*entry.tovikUserName);
        if (known.count(*entry.tovikUserName) == 0) {
            TLOG_ERROR("[QAD] New User: {}", *entry.tovikUserName);
            foundNew = true;
        }
    }
    KnownAddressBookUsersFile::write(matched);
    if (!foundNew || Version::isMesh()) return;
    displayNewContacts_ = true;
    remindUpdateProfileOk_ = false;
    showStatusBarMessage(MyLanguage::get("label_new_contacts", "New contacts found"), std::nullopt, "",
                         kNewContactsFunction, kNewContactsSeconds);
    // A person looking at the contacts sees their prompt at once, the news clicked or not.
    offerNewContactsToTheContactsOnShow();
}

std::optional<std::vector<AddressBookEntry>> TovikAppDelegate::getNewContacts() {
    if (!displayNewContacts_) return std::nullopt;
    displayNewContacts_ = false;
    return addressBookHelper_ ? addressBookHelper_->getFilteredList() : std::nullopt;
}

bool TovikAppDelegate::offerNewContactsToTheContactsOnShow() {
    const auto stack = menuController_ ? menuController_->rootViewController() : nullptr;
    const auto contacts = stack ? std::dynamic_pointer_cast<ContactsViewController>(stack->topViewController()) : nullptr;
    if (!contacts || !contacts->visible()) return false;
    if (auto users = getNewContacts()) Tovik::getClient()->newAddressBookContacts(std::move(*users));
    return true;
}

void TovikAppDelegate::askUserToUpdateProfile() {
    const auto& hub = Tovik::getClient();
    if (!hub->signedIn() || Version::isMesh()) return;
    if (SystemHelper::shouldRemindToUpdateProfile() && remindUpdateProfileOk_) {
        const auto account = AccountManager::getActiveAccount();
        account->setLastProfilePrompt(kit::Clock::nowSinceReferenceDate());
        AccountManager::setActiveAccount(account);
        hub->remindToUpdateProfile();
    }
    remindUpdateProfileOk_ = true;
}

void TovikAppDelegate::checkForServiceAlerts() {
    if (startedInBackground() || Tovik::getClient()->background() || remoteNotificationReceived_ ||
        Tovik::getFirstRun()) {
        remoteNotificationReceived_ = false;
        return;
    }
    auto* config = TovikConfig::get();
    const double now = kit::Clock::nowSinceReferenceDate();
    if (now - config->getLastServiceAlertCheck() < kServiceAlertCheckSeconds) return;
    Tovik::getClient()->getServiceAlerts();
    config->setLastServiceAlertCheck(now);
}

void TovikAppDelegate::getChannelCategories() {
    if (!TovikConfig::get()->hasCategories()) Tovik::getClient()->getChannelCategories();
}

}  // namespace tovik
