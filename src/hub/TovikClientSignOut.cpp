// How a session ends: the soft and hard sign-out, the kick, the relogin and the
// shut-down.
#include "hub/TovikClient.h"

#include "hub/Recents.h"
#include "contacts/ContactList.h"
#include "hub/Alerter.h"
#include "hub/HubContactList.h"
#include "hub/NotificationsManager.h"
#include "hub/events/ErrorEvent.h"
#include "history/History.h"
#include "hub/events/SessionEvents.h"
#include "kit/app/ProcessEnd.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"
#include "kit/runloop/Thread.h"
#include "requests/CachedCommandList.h"
#include "requests/RequestThreads.h"
#include "ptt/PTTController.h"
#include "signin/AccountManager.h"
#include "signin/Supernodes.h"
#include "transport/NetworkInfoImpl.h"
#include "transport/QualityOfService.h"
#include "transport/Server.h"
#include "voice/MessageManager.h"
#include "voice/UnFinishedMessageList.h"

namespace tovik {

void addSignOutCommandRows(CommandDispatchTable& table) {
    table.add(InternalCommandId::SIGN_OUT, [](TovikClient& hub, const CommandValue& data) {
        auto account = data["accountEntry"].asObject<AccountEntry>();
        if (!account) account = AccountManager::getActiveAccount();
        hub.doSignOut(data["soft"].asBool(), account, data["reconnecting"].asBool());
    });
    table.add(InternalCommandId::KICK, [](TovikClient& hub, const CommandValue&) { hub.doKick(); });
    table.add(InternalCommandId::RE_LOGIN, [](TovikClient& hub, const CommandValue&) { hub.doRelogin(); });
}

namespace {

CommandValue::Dictionary signOutData(bool soft, bool reconnecting) {
    const auto active = AccountManager::getActiveAccount();
    CommandValue::Dictionary data{{"soft", soft}, {"reconnecting", reconnecting}, {"accountEntry", active}};
    if (!active->username().empty()) data["username"] = active->username();
    return data;
}

}  // namespace

void TovikClient::signOut() {
    queueCommand(std::make_shared<Command>(InternalCommandId::SIGN_OUT, signOutData(false, false)));
}

void TovikClient::softSignOut(bool reconnecting) {
    queueCommand(std::make_shared<Command>(InternalCommandId::SIGN_OUT, signOutData(true, reconnecting)));
}

void TovikClient::doSignOut(bool soft, const std::shared_ptr<AccountEntry>& /*account*/, bool reconnecting) {
    // The account passed is always the active one.
    const auto active = AccountManager::getActiveAccount();
    if (!signedIn_) {
        TLOG_INFO("[QC] Already signed out");
        localAlertsSubscribed_ = false;
        contactList_->drop();
        sendEvent(SignOutCompletedEvent::initWithSoft(soft, false));
        signInTime_ = 0;
        fastReconnectStartTime_ = 0;
        stopUnFinishedMessageRetryTimer();
        cachedCommandList_->clear();
        return;
    }
    if (signingOut_) return;

    signingOut_ = true;
    TLOG_INFO("[QC] Sign out started ({})", soft ? "soft" : "hard");
    stopUnFinishedMessageRetryTimer();
    sendEvent(SignOutStartedEvent::initWithReconnecting(reconnecting));
    messageManager_->cancelTunnel(nullptr);
    if (!soft && networkConnectionPresent_) {
        if (const auto stage = supernodes()) stage->signOut();
    }
    Recents::saveRecents(true);
    doSaveContactData();
    signedIn_ = false;
    working_ = false;
    fastReconnectStartTime_ = 0;
    if (const auto qos = getQualityOfService()) qos->onSignedOut();
    {
        std::lock_guard lock(*notificationsManager_);
        notificationsManager_->reset();
    }
    {
        const auto contacts = getContactList();
        contacts->removeAllTrendingChannels();
        contacts->resetUsersStatuses();
        contacts->rollBackPendingChanges();
    }
    onContactListChangedNotify(true);
    cachedCommandList_->clear();
    // Built again from its stored form at the next use, which the save below sends.
    contactList_->drop();
    if (!contactsSynchronized_ && networkConnectionPresent_) {
        if (ssApiSupported()) doSaveContactListSSA();
        else doSaveContactList();
        if (contactsSynchronized_) TLOG_INFO("[QC] Contact list saved at sign-out");
        else TLOG_ERROR("[QC] Contact list not saved at sign-out");
    }
    doSaveProfileList();
    localAlertsSubscribed_ = false;
    messageManager_->reset(soft);
    Server::get()->stop();
    signingOut_ = false;
    if (!soft && !reconnecting) resetRSAKeyPair();
    {
        std::lock_guard lock(networkStateSync_);
        updateLastError(NetworkInfoImpl::instance().isConnected() ? CLIENT_ERROR_NONE : CLIENT_ERROR_NO_INTERNET);
        active->setLastError(lastErrorCode());
        sendEvent(SignOutCompletedEvent::initWithSoft(soft, reconnecting));
        signInTime_ = 0;
        if (!networkConnectionPresent_) sendEvent(lastErrorEvent());
    }
    onPendingMessagesCountChanged();
    getContactList()->reset();
    unFinishedMessageList_->reset();
    TLOG_INFO("[QC] Sign out completed");
}

void TovikClient::doKick() {
    const auto active = AccountManager::getActiveAccount();
    updateLastError(CLIENT_ERROR_KICKED);
    active->setLastError(CLIENT_ERROR_KICKED);
    PTTController::instance().pttUp("signed in elsewhere", nullptr);
    const bool wasSignedIn = signedIn_.exchange(false);
    if (wasSignedIn) {
        working_ = false;
        signingOut_ = false;
    }
    AccountManager::setOnlineStatus(0);
    {
        const auto contacts = getContactList();
        contacts->removeAllTrendingChannels();
        contacts->resetUsersStatuses();
        contacts->rollBackPendingChanges();
    }
    onContactListChangedNotify(true);
    cachedCommandList_->clear();
    messageManager_->reset(false);
    {
        std::lock_guard lock(*notificationsManager_);
        notificationsManager_->reset();
    }
    Server::get()->stop();
    if (wasSignedIn) {
        sendEvent(std::make_shared<Event>(EVENT_KICKED));
        sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_KICKED));
        onPendingMessagesCountChanged();
    }
    if (const auto sink = alerter()) sink->onKicked();
}

