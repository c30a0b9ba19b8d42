// The sign-in driver: the public sign-in operations, the run that takes an account
// through the login-server and supernode stages, its final part, the switch to
// offline of a cancelled run, the cached profiles and the password recovery.
#include "hub/TovikClient.h"

#include "hub/Recents.h"
#include "config/Customization.h"
#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/ProfileList.h"
#include "contacts/User.h"
#include "foundation/Constants.h"
#include "foundation/PersistentStorageImpl.h"
#include "foundation/RsaKeys.h"
#include "foundation/StringHelper.h"
#include "foundation/Text.h"
#include "foundation/Trigger.h"
#include "foundation/Version.h"
#include "hub/NotificationsManager.h"
#include "hub/PasswordRecoveryAnswer.h"
#include "hub/Tovik.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/NoticeEvents.h"
#include "hub/events/SessionEvents.h"
#include "kit/clock/Clock.h"
#include "kit/crash/CrashReporter.h"
#include "kit/http/HttpClient.h"
#include "kit/log/Log.h"
#include "requests/CachedCommandList.h"
#include "requests/NetworkContactsSubscribe.h"
#include "requests/NetworkDialogueSupernodeOverTcp.h"
#include "requests/NetworkPublicKeyGet.h"
#include "ptt/PTTController.h"
#include "signin/AccountManager.h"
#include "signin/LoginServerConnector.h"
#include "signin/SignInError.h"
#include "signin/Supernodes.h"
#include "transport/Network.h"
#include "foundation/NetworkAddress.h"
#include "transport/NetworkInfoImpl.h"
#include "transport/QualityOfService.h"
#include "transport/Server.h"
#include "voice/MessageManager.h"
#include "voice/UnFinishedMessageList.h"

#include <set>

namespace tovik {

namespace {

constexpr size_t kProfileWalkLimit = 100;
// The password recovery's command id, which has no name.
constexpr int kPasswordRecoveryCommand = 141;
constexpr const char* kLegacyProfilesSuffix = ".profiles";

std::shared_ptr<AccountEntry> activeAccount() { return AccountManager::getActiveAccount(); }

bool noNetwork() { return !NetworkInfoImpl::instance().isConnected(); }

}  // namespace

void addSignInCommandRows(CommandDispatchTable& table) {
    table.add(InternalCommandId::SIGN_IN, [](TovikClient& hub, const CommandValue& data) {
        if (const auto account = data["accountEntry"].asObject<AccountEntry>())
            hub.doSignIn(account, data["reconnecting"].asBool());
    });
    table.add(InternalCommandId::SIGN_IN_FINAL_PART, [](TovikClient& hub, const CommandValue& data) {
        hub.doSignInFinalPart(data["reconnecting"].asBool());
    });
    table.add(InternalCommandId::GET_OFFLINE_MESSAGES,
              [](TovikClient& hub, const CommandValue&) { hub.doGetOfflineMessages(); });
    table.add(kPasswordRecoveryCommand, [](TovikClient& hub, const CommandValue& data) {
        hub.doForgotPassword(data.asText().value_or(""));
    });
}

// --- Public operations (any thread) ---

void TovikClient::signIn() { signIn(activeAccount(), true, false); }

void TovikClient::softSignIn(bool reconnecting) { signIn(activeAccount(), true, reconnecting); }

void TovikClient::signIn(const std::shared_ptr<AccountEntry>& account, bool isHashedPassword) {
    signIn(account, isHashedPassword, false);
}

void TovikClient::signIn(const std::shared_ptr<AccountEntry>& account, bool isHashedPassword, bool reconnecting) {
    if (!account || account->username().empty() || account->password().empty()) {
        sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_INVALID_PASSWORD));
        return;
    }
    account->setUsername(text::trim(account->username()));
    const std::string password = text::trim(account->password());
    account->setPassword(isHashedPassword ? password : StringHelper::md5hex(password));
    account->setPasswordIsHashed(true);
    queueCommand(std::make_shared<Command>(
        InternalCommandId::SIGN_IN,
        CommandValue::Dictionary{{"accountEntry", account}, {"reconnecting", reconnecting}}));
}

