#pragma once

#include <memory>

#include "kit/ui/ViewController.h"

namespace tovik {

class Contact;
class TalkViewController;

// Told when the talk screen is done; the opener closes it.
class TalkViewDelegate {
public:
    virtual ~TalkViewDelegate() = default;
    virtual void talkViewController(TalkViewController& screen) = 0;
};

// The talk screen. Least form: the contact it was made for, its opener and whether
// it shows the side menu's button, so that other screens can open it and tell
// whether it shows.
class TalkViewController : public kit::ui::ViewController {
public:
    static std::shared_ptr<TalkViewController> initWithContact(std::shared_ptr<Contact> contact) {
        auto screen = std::make_shared<TalkViewController>();
        screen->contact_ = std::move(contact);
        return screen;
    }
    const std::shared_ptr<Contact>& contact() const { return contact_; }
    void setShowSlideMenuButton(bool show) { showSlideMenuButton_ = show; }
    bool showSlideMenuButton() const { return showSlideMenuButton_; }

    std::weak_ptr<TalkViewDelegate> delegate;

private:
    std::shared_ptr<Contact> contact_;
    bool showSlideMenuButton_ = false;
};

}  // namespace tovik
