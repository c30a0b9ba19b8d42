/*
 * Offers a channel's link for sharing by Twitter, Facebook, e-mail or text message, or for
 * copying. The link is worked out once when the view loads, and every way of sharing uses it. Each
 * successful share is tracked and then ends in closeWindow(false), Cancel in closeWindow(true);
 * the opener hears of either through the delegate after a short delay. Facebook's outcome comes
 * back as a client event, the others through completion callbacks. The mail and message composers
 * run under the default appearance, which has to be switched back when they end.
 */
#include "ui/profile/ShareChannelViewController.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/AnalyticsTrackerImpl.h"
#include "app/SocialSharing.h"
#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/NoticeEvents.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/ui/MenuController.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Pasteboard.h"
#include "kit/ui/SocialComposeViewController.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "ui/common/InformationAlert.h"
#include "ui/profile/ShareChannelLink.h"

namespace tovik {

namespace {

constexpr double kButtonHeight = 44;
constexpr double kMargin = 20;
// These are the kinds onEvent() compares with an event's messageType(). The first is taken from
// SocialSharing so that both sides keep the same value.
constexpr int kFacebookShareEnded = SocialSharing::kShareFinished;
constexpr int kShareFailed = 1;
constexpr int kShareUploadFailed = 2;

// Lies over the link field and takes its taps: the field itself never edits, so it
// cannot hold the edit menu; this offers Copy of the field's text.
class LinkCopyTarget : public kit::ui::View {
public:
    explicit LinkCopyTarget(std::weak_ptr<kit::ui::TextField> field) : field_(std::move(field)) {}
    // showCopyMenu() makes this view the first responder before it opens the menu; without this
    // override that would be refused and no menu would appear.
    bool canBecomeFirstResponder() const override { return true; }
    bool canPerformAction(kit::ui::EditAction action) const override { return action == kit::ui::EditAction::Copy; }
    void performEditAction(kit::ui::EditAction action) override {
        // The field is held weakly, so once it is gone a Copy leaves the pasteboard as it was.
        const auto field = field_.lock();
        if (action == kit::ui::EditAction::Copy && field) kit::ui::Pasteboard::general().string = field->text;
    }

private:
    std::weak_ptr<kit::ui::TextField> field_;
};

}  // namespace

std::shared_ptr<ShareChannelViewController> ShareChannelViewController::initWithChannelName(const std::string& name,
                                                                                            const std::string& path,
                                                                                            bool isWidget) {
    // The screen has to belong to a shared_ptr from the start, since self() builds on
    // shared_from_this().
    return std::shared_ptr<ShareChannelViewController>(new ShareChannelViewController(name, path, isWidget));
}

ShareChannelViewController::ShareChannelViewController(std::string name, std::string path, bool isWidget)
    : channelName_(std::move(name)), channelPath_(std::move(path)), isWidget_(isWidget) {}

// The composers and the field are shared objects that can outlive the screen, so they must not
// keep it as their delegate.
ShareChannelViewController::~ShareChannelViewController() {
    if (mailComposer_) mailComposer_->mailComposeDelegate.reset();
    if (smsViewController_) smsViewController_->messageComposeDelegate.reset();
    if (textVanityUrl_) textVanityUrl_->delegate.reset();
}

std::shared_ptr<ShareChannelViewController> ShareChannelViewController::self() {
    return std::static_pointer_cast<ShareChannelViewController>(shared_from_this());
}

// ---- Layout ----------------------------------------------------------------------------------

void ShareChannelViewController::loadView() {
    // Frames are laid out from the top down, with "top" as the running position of the next part.
    // Only the geometry and the view tree are made here; texts, colours and actions follow in
    // viewDidLoad(), which needs all these parts to exist.
    const kit::Rect screen = kit::Screen::bounds();
    const double width = screen.width();
    auto root = std::make_shared<kit::ui::View>();
    root->setFrame({0, 0, width, screen.height()});
    statusBarOverlay_ = std::make_shared<kit::ui::View>();
    statusBarOverlay_->setFrame({0, 0, width, kStatusBarHeight});
    statusBarOverlay_->backgroundColor = kit::Color::blackColor();
    uiBar_ = std::make_shared<kit::ui::NavigationBar>();
    uiBar_->setFrame({0, kStatusBarHeight, width, kit::ui::NavigationBar::kHeight});
    navTitle_ = std::make_shared<kit::ui::NavigationItem>();
    uiBar_->pushNavigationItem(navTitle_);
    double top = kStatusBarHeight + kit::ui::NavigationBar::kHeight + kMargin;
    labelChannelInfo_ = std::make_shared<kit::ui::Label>();
    labelChannelInfo_->setFrame({kMargin, top, width - 2 * kMargin, 42});
    labelChannelInfo_->numberOfLines = 0;
    labelChannelInfo_->textAlignment = kit::ui::TextAlignment::Center;
    top += 42 + 10;
    textVanityUrl_ = std::make_shared<kit::ui::TextField>();
    textVanityUrl_->setFrame({kMargin, top, width - 2 * kMargin, 32});
    textVanityUrl_->textAlignment = kit::ui::TextAlignment::Center;
    textVanityUrl_->borderStyle = kit::ui::TextField::BorderStyle::RoundedRect;
    // Gets the field's frame so that it covers the field exactly; whoever moves one must move the
    // other.
    linkCopyTarget_ = std::make_shared<LinkCopyTarget>(textVanityUrl_);
    linkCopyTarget_->setFrame(textVanityUrl_->frame());
    top += 32 + kMargin;
    // Two buttons a row: the social networks, then e-mail and text message.
    const double buttonWidth = (width - 3 * kMargin) / 2;
    // The index gives the column by % 2 and the row by / 2. On a screen 320 wide a button is (320
    // - 60) / 2 = 130 wide, so index 3 lands at x = 20 + 150 = 170 and at y = top + 56.
    const auto place = [&](std::shared_ptr<kit::ui::Button>& button, int index) {
        button = std::make_shared<kit::ui::Button>();
        button->setFrame({kMargin + (index % 2) * (buttonWidth + kMargin), top + (index / 2) * (kButtonHeight + 12),
                          buttonWidth, kButtonHeight});
        root->addSubview(button);
    };
    place(buttonTwitter_, 0);
    place(buttonFacebook_, 1);
    place(buttonEmail_, 2);
    place(buttonSms_, 3);
    // Later subviews lie above earlier ones: the copy target has to follow the text field to get
    // its taps, and the bars come last to stay on top.
    for (const std::shared_ptr<kit::ui::View>& part : std::initializer_list<std::shared_ptr<kit::ui::View>>{
             labelChannelInfo_, textVanityUrl_, linkCopyTarget_, uiBar_, statusBarOverlay_})
        root->addSubview(part);
    view_ = root;
}

void ShareChannelViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // Worked out before anything shows or sends it, and not again later: a profile that gets
    // cached while the screen is open does not change the link.
    shareUrl_ = ShareChannelLink::forChannel(channelName_, channelPath_);
    view()->backgroundColor = ThemeSettings::getBackgroundColor();
    const std::string title = SystemHelper::localize("label_share_channel");
    navTitle_->title = title;
    if (const auto top = uiBar_->topItem()) top->title = title;
    // The screen owns the views that hold these callbacks, so strong captures would form a cycle
    // and the screen would never be released.
    const std::weak_ptr<ShareChannelViewController> weak = self();
    navTitle_->setLeftBarButtonItems({UINavigationBarTovik::createNavButton(
        SystemHelper::localize("button_cancel"), kit::ui::BarButtonItem::Style::Plain, [weak] {
            if (const auto screen = weak.lock()) screen->closeWindow(true);
        })});
    // One row for each button keeps image, title and handler together. The buttons are held by
    // reference, so loadView() must have created them; the handlers are member pointers, which the
    // tap callback applies to the screen if it still exists.
    const struct {
        std::shared_ptr<kit::ui::Button>& button;
        const char* image;
        const char* titleKey;
        void (ShareChannelViewController::*action)();
    } buttons[] = {
        {buttonTwitter_, "twitter.png", "button_twitter", &ShareChannelViewController::onButtonTwitter},
        {buttonFacebook_, "facebook.png", "button_facebook", &ShareChannelViewController::onButtonFacebook},
        {buttonEmail_, "e-mail.png", "button_email", &ShareChannelViewController::onButtonEmail},
        {buttonSms_, "sms_btn.png", "button_sms", &ShareChannelViewController::onButtonSms},
    };
    for (const auto& b : buttons) {
        SystemHelper::setupImageButton(*b.button, ThemeSettings::imageNamed(b.image), SystemHelper::localize(b.titleKey));
        ThemeSettings::buttonThemeNormal(*b.button);
        b.button->addTarget(
            [weak, action = b.action] {
                if (const auto screen = weak.lock()) (screen.get()->*action)();
            },
            kit::ui::ControlEvent::TouchUpInside);
    }
    labelChannelInfo_->text = text::replace(SystemHelper::localize("text_share_channel_info"), "%channelname%",
                                            channelName_);
    labelChannelInfo_->textColor = ThemeSettings::getTextFieldTextColor();
    textVanityUrl_->backgroundColor = ThemeSettings::getTextFieldBackgroundColor();
    textVanityUrl_->textColor = ThemeSettings::getTextFieldTextColor();
    textVanityUrl_->text = shareUrl_;
    textVanityUrl_->delegate = std::static_pointer_cast<kit::ui::TextFieldDelegate>(self());
    auto tap = std::make_shared<kit::ui::TapGestureRecognizer>();
    tap->addTarget([weak](kit::ui::GestureRecognizer&) {
        // The menu opens only after the delay, by which time the screen may be gone; hence the
        // second weak capture.
        kit::DispatchQueue::main()->after(kCopyMenuDelay, [weak] {
            if (const auto screen = weak.lock()) screen->showCopyMenu();
        });
    });
    linkCopyTarget_->addGestureRecognizer(tap);
}

void ShareChannelViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // Facebook's outcome reaches the screen only while it is registered. Both viewWillDisappear()
    // and closeWindow() unregister it, so the client can be asked to remove the same listener
    // twice.
    Tovik::getClient()->addListener(std::static_pointer_cast<EventListener>(self()));
    Tovik::setVisibleScreen(kVisibleScreenCode);
    AnalyticsTrackerImpl::get().trackPageView("/Talk/Profile/ShareChannel");
}

void ShareChannelViewController::viewWillDisappear(bool animated) {
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
    ViewController::viewWillDisappear(animated);
}

void ShareChannelViewController::showCopyMenu() {
    // The menu's Copy is answered by the first responder, so without that role there is no point
    // in opening it.
    if (!linkCopyTarget_->becomeFirstResponder()) return;
    auto& menu = kit::ui::MenuController::sharedMenuController();
    // The rectangle and the view must belong together: a frame is expressed in its superview's
    // coordinates.
    menu.setTargetRect(textVanityUrl_->frame(), textVanityUrl_->superview());
    menu.setMenuVisible(true, true);
}

// ---- Shares ------------------------------------------------------------------------------------

std::string ShareChannelViewController::messageBody() const {
    // The body of both the e-mail and the text message: the localized sentence with the channel's
    // name filled in, an empty line, then the link without a widget flag.
    return fmt::format("{}\n\n{}",
                       text::replace(SystemHelper::localize("text_email_body_tovik_channel"), "%channelname%",
                                     channelName_),
                       shareUrl_);
}