void TovikClient::signInFinalPart(bool reconnecting) {
    queueCommand(std::make_shared<Command>(InternalCommandId::SIGN_IN_FINAL_PART,
                                           CommandValue::Dictionary{{"reconnecting", reconnecting}}));
}

void TovikClient::reLogin() {
    if (!signedIn_ || signingOut_ || inRelogin_) {
        TLOG_ERROR("[QC] reLogin refused: signedIn: {} signingOut: {} inRelogin: {}", signedIn_.load(),
                   signingOut_.load(), inRelogin_.load());
        return;
    }
    if (const auto qos = getQualityOfService()) qos->onReconnect();
    Recents::saveRecents(false);
    queueCommand(std::make_shared<Command>(InternalCommandId::RE_LOGIN));
}

bool TovikClient::verifyPassword(const std::string& password) const {
    return StringHelper::md5hex(password) == activeAccount()->password();
}

void TovikClient::forgotPassword(const std::string& email) {
    if (email.empty()) {
        sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_INVALID_PASSWORD));
        return;
    }
    queueCommand(std::make_shared<Command>(kPasswordRecoveryCommand, CommandValue(email)));
}

// --- The run (command thread) ---

void TovikClient::doSignIn(const std::shared_ptr<AccountEntry>& account, bool reconnecting) {
    auto active = activeAccount();
    if (account->sameAccount(active->username(), active->network())) {
        if (!getHistory()) checkHistory(true, {});
        if (signedIn_) doSignOut(true, active, reconnecting);
        // A password typed anew replaces the stored one, and the key the server holds
        // belongs to the old proof.
        if (!account->password().empty() && account->password() != active->password()) {
            resetRSAKeyPair();
            active->setPassword(account->password());
        }
    } else {
        if (signedIn_) doSignOut(false, active, reconnecting);
        resetRSAKeyPair();
        if (const auto connector = getLoginServerConnector()) connector->clearServerPublicKey();
        AccountManager::setActiveAccount(account);
        reloadCustomization();
        checkHistory(false, {});
        Recents::loadRecents();
        sendEvent(std::make_shared<Event>(EVENT_CONTACT_LIST_CHANGED));
        active = activeAccount();
    }

    // The network test changes state under the lock; the report is the failure
    // handling's alone, made after the lock, so that it goes out once and no lock is
    // held while the transport stops.
    bool offline = false;
    {
        std::lock_guard lock(networkStateSync_);
        if (noNetwork()) {
            cancelReconnect();
            forceDisconnected_ = true;
            updateLastError(CLIENT_ERROR_NO_INTERNET);
            active->setLastError(CLIENT_ERROR_NO_INTERNET);
            offline = true;
        }
    }
    if (offline) {
        handleSignInError(SignInError{"no internet", CLIENT_ERROR_NO_INTERNET});
        return;
    }

    // An account that could not be made active (it was never stored) is not signed
    // in under the name of another.
    const bool otherAccount = !account->sameAccount(active->username(), active->network());
    if (otherAccount || active->username().empty() || active->password().empty()) {
        TLOG_ERROR("[QC] Sign in: {}", otherAccount ? "the account is not stored" : "no user name or password");
        updateLastError(CLIENT_ERROR_INVALID_USERNAME);
        active->setLastError(CLIENT_ERROR_INVALID_USERNAME);
        sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_INVALID_USERNAME));
        sendEvent(Event::initWithTypeAndErrorCode(EVENT_SIGN_IN_FAILED, CLIENT_ERROR_INVALID_USERNAME));
        inRelogin_ = false;
        return;
    }

    kit::crash::CrashReporter::setUserIdentifier(active->usernameAndNetwork());
    loadCustomization(active);
    setUsername(active->username());
    setNetwork(active->network());
    if (const auto old = triggerCancelSignIn_.get()) old->reset();
    const auto cancel = std::make_shared<Trigger>();
    triggerCancelSignIn_.set(cancel);
    stopReconnect();
    updateLastError(CLIENT_ERROR_NONE);
    working_ = true;
    signingIn_ = true;
    processingKick_ = false;
    signInStartTime_ = kit::Clock::monotonic();
    sendEvent(SignInStartedEvent::initWithReconnecting(reconnecting));
    active->setLastError(CLIENT_ERROR_NONE);

    if (!Constants::getLoginServer()) {
        handleSignInError(SignInError{"loginserver", CLIENT_ERROR_NO_LOGIN_SERVER_ADDRESS});
        return;
    }

    std::vector<std::shared_ptr<NetworkAddress>> locations;
    if (const auto own = Network::getLocations()) locations = own->queue();
    setPrivateClientLocations(locations);
    setPublicLocations(std::move(locations));
    setMediaKey(nullptr);

    const bool simplified = !Version::isMesh() && isRSAKeyPairValid() && canSkipLoginServer(active);
    if (isSignInCancelled()) return switchToOffline(false);

    const auto stage = supernodes();
    const auto connector = getLoginServerConnector();
    const bool fastPath = simplified && stage->getNearestSupernodes() != nullptr;
    if (fastPath) {
        TLOG_INFO("[QC] Simplified sign-in");
        getContactList()->resetUsersStatuses();
    } else {
        resetRSAKeyPair();
        stage->reset();
        LoginServerError error;
        if (!connector->signIn(active, cancel, &error)) {
            if (isSignInCancelled()) return switchToOffline(false);
            return handleSignInError(error);
        }
    }
    if (isSignInCancelled()) return switchToOffline(false);

    unFinishedMessageList_->reset();
    getCachedAndNewProfiles();
    sendEvent(InfoEvent::initWithType(InfoEvent::INFO_STATUS, "status.joining_network"));

    onlineStatus_ = active->onlineStatus() != 0 ? active->onlineStatus() : 1;
    active->setOnlineStatus(getOnlineStatus());
    // Each account announces the custom status set on it, not the last account's.
    takeCustomStatusText(active->customStatusText());

    startTransport(weak_from_this());

    SignInError stageError;
    if (!stage->signIn(!fastPath, active->username(), connector->getUseTLS(), cancel, &stageError)) {
        stage->reset();
        // The next attempt goes through the login server.
        if (fastPath) resetRSAKeyPair();
        if (isSignInCancelled()) return switchToOffline(false);
        return handleSignInError(stageError);
    }
    if (isSignInCancelled()) return switchToOffline(false);

    Server::get()->setRlAddr(getRelayAddress());
    cancelReconnect();
    Recents::loadRecents();
    sendStatusForSignIn(cancel, reconnecting);

    if (inBackground_) {
        setBackground(false);
        onBackground();
    }
    if (isSignInCancelled()) return switchToOffline(false);
    sendEvent(TrackerEvent::initWithCategory("perf", "signin", "", kit::Clock::monotonic() - signInStartTime_, true));
}

