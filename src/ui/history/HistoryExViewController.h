#pragma once

#include <memory>

#include "hub/PendingBadgeScreen.h"
#include "kit/ui/ViewController.h"

namespace tovik {

class Contact;

// The message history screen. Least form: its class, so that the pending-message
// badge can find its tab, and its making for a contact, so that the talk screen can
// open it.
class HistoryExViewController : public kit::ui::ViewController, public PendingBadgeScreen {
public:
    static std::shared_ptr<HistoryExViewController> initWithContact(const std::shared_ptr<Contact>& contact) {
        auto screen = std::make_shared<HistoryExViewController>();
        screen->contact_ = contact;
        return screen;
    }
    const std::shared_ptr<Contact>& contact() const { return contact_; }
    bool fromTalkScreen = false;

private:
    std::shared_ptr<Contact> contact_;
};

}  // namespace tovik