// Reports the plain link for every network, even where the shared one carried a widget flag.
void ShareChannelViewController::track(const char* network) const {
    AnalyticsTrackerImpl::get().trackEvent("share", network, shareUrl_, 0);
}

// Only opens the dialog. Tracking and closing wait for the event that onEvent() receives, so a
// dialog that brings no such event leaves the screen open.
void ShareChannelViewController::onButtonFacebook() {
    auto& sharing = SocialSharing::shared();
    sharing.initFacebook();
    // An empty link is merely logged; the dialog opens all the same.
    if (shareUrl_.empty()) TLOG_INFO("Empty URL");
    sharing.feedDialogButtonClicked(
        {{"name", channelName_},
         {"caption", text::replace(SystemHelper::localize("label_tovik_channel_link_name"), "%channelname%",
                                   channelName_)},
         {"description", ""},
         {"link", ShareChannelLink::withWidgetFlag(shareUrl_, isWidget_, kFacebookWidgetFlag)}});
}

void ShareChannelViewController::onButtonTwitter() {
    const std::string link = ShareChannelLink::withWidgetFlag(shareUrl_, isWidget_, kTwitterWidgetFlag);
    const std::string text =
        text::replace(SystemHelper::localize("text_email_body_tovik_channel"), "%channelname%", channelName_);
    TLOG_INFO("shareTwitter: url: {}", link);
    auto sheet = kit::ui::SocialComposeViewController::composeViewControllerForServiceType(
        kit::ui::SocialComposeViewController::Service::Twitter);
    // No sheet means Twitter sharing cannot be offered: the tap has no effect and the screen
    // stays.
    if (!sheet) return;
    // The link is handed over apart from the text, so the limit in microblogText() covers just the
    // sentence and the hashtag.
    sheet->addURL(link);
    sheet->setInitialText(ShareChannelLink::microblogText(text));
    const std::weak_ptr<ShareChannelViewController> weak = self();
    sheet->completionHandler = [weak](kit::ui::SocialComposeViewController::Result result) {
        // The handler moves to the main queue before it touches the screen, and the weak pointer
        // is locked there, as the screen may vanish in between. Any result but Done leaves the
        // screen open for another try.
        kit::DispatchQueue::main()->async([weak, result] {
            const auto screen = weak.lock();
            if (!screen || result != kit::ui::SocialComposeViewController::Result::Done) return;
            screen->track("twitter");
            screen->closeWindow(false);
        });
    };
    // The sheet is presented from the navigation stack when the screen is in one, else from the
    // screen itself.
    if (const auto navigation = navigationController()) {
        navigation->presentViewController(sheet, true);
    } else {
        presentViewController(sheet, true);
    }
}