bool TovikClient::canSkipLoginServer(const std::shared_ptr<AccountEntry>& active) {
    auto request = std::make_shared<NetworkPublicKeyGet>(shared_from_this(), active->username(), network(), true, true);
    const auto key = request->fetchKeySync();
    if (!key) return false;
    const auto own = getRSAKeyPair()->getKeyPublic();
    if (!own || key->serialize() != own->serialize()) return false;
    const auto contacts = getContactList();
    if (contacts->getContacts()->getArray().empty()) return false;
    const double timestamp = request->getContactListTimestamp();
    if (timestamp >= 0 && timestamp != contacts->getTimeStamp()) return false;
    contactsSynchronized_ = true;
    onContactListChangedNotify(true);
    return true;
}

void TovikClient::sendStatusForSignIn(const std::shared_ptr<Trigger>& cancel, bool reconnecting) {
    const std::weak_ptr<TovikClient> weak = weak_from_this();
    auto accepted = [weak, reconnecting] {
        const auto hub = weak.lock();
        if (!hub) return;
        if (Version::isMesh()) hub->getContactList()->resetIgnores();
        if (LoginServerConnector::getServerProtocolVersion() > 1) return hub->signInFinalPart(reconnecting);
        auto subscribe = std::make_shared<NetworkContactsSubscribe>(hub, true);
        subscribe->runAsync([weak, reconnecting, subscribe] {
            if (const auto hub = weak.lock()) hub->signInFinalPart(reconnecting);
        });
    };
    auto refused = [weak] {
        const auto hub = weak.lock();
        if (!hub) return;
        TLOG_ERROR("[QC] The supernode did not take the status");
        hub->resetRSAKeyPair();
        hub->handleSignInError(SignInError{"supernode", CLIENT_ERROR_NO_SUPERNODE_REACHABLE});
        if (hub->isHistoryAvailable()) hub->checkHistory(true, {});
    };
    supernodes()->updateStatus(getOnlineStatus(), getCustomStatusText(), cancel, std::move(accepted),
                               std::move(refused));
}

