#pragma once

#include <memory>

#include "hub/PendingBadgeScreen.h"
#include "kit/ui/ViewController.h"

namespace tovik {

class Contact;
class HistoryExViewController;

// Told when the history screen is left: the contact to talk to (or nothing), the
// result, and whether the back button left it. The receiver removes the screen.
class HistoryViewExDelegate {
public:
    virtual ~HistoryViewExDelegate() = default;
    virtual void historyViewDelegate(HistoryExViewController& screen, const std::shared_ptr<Contact>& user, int result,
                                     bool backPressed) = 0;
};

// The message history screen. Least form: its class, so that the pending-message
// badge can find its tab, and its making for a contact with the one it answers, so
// that the talk screen can open it.
class HistoryExViewController : public kit::ui::ViewController, public PendingBadgeScreen {
public:
    static std::shared_ptr<HistoryExViewController> initWithContact(const std::shared_ptr<Contact>& contact) {
        auto screen = std::make_shared<HistoryExViewController>();
        screen->contact_ = contact;
        return screen;
    }
    const std::shared_ptr<Contact>& contact() const { return contact_; }
    std::shared_ptr<HistoryViewExDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<HistoryViewExDelegate>& delegate) { delegate_ = delegate; }
    bool fromTalkScreen = false;

private:
    std::shared_ptr<Contact> contact_;
    std::weak_ptr<HistoryViewExDelegate> delegate_;
};

}  // namespace tovik
