// The hub's history store following the active account. Least form: opened,
// reopened for another account and closed; the store's callbacks come with the
// hub's history integration.
#include "hub/TovikClient.h"

#include "contacts/ContactList.h"
#include "foundation/SystemHelper.h"
#include "history/History.h"
#include "kit/log/Log.h"
#include "signin/AccountManager.h"
#include "voice/MessageManager.h"

#include <chrono>
#include <thread>

namespace tovik {

namespace {
constexpr auto kLoadPoll = std::chrono::milliseconds(1);
}  // namespace

void TovikClient::checkHistory(bool wait, std::function<void()> onComplete) {
    const auto account = AccountManager::getActiveAccount();
    TLOG_INFO("[QC]->checkHistory {} {} signedIn: {}", account->username(), account->network(),
              signedIn() ? "Yes" : "No");
    if (!isHistoryAvailable() || account->username().empty()) {
        closeHistory();
        if (onComplete) runOnClientQueue(std::move(onComplete));
        return;
    }
    std::shared_ptr<History> store;
    bool made = false;
    {
        std::lock_guard lock(historyMutex_);
        store = getHistory();
        if (store && !store->isSameUser(account->username(), account->network(), false)) {
            closeHistory();
            store = nullptr;
        }
        if (!store) {
            store = std::make_shared<History>(SystemHelper::getHistoryPath(), account->username(),
                                              account->network(), false, false);
            setHistory(store);
            made = true;
            std::function<void()> complete;
            if (onComplete)
                complete = [weak = weak_from_this(), block = onComplete] {
                    if (const auto hub = weak.lock()) hub->runOnClientQueue(block);
                };
            store->load(std::move(complete));
        }
    }
    // The store loads on its own pump thread.
    while (wait && store->isLoading()) std::this_thread::sleep_for(kLoadPoll);
    if (!made && onComplete) runOnClientQueue(std::move(onComplete));
}

void TovikClient::closeHistory() {
    std::shared_ptr<History> store;
    {
        std::lock_guard lock(historyMutex_);
        store = getHistory();
        setHistory(nullptr);
    }
    if (!store) return;
    store->stop(true);
    const auto contacts = getContactList();
    contacts->resetRetryHistoryItems();
    contacts->resetPendingHistoryItems();
    messageManager_->cancelTunnel(nullptr);
}

}  // namespace tovik
