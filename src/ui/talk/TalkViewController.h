#pragma once

#include <memory>

#include "kit/ui/ViewController.h"
#include "ui/talk/TalkViewDelegate.h"

namespace tovik {

class Contact;

// The talk screen for one contact. Stands in for the full screen: it shows the
// contact's name, registers itself as the visible talk screen when it appears and
// asks its opener to close it on its back button. Main thread only.
class TalkViewController : public kit::ui::ViewController {
public:
    TalkViewController() = default;
    static std::shared_ptr<TalkViewController> initWithContact(const std::shared_ptr<Contact>& contact);

    const std::shared_ptr<Contact>& contact() const { return contact_; }
    std::shared_ptr<TalkViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<TalkViewDelegate>& delegate) { delegate_ = delegate; }
    // The back button: the delegate closes the screen.
    void backPressed();
    // Whether its bar shows the side menu's button (opened from the menu).
    void setShowSlideMenuButton(bool show) { showSlideMenuButton_ = show; }
    bool showSlideMenuButton() const { return showSlideMenuButton_; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    std::shared_ptr<Contact> contact_;
    std::weak_ptr<TalkViewDelegate> delegate_;
    bool showSlideMenuButton_ = false;
};

}  // namespace tovik
