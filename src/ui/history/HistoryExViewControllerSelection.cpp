// The history screen's two selection modes (delete and share), deleting and sharing
// what is ticked, the bar buttons with the channel's power button and its password
// prompt, and the ways the screen leaves.
#include "app/TovikAppDelegate.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "history/History.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Animation.h"
#include "kit/ui/NavigationController.h"
#include "ui/common/ChannelPower.h"
#include "ui/common/InformationAlert.h"
#include "ui/common/Slydeck.h"
#include "ui/history/HistoryExViewController.h"
#include "ui/talk/TalkViewController.h"

namespace tovik {

namespace {

std::shared_ptr<Channel> asChannel(const std::shared_ptr<Contact>& contact) {
    return std::dynamic_pointer_cast<Channel>(contact);
}

std::string nameOf(const std::shared_ptr<Contact>& contact) {
    return contact ? contact->name().value_or("") : std::string();
}

}  // namespace

// ---- Entering and leaving a selection mode ------------------------------------------------------

void HistoryExViewController::deleteButtonPressed() {
    if (arrayItems_.empty()) {
        if (editMode_ && editType_ == kEditDelete) editList();
        return;
    }
    if (editMode_ && editType_ != kEditDelete) return;
    editType_ = kEditDelete;
    unSelectVote();
    editList();
}

void HistoryExViewController::shareButtonPressed() {
    if (arrayItems_.empty()) {
        if (editMode_ && editType_ == kEditShare) editList();
        return;
    }
    if (editMode_ && editType_ != kEditShare) return;
    editType_ = kEditShare;
    unSelectVote();
    editList();
}

void HistoryExViewController::editList() {
    editMode_ = !editMode_;
    setRightBarButton();
    setLeftBarButton();
    if (editMode_) {
        showPendingCount();
        autoPlay_ = false;
        stopPlayback();
        clearActiveRow();
        reloadTable();
        return;
    }
    editType_ = kEditNone;
    showPendingCount();
    clearSelected();
    if (isValidRow(activeRow_)) {
        arrayItems_[activeRow_]->playPosition = -1;
        arrayItems_[activeRow_]->playTime = -1;
    }
    stopPlayback();
    refreshHistory();
    resetPendingMessages();
}

void HistoryExViewController::onToggleSelection() {
    // No limit here: toggling all may tick more rows than single taps may.
    for (const auto& item : arrayItems_)
        if (editType_ != kEditShare || item->hi->isAudio()) item->selected = !item->selected;
    reloadTable();
}

void HistoryExViewController::onButtonDone() {
    if (editType_ == kEditDelete) {
        deleteHistoryEntries();
    } else if (editType_ == kEditShare && editMode_ && !sharingDisabled_ && !Version::isMesh()) {
        onShareItems();
    }
}

int HistoryExViewController::selectionCount() const {
    int count = 0;
    for (const auto& item : arrayItems_) count += item->selected ? 1 : 0;
    return count;
}

void HistoryExViewController::clearSelected() {
    for (const auto& item : arrayItems_) item->selected = false;
}

// ---- Deleting ----------------------------------------------------------------------------------------

void HistoryExViewController::deleteHistoryEntries() {
    if (!editMode_ || !Tovik::getClient()->getHistory()) return;
    if (selectionCount() == 0) {
        editList();
        return;
    }
    setBusy(SystemHelper::localize("label_deleting_history"));
    onMainAfter(kDeleteDelaySeconds, [](HistoryExViewController& screen) { screen.deleteSelected(); });
}

void HistoryExViewController::deleteSelected() { deleteRows(false, "[HVC] deleteSelected completed"); }

void HistoryExViewController::clearHistory() {
    activeRow_ = -1;
    if (!editMode_ || !Tovik::getClient()->getHistory()) return;
    setBusy(SystemHelper::localize("label_deleting_history"));
    onMainAfter(kDeleteDelaySeconds, [](HistoryExViewController& screen) { screen.deleteAll(); });
}

void HistoryExViewController::deleteAll() { deleteRows(true, "[HVC] deleteAll completed"); }

void HistoryExViewController::deleteRows(bool all, const char* completedLog) {
    // A copy: the list may change on the main thread meanwhile.
    const auto items = arrayItems_;
    const auto weak = std::weak_ptr<HistoryExViewController>(self());
    kit::DispatchQueue::global(kit::DispatchQueue::Priority::Background)->async([items, all, completedLog, weak] {
        if (const auto history = Tovik::getClient()->getHistory()) {
            for (const auto& item : items)
                if (all || item->selected) history->deleteMessage(item->hi);
        }
        TLOG_INFO("{}", completedLog);
        kit::DispatchQueue::main()->async([weak] {
            if (const auto screen = weak.lock(); screen && screen->editMode_) screen->editList();
        });
    });
}

void HistoryExViewController::setBusy(const std::string& text) {
    if (historyBusy_) return;
    historyBusy_ = true;
    TovikAppDelegate::sharedInstance().showBusyHud(true, text);
}

void HistoryExViewController::setIdle() {
    if (!historyBusy_) return;
    TovikAppDelegate::sharedInstance().showBusyHud(false, "");
    historyBusy_ = false;
}

// ---- Sharing -------------------------------------------------------------------------------------------

void HistoryExViewController::onShareItems() {
    std::vector<std::shared_ptr<HistoryItem>> items;
    for (const auto& item : arrayItems_)
        if (item->selected) items.push_back(item->hi);
    if (items.empty()) {
        editList();
        return;
    }
    const auto sharing = ShareMessagesViewController::initWithSharedItems(std::move(items));
    sharing->delegate = std::static_pointer_cast<ShareMessagesViewDelegate>(self());
    if (const auto& menu = TovikAppDelegate::sharedInstance().menuController(); menu && menu->view()->window()) {
        menu->presentViewController(sharing, true);
    } else {
        presentViewController(sharing, true);
    }
}

void HistoryExViewController::shareMessagesViewController(ShareMessagesViewController& screen, bool wasCanceled) {
    if (const auto presenter = screen.presentingViewController()) presenter->dismissViewControllerAnimated(true);
    // A cancelled form keeps the mode and its ticks for another try.
    if (!wasCanceled) editList();
}

// ---- Bars ------------------------------------------------------------------------------------------------

void HistoryExViewController::setDeleteHistoryButton() { buttonDelete->hidden = TovikConfig::get()->isMeshHistoryProtected(); }

void HistoryExViewController::setLeftBarButton() {
    const auto weak = std::weak_ptr<HistoryExViewController>(self());
    if (editMode_) {
        const std::string toggle = "advanced_key_action_type_toggle";
        auto button = UINavigationBarTovik::createNavButton(SystemHelper::localize(toggle),
                                                            kit::ui::BarButtonItem::Style::Plain, [weak] {
                                                                if (const auto screen = weak.lock())
                                                                    screen->onToggleSelection();
                                                            });
        button->accessibilityIdentifier = toggle;
        navigationItem()->setLeftBarButtonItems({button});
        return;
    }
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (const auto screen = weak.lock()) screen->onBack();
    })});
}