void TovikClient::doSignInFinalPart(bool reconnecting) {
    const auto active = activeAccount();
    if (!isSignInCancelled()) {
        const auto& server = Server::get();
        if (server->isStopping() || !server->runLoop() || !signingIn_) {
            TLOG_ERROR("[QC] Sign in final part: the session is gone (transport running: {}, signing in: {})",
                       server->isRunning(), signingIn_.load());
            signedIn_ = false;
            signingIn_ = false;
            sendEvent(std::make_shared<Event>(EVENT_KICKED));
            sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_KICKED));
        } else {
            signInTime_ = kit::Clock::nowSinceReferenceDate();
            signedIn_ = true;
            signingIn_ = false;
            if (const auto qos = getQualityOfService()) qos->onSignedIn();
            active->setEverSuccessfullyLoggedIn(true);
            if (isHistoryAvailable()) checkHistory(true, {});
            AccountManager::setOnlineStatus(active->onlineStatus() != 0 ? active->onlineStatus() : 1);
            setSolo(active->soloMode());
            if (!isSignInCancelled()) {
                sendEvent(SignInCompletedEvent::initWithReconnecting(reconnecting));
                const auto contacts = getContactList();
                std::shared_ptr<Contact> last = contacts->getUser(active->lastActiveContact());
                if (!last) last = contacts->getChannel(active->lastActiveContact());
                setActiveContact(last);
                auto* config = TovikConfig::get();
                if (config->getFirstRun()) config->setFirstRun(false);
                loadUndeliveredMessages();
                handleMessageRetry();
                doRequestRetryHistoryItem();
                resendFailedConversationCommands();
                doGetOfflineMessages();
            }
        }
    }
    if (isSignInCancelled()) {
        // Signed in first, so that the sign-out takes its full path.
        signedIn_ = true;
        if (const auto qos = getQualityOfService()) qos->onSignedIn();
        signingIn_ = false;
        doSignOut(false, active, false);
    }
    inRelogin_ = false;
}

void TovikClient::switchToOffline(bool /*flag*/) {
    const auto active = activeAccount();
    updateLastError(CLIENT_ERROR_NONE);
    active->setLastError(CLIENT_ERROR_NONE);
    PTTController::instance().pttUp("switching offline", nullptr);
    if (signedIn_) {
        signedIn_ = false;
        if (const auto qos = getQualityOfService()) qos->onSignedOut();
        signingOut_ = false;
        {
            std::lock_guard lock(*notificationsManager_);
            notificationsManager_->reset();
        }
        cachedCommandList_->clear();
        Recents::saveRecents(false);
        getContactList()->resetUsersStatuses();
        onContactListChangedNotify(true);
    }
    signingIn_ = false;
    processingKick_ = false;
    inRelogin_ = false;
    messageManager_->reset(false);
    Server::get()->stop();
    checkHistory(true, {});
    sendEvent(SignOutCompletedEvent::initWithSoft(true, false));
}