void ShareChannelViewController::onButtonEmail() {
    // A composer that is set means one is already open, so a second tap is ignored. The finish
    // callback empties the member; if the delegate were not set below, that would not happen and
    // the button would stay dead.
    if (mailComposer_) return;
    // Switched before the composer is created so that it is built with the default look. Every way
    // out has to call appearanceTovik() again: the early return below and the finish callback do.
    ThemeSettings::appearanceDefault();
    if (!kit::ui::MailComposeViewController::canSendMail()) {
        ThemeSettings::appearanceTovik();
        return;
    }
    mailComposer_ = std::make_shared<kit::ui::MailComposeViewController>();
    mailComposer_->mailComposeDelegate = std::static_pointer_cast<kit::ui::MailComposeViewControllerDelegate>(self());
    mailComposer_->modalPresentationStyle = kit::ui::ViewController::ModalPresentationStyle::OverFullScreen;
    mailComposer_->setSubject(SystemHelper::localize("text_email_subject_channel"));
    mailComposer_->setMessageBody(messageBody(), false);
    presentViewController(mailComposer_, true);
}

void ShareChannelViewController::onButtonSms() {
    // Follows the same course as onButtonEmail(): one composer at a time, default appearance while
    // it is open, and the member emptied in the finish callback.
    if (smsViewController_) return;
    ThemeSettings::appearanceDefault();
    if (!kit::ui::MessageComposeViewController::canSendText()) {
        ThemeSettings::appearanceTovik();
        return;
    }
    smsViewController_ = std::make_shared<kit::ui::MessageComposeViewController>();
    smsViewController_->messageComposeDelegate =
        std::static_pointer_cast<kit::ui::MessageComposeViewControllerDelegate>(self());
    smsViewController_->setBody(messageBody());
    presentViewController(smsViewController_, true);
}