void HistoryExViewController::setRightBarButton() {
    if (!contact_) return;
    const auto weak = std::weak_ptr<HistoryExViewController>(self());
    const auto run = [weak](void (HistoryExViewController::*action)()) {
        return [weak, action] {
            if (const auto screen = weak.lock()) ((*screen).*action)();
        };
    };
    const auto list = Tovik::getContactList();
    const bool listed = list && list->getContact(nameOf(contact_), contact_->cType()) != nullptr;
    if (!listed && !trendingChannel_) {
        navigationItem()->setRightBarButtonItems({});
        return;
    }
    if (editMode_) {
        auto done = UINavigationBarTovik::createNavButton(
            SystemHelper::localize(editType_ == kEditShare ? "button_share" : "button_delete"),
            kit::ui::BarButtonItem::Style::Done, run(&HistoryExViewController::onButtonDone));
        done->accessibilityIdentifier = "right_button";
        navigationItem()->setRightBarButtonItems({done});
        return;
    }
    const auto first =
        trendingChannel_
            ? UINavigationBarTovik::createNavButton(SystemHelper::localize("button_add"),
                                                    kit::ui::BarButtonItem::Style::Done,
                                                    run(&HistoryExViewController::addTrendingChannel))
            : UINavigationBarTovik::createButtonItem("microphone_white.png", run(&HistoryExViewController::talkToChannel));
    const auto channel = asChannel(contact_);
    if (!channel || (Version::isMesh() && channel->getOptionNoDisconnect())) {
        navigationItem()->setRightBarButtonItems({first});
        return;
    }
    const bool online = channel->isOnline();
    std::shared_ptr<kit::ui::BarButtonItem> power;
    if ((powerButtonPressed_ && channelConnected_ != online) || channel->status() == kChannelStatusConnecting) {
        auto spinner = std::make_shared<kit::ui::ActivityIndicatorView>();
        spinner->setFrame({0, 0, 40, 40});
        spinner->accessibilityIdentifier = "history_power_spinner";
        spinner->startAnimating();
        power = kit::ui::BarButtonItem::withCustomView(spinner);
    } else {
        power = UINavigationBarTovik::createButtonItem(online ? "power_button_on.png" : "power_button.png",
                                                       run(&HistoryExViewController::onPowerButton));
        if (channelConnected_ == online) powerButtonPressed_ = false;
    }
    navigationItem()->setRightBarButtonItems({first, power});
}

void HistoryExViewController::getChannelUsers() {
    const auto channel = asChannel(contact_);
    if (channel && channel->isOnline() && !channel->connectedListValid())
        Tovik::getClient()->getChannelConnectedUsersEx(nameOf(channel));
}

// ---- The channel's connection ------------------------------------------------------------------------

