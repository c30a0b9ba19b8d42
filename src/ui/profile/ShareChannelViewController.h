#pragma once

#include <memory>
#include <string>

#include "hub/events/Event.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/MailComposeViewController.h"
#include "kit/ui/MessageComposeViewController.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"

namespace tovik {

class ShareChannelViewController;

// Told once, half a second after the share screen closes; the opener dismisses it.
class ShareChannelViewDelegate {
public:
    virtual ~ShareChannelViewDelegate() = default;
    virtual void shareChannelViewController(ShareChannelViewController& screen, bool wasCanceled) = 0;
};

// Shows a channel's web link and passes it on: a microblog post, a social network
// post (whose end the hub reports as a shared-messages event), an e-mail, a text
// message, or a copy from the link's edit menu. A completed share is tracked and
// closes the screen; a cancelled or failed composer keeps it. Presented modally.
// Main thread only.
class ShareChannelViewController : public kit::ui::ViewController,
                                   public EventListener,
                                   public kit::ui::MailComposeViewControllerDelegate,
                                   public kit::ui::MessageComposeViewControllerDelegate,
                                   public kit::ui::TextFieldDelegate {
public:
    static constexpr int kVisibleScreenCode = 42;
    static constexpr double kStatusBarHeight = 20;
    static constexpr double kCopyMenuDelay = 0.3;
    static constexpr double kCloseDelay = 0.5;
    static constexpr const char* kFacebookWidgetFlag = "?fb_widget=1";
    static constexpr const char* kTwitterWidgetFlag = "?widget=1";

    static std::shared_ptr<ShareChannelViewController> initWithChannelName(const std::string& name,
                                                                           const std::string& path, bool isWidget);
    ~ShareChannelViewController() override;

    void setDelegate(const std::weak_ptr<ShareChannelViewDelegate>& delegate) { delegate_ = delegate; }
    const std::string& channelName() const { return channelName_; }
    const std::string& channelPath() const { return channelPath_; }
    bool isWidget() const { return isWidget_; }
    // Built when the view loads.
    const std::string& shareUrl() const { return shareUrl_; }
    bool finished() const { return finished_; }

    const std::shared_ptr<kit::ui::NavigationBar>& uiBar() const { return uiBar_; }
    const std::shared_ptr<kit::ui::Button>& buttonTwitter() const { return buttonTwitter_; }
    const std::shared_ptr<kit::ui::Button>& buttonFacebook() const { return buttonFacebook_; }
    const std::shared_ptr<kit::ui::Button>& buttonEmail() const { return buttonEmail_; }
    const std::shared_ptr<kit::ui::Button>& buttonSms() const { return buttonSms_; }
    const std::shared_ptr<kit::ui::Label>& labelChannelInfo() const { return labelChannelInfo_; }
    const std::shared_ptr<kit::ui::TextField>& textVanityUrl() const { return textVanityUrl_; }

    void onButtonFacebook();
    void onButtonTwitter();
    void onButtonEmail();
    void onButtonSms();
    // Ends the screen: share results are ignored from now on and the delegate hears
    // the flag after kCloseDelay. Once.
    void closeWindow(bool canceled);

    void onEvent(const std::shared_ptr<const Event>& event) override;
    void mailComposeControllerDidFinish(kit::ui::MailComposeViewController& controller,
                                        kit::ui::MailComposeResult result, const std::string& error) override;
    void messageComposeViewControllerDidFinish(kit::ui::MessageComposeViewController& controller,
                                               kit::ui::MessageComposeResult result) override;
    // The link is copied, never edited.
    bool shouldBeginEditing(kit::ui::TextField&) override { return false; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    ShareChannelViewController(std::string name, std::string path, bool isWidget);
    std::shared_ptr<ShareChannelViewController> self();
    // The composer's body: the invitation text, a blank line and the link.
    std::string messageBody() const;
    void track(const char* network) const;
    void showCopyMenu();

    std::string channelName_;
    std::string channelPath_;
    bool isWidget_ = false;
    std::string shareUrl_;
    bool finished_ = false;
    std::weak_ptr<ShareChannelViewDelegate> delegate_;
    std::shared_ptr<kit::ui::MailComposeViewController> mailComposer_;
    std::shared_ptr<kit::ui::MessageComposeViewController> smsViewController_;

    std::shared_ptr<kit::ui::View> statusBarOverlay_;
    std::shared_ptr<kit::ui::NavigationBar> uiBar_;
    std::shared_ptr<kit::ui::NavigationItem> navTitle_;
    std::shared_ptr<kit::ui::Button> buttonTwitter_;
    std::shared_ptr<kit::ui::Button> buttonFacebook_;
    std::shared_ptr<kit::ui::Button> buttonEmail_;
    std::shared_ptr<kit::ui::Button> buttonSms_;
    std::shared_ptr<kit::ui::Label> labelChannelInfo_;
    std::shared_ptr<kit::ui::TextField> textVanityUrl_;
    std::shared_ptr<kit::ui::View> linkCopyTarget_;
};

}  // namespace tovik