// A failed composer is no share: the screen stays as after a cancel, so the user
// can try again or another way.
void ShareChannelViewController::mailComposeControllerDidFinish(kit::ui::MailComposeViewController& controller,
                                                                kit::ui::MailComposeResult result,
                                                                const std::string& error) {
    // Done for every result, before the outcome is looked at: the button works again after a
    // cancel or failure, and the app's appearance is back.
    controller.mailComposeDelegate.reset();
    mailComposer_.reset();
    ThemeSettings::appearanceTovik();
    // Every other result counts as a share, is tracked and closes the screen.
    if (result == kit::ui::MailComposeResult::Cancelled || result == kit::ui::MailComposeResult::Failed) {
        if (result == kit::ui::MailComposeResult::Failed) TLOG_ERROR("Share e-mail failed: {}", error);
        controller.dismissViewControllerAnimated(true);
        return;
    }
    // Dismissed without animation because the screen itself closes next; where the screen stays,
    // the dismissal is animated.
    controller.dismissViewControllerAnimated(false);
    track("email");
    closeWindow(false);
}

void ShareChannelViewController::messageComposeViewControllerDidFinish(
    kit::ui::MessageComposeViewController& controller, kit::ui::MessageComposeResult result) {
    controller.messageComposeDelegate.reset();
    smsViewController_.reset();
    ThemeSettings::appearanceTovik();
    // Stricter than the e-mail case: only Sent counts as a share, and a cancel or failure keeps
    // the screen open.
    if (result != kit::ui::MessageComposeResult::Sent) {
        if (result == kit::ui::MessageComposeResult::Failed) TLOG_ERROR("Share text message failed");
        controller.dismissViewControllerAnimated(true);
        return;
    }
    controller.dismissViewControllerAnimated(false);
    track("sms");
    closeWindow(false);
}

// ---- Events, closing -------------------------------------------------------------------------------

void ShareChannelViewController::onEvent(const std::shared_ptr<const Event>& event) {
    // Once closing has begun, a late outcome is neither tracked nor shown.
    if (finished_ || event->type() != EVENT_SHARED_MESSAGES) return;
    const auto shared = std::dynamic_pointer_cast<const SharedMessagesEvent>(event);
    if (!shared) return;
    const int kind = shared->messageType();
    if (kind == kFacebookShareEnded) {
        track("facebook");
        closeWindow(false);
    } else if (kind == kShareFailed || kind == kShareUploadFailed) {
        // A failure that brings no text of its own gets the localized one. The screen is not
        // closed, so the user can try again; kinds other than these three are ignored.
        const std::string message = shared->message();
        makeInformationAlert(message.empty() ? SystemHelper::localize("error_share_messages_failed") : message, {},
                             false)
            ->show();
    }
}

void ShareChannelViewController::closeWindow(bool canceled) {
    // The first call wins. If Cancel is tapped and a share finishes during the delay, the opener
    // still hears just once, with canceled true.
    if (finished_) return;
    finished_ = true;
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
    const std::weak_ptr<ShareChannelViewController> weak = self();
    // The screen does not dismiss itself here; it only informs the opener. Screen and opener are
    // both held weakly, so if either is gone when the delay ends, nothing is called.
    kit::DispatchQueue::main()->after(kCloseDelay, [weak, canceled] {
        const auto screen = weak.lock();
        if (!screen) return;
        if (const auto opener = screen->delegate_.lock()) opener->shareChannelViewController(*screen, canceled);
    });
}

}  // namespace tovik