void HistoryExViewController::onPowerButton() {
    if (!Tovik::getClient()->signedIn() || !contact_) return;
    const bool online = contact_->isOnline();
    powerButtonPressed_ = true;
    channelConnected_ = !online;
    connectDisconnectChannel(!online);
}

void HistoryExViewController::connectDisconnectChannel(bool connect) {
    const auto channel = asChannel(contact_);
    if (!channel) return;
    channelConnected_ = !channel->isOnline();
    setRightBarButton();
    if (!switchChannelPower(*channel, connect, trendingChannel_)) getPasswordForChannel();
}

void HistoryExViewController::getPasswordForChannel() {
    if (alertPrompt_) return;
    alertPrompt_ = AlertPromptView::showChannelPassword(std::static_pointer_cast<kit::ui::AlertViewDelegate>(self()));
}

void HistoryExViewController::clickedButtonAtIndex(kit::ui::AlertView& alert, int buttonIndex) {
    if (auto* prompt = dynamic_cast<AlertPromptView*>(&alert); prompt && prompt == alertPrompt_.get())
        alertFinished(buttonIndex, *prompt);
}

void HistoryExViewController::didDismissWithButtonIndex(kit::ui::AlertView& alert, int buttonIndex) {
    auto* prompt = dynamic_cast<AlertPromptView*>(&alert);
    if (prompt && prompt->dismissed && prompt == alertPrompt_.get()) alertFinished(buttonIndex, *prompt);
}

void HistoryExViewController::alertFinished(int buttonIndex, AlertPromptView& prompt) {
    const auto keep = alertPrompt_;  // the prompt lives until this answer is done
    prompt.delegate.reset();
    alertPrompt_.reset();
    if (buttonIndex == prompt.cancelButtonIndex) {
        if (contact_) channelConnected_ = contact_->isOnline();
        setRightBarButton();
        return;
    }
    Tovik::getClient()->connectChannel(nameOf(contact_), prompt.enteredText(), false);
    onMainAfter(kPasswordRetrySeconds, [](HistoryExViewController& screen) { screen.connectDisconnectChannel(true); });
}

// ---- Talking and leaving --------------------------------------------------------------------------------

void HistoryExViewController::leave(const std::shared_ptr<Contact>& user, int result, bool backPressed) {
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
    if (const auto opener = delegate_.lock()) opener->historyViewDelegate(*this, user, result, backPressed);
}

void HistoryExViewController::flipToTalkScreen(const std::shared_ptr<Contact>& contact) {
    const auto stack = navigationController();
    if (!stack || !contact) return;
    const auto talk = TalkViewController::initWithContact(contact);
    talk->setDelegate(std::static_pointer_cast<TalkViewDelegate>(self()));
    kit::ui::Animation::transitionWithView(
        stack->view(), 0.5,
        kit::ui::Animation::TransitionFlipFromRight | kit::ui::Animation::AllowAnimatedContent, [stack, talk] {
            const bool enabled = kit::ui::Animation::areAnimationsEnabled();
            kit::ui::Animation::setAnimationsEnabled(false);
            stack->pushViewController(talk, false);
            kit::ui::Animation::setAnimationsEnabled(enabled);
        });
}

void HistoryExViewController::talkToChannel() {
    if (fromTalkScreen) {
        leave(contact_, 0, false);
        return;
    }
    flipToTalkScreen(contact_);
}

void HistoryExViewController::talkToUser(const std::shared_ptr<Contact>& user) {
    if (fromTalkScreen && user && user->isSame(contact_)) {
        leave(user, 0, false);
        return;
    }
    flipToTalkScreen(user);
}

void HistoryExViewController::talkViewController(TalkViewController&) {
    if (const auto stack = navigationController()) stack->popViewControllerAnimated(false);
    if (delegate_.lock()) leave(nullptr, 0, false);
}

void HistoryExViewController::mediaViewController(MediaViewController&, const std::shared_ptr<Contact>& contact,
                                                  int result, bool) {
    const auto stack = navigationController();
    if (result != 1) {
        if (stack) stack->popViewControllerAnimated(true);
        return;
    }
    if (stack) stack->popViewControllerAnimated(false);
    if (asChannel(contact)) {
        talkToChannel();
    } else {
        talkToUser(contact);
    }
}

void HistoryExViewController::onBack() {
    // Without an opener to take it away, the back arrow still goes back.
    if (!delegate_.lock()) {
        if (const auto stack = navigationController()) stack->popViewControllerAnimated(true);
        return;
    }
    leave(contact_, 0, true);
}

void HistoryExViewController::addTrendingChannel() {
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
    Tovik::getClient()->addChannel(nameOf(contact_));
    if (const auto opener = delegate_.lock()) opener->historyViewDelegate(*this, contact_, 1, false);
}

void HistoryExViewController::slideNav() {
    if (const auto& menu = TovikAppDelegate::sharedInstance().menuController()) menu->showLeftController(true);
}

void HistoryExViewController::alertMessage(const std::string& text) {
    currentAlertView_ = makeInformationAlert(text, {}, false);
    currentAlertView_->show();
}

}  // namespace tovik
