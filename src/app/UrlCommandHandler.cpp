#include "app/UrlCommandHandler.h"

#include "app/TovikAppDelegate.h"
#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace tovik {

namespace {

using Kind = AppUrlCommands::Kind;

std::string nameOf(const std::optional<std::string>& name) { return name.value_or(""); }

// What the dialog asks before a command that changes the account.
std::string question(const AppUrlCommands& command) {
    switch (command.kind) {
        case Kind::Accept:
        case Kind::AcceptWithChannels:
            return "Accept this invitation?";
        case Kind::AddChannel:
            return "Add the channel " + nameOf(command.argument) + "?";
        case Kind::AddUser:
            return "Add " + nameOf(command.argument) + " as a contact?";
        case Kind::SignOut:
            return "Sign out?";
        default:
            return {};
    }
}

void waitOneSecond() {
    std::mutex mutex;
    std::condition_variable never;
    std::unique_lock lock(mutex);
    kit::Clock::waitFor(never, lock, 1, [] { return false; });
}

}  // namespace

// --- The hub's actions ---

void AppDelegateUrlActions::handleInvitationCode(const std::string& code, const std::vector<std::string>& channels) {
    TovikAppDelegate::sharedInstance().handleInvitationCode(code, channels);
}

void AppDelegateUrlActions::addOrShowChannel(const std::optional<std::string>& name) {
    if (name && !name->empty()) TovikAppDelegate::sharedInstance().addOrShowChannel(*name);
}

void AppDelegateUrlActions::addOrShowUser(const std::optional<std::string>& name) {
    if (name && !name->empty()) TovikAppDelegate::sharedInstance().addOrShowUser(*name);
}

void AppDelegateUrlActions::handleReport(const std::optional<std::string>& text) {
    TovikAppDelegate::sharedInstance().handleReport(text.value_or(""));
}

void AppDelegateUrlActions::signOut() { Tovik::getClient()->signOut(); }

void AppDelegateUrlActions::showUser(const std::optional<std::string>& name) {
    TovikAppDelegate::sharedInstance().showUser(name.value_or(""));
}

void AppDelegateUrlActions::showChannel(const std::optional<std::string>& name) {
    TovikAppDelegate::sharedInstance().showChannel(name.value_or(""));
}

void AppDelegateUrlActions::getUserInfo() { TovikAppDelegate::sharedInstance().getUserInfo(); }

// --- Receiving links ---

UrlCommandHandler::UrlCommandHandler(std::shared_ptr<TovikClient> hub, std::shared_ptr<AppUrlActions> actions)
    : hub_(std::move(hub)), actions_(std::move(actions)) {}

bool UrlCommandHandler::openUrl(const std::string& url) {
    kit::DispatchQueue::global(kit::DispatchQueue::Priority::Background)->async([self = shared_from_this(), url] {
        self->waitForSignIn(url);
    });
    return true;
}

void UrlCommandHandler::waitForSignIn(const std::string& url) {
    if (!hub_->signedIn()) {
        if (!hub_->signingIn()) TovikAppDelegate::sharedInstance().autoSignIn();
        for (int attempt = 0; attempt < kSignInWaitSeconds && !hub_->signedIn(); ++attempt) waitOneSecond();
    }
    if (hub_->signedIn()) {
        kit::DispatchQueue::main()->async([self = shared_from_this(), url] { self->openUrlTask(url); });
        return;
    }
    // Saved with the configuration's next save.
    TovikConfig::get()->setInvitationCodeBeforeLogin(url);
}

void UrlCommandHandler::checkForInviteFromConfig() {
    auto* config = TovikConfig::get();
    const auto kept = config->getInvitationCodeBeforeLogin();
    if (!kept) return;
    config->removeInvitationCodeBeforeLogin();
    config->saveConfig();
    openUrlTask(*kept);
}

void UrlCommandHandler::openUrlTask(const std::string& url) {
    if (Version::isMesh()) return;
    TLOG_INFO("[QAD] openUrlTask: {}", url);
    try {
        const auto command = AppUrlCommands::parse(url);
        if (command.kind == Kind::None) return;
        if (command.changesAccount()) return confirm(command);
        run(command);
    } catch (const std::exception& exception) {
        TLOG_ERROR("[QAD] Open URL task exception: {} UR:: {}", exception.what(), url);
    }
}

void UrlCommandHandler::confirm(const AppUrlCommands& command) {
    // A newer link replaces the question about an older one.
    if (confirmation_ && confirmation_->isVisible()) confirmation_->dismissWithClickedButtonIndex(kDeclineButton, false);
    pending_ = command;
    confirmation_ = kit::ui::AlertView::make("tovik", question(command), weak_from_this(), std::string("Cancel"),
                                             {std::string("OK")});
    confirmation_->show();
}

void UrlCommandHandler::clickedButtonAtIndex(kit::ui::AlertView& alert, int index) {
    if (&alert != confirmation_.get()) return;
    const auto command = std::exchange(pending_, AppUrlCommands{});
    confirmation_.reset();
    if (index == kConfirmButton) run(command);
}

void UrlCommandHandler::run(const AppUrlCommands& command) {
    switch (command.kind) {
        case Kind::Accept:
            actions_->handleInvitationCode(nameOf(command.argument), {});
            actions_->getUserInfo();
            break;
        case Kind::AcceptWithChannels:
            actions_->handleInvitationCode(nameOf(command.argument), command.channels);
            actions_->getUserInfo();
            break;
        case Kind::AddChannel:
            actions_->addOrShowChannel(command.argument);
            break;
        case Kind::AddUser:
            actions_->addOrShowUser(command.argument);
            break;
        case Kind::Report:
            actions_->handleReport(command.argument);
            break;
        case Kind::SignOut:
            actions_->signOut();
            break;
        case Kind::ShowUser:
            actions_->showUser(command.argument);
            break;
        case Kind::ShowChannel:
            actions_->showChannel(command.argument);
            break;
        case Kind::UserInfo:
            actions_->getUserInfo();
            break;
        case Kind::None:
            break;
    }
}

}  // namespace tovik
