#include "ptt/PTTController.h"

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

}  // namespace tovik