void TovikClient::doRelogin() {
    if (inRelogin_.exchange(true)) return;
    const auto active = AccountManager::getActiveAccount();
    doSignOut(true, active, true);
    doSignIn(active, true);
}

void TovikClient::shutDown() {
    cancelReconnect();
    running_ = false;
    *ended_ = true;
    // From another thread this waits for the command running now, so nothing the
    // process tears down at exit is still in use there.
    if (const auto thread = getClientThread()) thread->stop();
    // No command opens a store from here on. The closed store may outlive the
    // process (the engine keeps the last incoming message, whose context holds the
    // store it filed into, and the hub is never destroyed), so its pump is waited
    // for here rather than in its destructor: it stores its last cycle and closes
    // the files before the process ends.
    const auto store = getHistory();
    closeHistory();
    if (store) store->waitUntilStopped();
    // The engine's and the client queue's blocks read the hub and the process's
    // values; the player/recorder thread runs the audio callbacks. Each may still
    // hand work to those after it, whose closed queues drop it.
    messageManager_->close();
    closeClientQueue();
    recorderThread_->stop();
    // The requests those started run on threads of their own: canceled and waited for.
    RequestThreads::shared().end();
    // Then the threads that hand work to the queues, each before the ones it feeds:
    // the server's loop, then the kit's timer thread, the audio queues' callback
    // thread and last the workers, once their jobs (players' fills, completions)
    // have run out. None of them runs on into the exit, where static objects go.
    Server::get()->stop();
    if (!kit::ProcessEnd::endKitThreads(kit::ProcessEnd::kWorkBound))
        TLOG_ERROR("[QC] shutDown: worker threads still busy after {} s, left running",
                   kit::ProcessEnd::kWorkBound.count());
}

}  // namespace tovik
