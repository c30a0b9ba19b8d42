#include "ptt/PTTController.h"

#include "kit/log/Log.h"

namespace tovik {

PTTController& PTTController::instance() {
    static auto* controller = new PTTController();  // lives for the process
    return *controller;
}

void PTTController::activateContact(std::shared_ptr<Contact> contact) {
    std::lock_guard lock(mutex_);
    activeContact_ = std::move(contact);
}

std::shared_ptr<Contact> PTTController::activeContact() const {
    std::lock_guard lock(mutex_);
    return activeContact_;
}

void PTTController::pttDown(const std::string& source, const std::function<void()>& callback) {
    TLOG_DEBUG("[PTTController] pttDown from {}", source);
    inputPttDown_ = true;
    if (callback) callback();
}

void PTTController::pttUp(const std::string& source, const std::function<void()>& callback) {
    TLOG_DEBUG("[PTTController] pttUp from {}", source);
    inputPttDown_ = false;
    if (callback) callback();
}

}  // namespace tovik
