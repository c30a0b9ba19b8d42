/*
 * Tracks the wanted state (inputPttDown_) apart from the sending state (actualPttDown_) and brings
 * the second into line with the first. Presses, releases and toggles are queued on the runner, set
 * the wanted state and call startOrStop, which starts a message at once but ends it only after a
 * release delay. Contact selection uses the same queue, and a real change of selection also
 * releases the input. The hub carries out the messages, toasts and error signals.
 */
#include "ptt/PTTController.h"

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/Contact.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "kit/log/Log.h"
#include "ptt/PTTControllerHub.h"
#include "ptt/PttInputSource.h"

namespace tovik {
namespace {

const char* yesNo(bool value) { return value ? "YES" : "NO"; }

}  // namespace

PTTController& PTTController::instance() {
    // Held by a shared_ptr so that the release timer can hold it weakly.
    static auto* controller = new std::shared_ptr<PTTController>(new PTTController());
    return **controller;
}

PTTController::PTTController() : QueueRunner(std::nullopt, "PTTController") {}

void PTTController::setHub(std::shared_ptr<PTTControllerHub> hub) {
    // Capturing the parameter by reference works because runSync returns only after the work has
    // run.
    runSync([this, &hub] { hub_ = std::move(hub); });
}

std::shared_ptr<PTTControllerHub> PTTController::hub() {
    // Created on first use, and again after setHub(nullptr). The member has no lock here, so call
    // this on the queue.
    if (!hub_) hub_ = PTTControllerHub::makeDefault();
    return hub_;
}

void PTTController::pttDown(const std::string& source, Callback callback) {
    TLOG_INFO("[PTTController] pttDown [{}]", source);
    runAsync([this, callback = std::move(callback)] {
        // exchange gives the previous state, so a repeated press runs no callback. If the start is
        // refused, onError has already cleared the flag when the callback runs, and the next press
        // counts as new.
        const bool wasDown = inputPttDown_.exchange(true);
        startOrStop();
        if (!wasDown && callback) callback();
    });
}

void PTTController::pttUp(const std::string& source, Callback callback, bool synchronous) {
    TLOG_INFO("[PTTController] pttUp [{}]", source);
    auto work = [this, callback = std::move(callback)] {
        const bool wasDown = inputPttDown_.exchange(false);
        startOrStop();
        if (wasDown && callback) callback();
    };
    // Waiting covers the state change and the callback, not the end of the message, which still
    // waits for the release timer.
    if (synchronous) {
        runSync(work);
    } else {
        runAsync(std::move(work));
    }
}

void PTTController::pttToggle(const std::string& source, Callback callback) {
    TLOG_INFO("[PTTController] pttToggle [{}]", source);
    runAsync([this, callback = std::move(callback)] {
        // Reading and writing are two separate steps; they act as one because the changes to this
        // flag are made on the queue.
        inputPttDown_ = !inputPttDown_;
        startOrStop();
        if (callback) callback();
    });
}

void PTTController::activateContact(const std::shared_ptr<Contact>& contact) {
    activateContact(contact, nullptr, std::nullopt, 0);
}

void PTTController::activateContact(const std::shared_ptr<Contact>& contact,
                                    const std::shared_ptr<ChannelUser>& channelUser,
                                    const std::optional<std::string>& subchannel, int32_t roles) {
    runAsync([this, contact, channelUser, subchannel, roles] {
        doActivateContact(contact, channelUser, subchannel, roles);
    });
}

void PTTController::exitSubchannel() {
    TLOG_DEBUG("[PTTController] exitSubchannel");
    // The contact is read inside the queued work, so an activation queued earlier is taken into
    // account.
    runAsync([this] { doActivateContact(activeContact_->contact(), nullptr, std::nullopt, 0); });
}

void PTTController::startOrStop() {
    if (inputPttDown_ && !actualPttDown_) {
        startMessage();
    } else if (!inputPttDown_ && actualPttDown_) {
        startUpTimer();
    }
    // Down and sending, or up and idle: nothing; a press leaves a pending timer be.
}

void PTTController::startUpTimer() {
    if (timer_) {
        kit::Clock::cancel(*timer_);
        timer_.reset();
    }
    // Cancelling may come too late for a firing already queued, so each start gets a number. After
    // release, press, release the pending timer is 2, and a late firing carrying 1 is dropped.
    const uint64_t serial = ++timerSerial_;
    std::weak_ptr<PTTController> weak = weak_from_this();
    timer_ = queue()->after(kReleaseDelaySeconds, [weak, serial] {
        if (const auto self = weak.lock()) self->onPttUpTimer(serial);
    });
}

void PTTController::onPttUpTimer(uint64_t serial) {
    // A firing queued before a restart is no longer the pending timer.
    if (!timer_ || serial != timerSerial_) return;
    TLOG_VERBOSE("[PTTController] onPttUpTimer inputPttDown:{} actualPttDown:{}",
                 yesNo(inputPttDown_), yesNo(actualPttDown_));
    timer_.reset();
    // A press during the delay leaves both flags true, so the same message continues without a
    // break.
    if (!inputPttDown_ && actualPttDown_) stopMessage();
}

// Runs the checks in order and hands the message to the hub only if all pass. Each refusal ends in
// onError, so a button that stays held does not retry. Old busy and toast states are cleared
// first, so a toast shown by this attempt remains.
void PTTController::startMessage() {
    TLOG_INFO("[PTTController] startMessage");
    const auto target = hub();
    target->clearBusyState();
    target->clearToastMessage();
    const auto selected = activeContact_->contact();
    if (!selected) {
        TLOG_ERROR("[PTTController] activeContact is not valid");
        onError();
        return;
    }
    const auto config = TovikConfig::get();
    if (config->speakerModeEnabled() && config->speakerMode()) {
        target->showToastMessage(SystemHelper::localize("microphone_airlplay_mode"));
        onError();
        return;
    }
    // From here on the checks use the listed object, not the selected one, so online state and
    // authorization come from the contact list.
    const auto contact = target->findListedContact(selected);
    if (!contact) {
        TLOG_ERROR("[PTTController] contact {} not found in the contact list", selected->toString());
        onError();
        return;
    }
    const auto user = std::dynamic_pointer_cast<User>(contact);
    // Offline is accepted only for a User in asynchronous mode; an offline channel is refused,
    // because the cast leaves user null.
    if (!contact->isOnline() && !(user && config->asynchronousMode())) {
        TLOG_ERROR("[PTTController] activeContact is not online: {} [{}]", contact->toString(),
                   yesNo(contact->isOnline()));
        onError();
        return;
    }
    if (user && !user->authorized()) {
        TLOG_ERROR("[PTTController] activeContact is not authorized");
        onError();
        return;
    }
    // Set before the hub call, so a startOrStop reached from within it would not start a second
    // message.
    actualPttDown_ = true;
    target->messageStart(contact, activeContact_->channelUser(), activeContact_->subchannel(), activeContact_->roles());
}

void PTTController::onError() {
    hub()->onError();
    // actualPttDown_ is still false on these paths, so both flags are now idle. The physical
    // release that follows finds the input already up and runs no callback.
    inputPttDown_ = false;
}

void PTTController::stopMessage() {
    actualPttDown_ = false;
    TLOG_INFO("[PTTController] stopMessage");
    hub()->messageEnd();
}

void PTTController::doActivateContact(const std::shared_ptr<Contact>& contact,
                                      const std::shared_ptr<ChannelUser>& channelUser,
                                      const std::optional<std::string>& subchannel, int32_t roles) {
    // Must be compared before the setters below overwrite the old selection. They run even when it
    // is the same, so a newer object for the same contact replaces the old one.
    const bool same = activeContact_->isSame(
        contact, subchannel, channelUser ? std::optional<std::string>(channelUser->name()) : std::nullopt, roles);
    activeContact_->setContact(contact);
    activeContact_->setChannelUser(channelUser);
    activeContact_->setSubchannel(subchannel);
    activeContact_->setRoles(roles);
    if (same) return;
    TLOG_INFO("[PTTController] activateContact: [{}]", activeContact_->description());
    // This code is already on the queue, so the synchronous release relies on runSync executing in
    // place. A message in progress still ends through the release timer.
    pttUp(PttInputSource::contactChanged(), nullptr, true);
    if (const auto channel = std::dynamic_pointer_cast<Channel>(contact); channel && channel->isOnline())
        hub()->recheckWaitingMessages(channel, activeContact_);
}

}  // namespace tovik