void TovikClient::doGetOfflineMessages() {
    if (!signedIn_) return;
    const std::string body = nlohmann::json{{"command", "offline_get"}, {"channel_alerts", true}}.dump();
    auto request = std::make_shared<NetworkSimple>(shared_from_this(), std::vector<uint8_t>(body.begin(), body.end()));
    request->runAsync([request] {});
}

// --- Profiles ---

void TovikClient::getCachedAndNewProfiles() {
    removeLegacyProfileList();
    const auto profiles = Tovik::getProfileList();
    profiles->loadSavedProfiles();
    auto* config = TovikConfig::get();
    const auto server = Constants::getProfileServer();
    const std::string host = server ? server->host() : std::string();
    if (host != config->getProfileServer()) {
        config->setProfileServer(host);
        profiles->resetProfileList();
        doSaveProfileList();
    }

    std::vector<std::string> users;
    std::vector<std::string> channels;
    const std::string own = activeAccount()->username();
    if (!Version::isMesh()) {
        for (const auto& contact : getContactList()->getContacts()->getArray()) {
            if (users.size() + channels.size() >= kProfileWalkLimit) break;
            if (contact->profile()) continue;
            const std::string name = contact->name().value_or("");
            if (contact->cType() == ContactTypeUser && !contact->isEcho()) users.push_back(name);
            else if (contact->cType() == ContactTypeChannel) channels.push_back(name);
        }
        users.push_back(own);
    }
    std::set<std::string> listed(users.begin(), users.end());
    for (const auto& account : AccountManager::getAccountList()) {
        const std::string name = account->username();
        if (account->network().empty() && !name.empty() && listed.insert(name).second) users.push_back(name);
    }
    if (!users.empty() || !channels.empty()) doGetProfileMetaData(users, channels);
}

void TovikClient::removeLegacyProfileList() {
    const std::string key = StringHelper::md5hex(activeAccount()->getFullName()) + kLegacyProfilesSuffix;
    auto* storage = PersistentStorageImpl::getInstance();
    if (!storage->getString(key).empty()) storage->put(key, std::string());
}

void TovikClient::getOfflineProfileList(const CommandValue& /*unused*/) { Tovik::getProfileList()->loadSavedProfiles(); }

// --- Password recovery ---

void TovikClient::doForgotPassword(const std::string& email) {
    // Form-encoded: a "+" or "&" in the address stays part of it.
    const std::string body = "email=" + text::urlEncodeUsingEncoding(email).value_or(std::string());
    kit::HttpRequest request(Constants::forgotPasswordUrl(), "POST");
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}};
    request.body.assign(body.begin(), body.end());
    request.timeoutSeconds = static_cast<double>(Constants::httpRequestTimeout());
    const auto response = kit::HttpClient::send(request);
    const auto answer = response.received() ? PasswordRecoveryAnswer::read(response.bodyText()) : PasswordRecoveryAnswer{};
    switch (answer.outcome) {
        case PasswordRecoveryAnswer::Outcome::Accepted:
            return sendEvent(std::make_shared<Event>(EVENT_PASSWORD_RECOVERY_ACCEPTED));
        case PasswordRecoveryAnswer::Outcome::NoSuchAccount:
            return sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_PASSWORD_RECOVERY_NOT_FOUND));
        case PasswordRecoveryAnswer::Outcome::Refused:
            return sendEvent(
                ErrorEvent::initWithErrorAndErrorMessage(CLIENT_ERROR_PASSWORD_RECOVERY_FAILED, answer.status));
        case PasswordRecoveryAnswer::Outcome::NoAnswer:
            TLOG_ERROR("[QC] Password recovery: no answer ({})", response.error);
            return sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_PASSWORD_RECOVERY_NO_ANSWER));
    }
}

}  // namespace tovik
