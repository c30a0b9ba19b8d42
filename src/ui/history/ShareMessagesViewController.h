#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hub/events/Event.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/MailComposeViewController.h"
#include "kit/ui/MessageComposeViewController.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/NotificationCenter.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/ViewController.h"

namespace tovik {

class EditingTableViewCell;
class HistoryItem;
class ShareMessagesViewController;
class UIScrollViewEx;

// Told exactly once when the sharing form is done: cancelled by its Cancel button, or
// shared. The receiver dismisses the form.
class ShareMessagesViewDelegate {
public:
    virtual ~ShareMessagesViewDelegate() = default;
    virtual void shareMessagesViewController(ShareMessagesViewController& screen, bool wasCanceled) = 0;
};

// Publishes voice messages outside the service: the user gives a title and a
// description and picks a channel (social network, microblog, e-mail, text message).
// The first pick uploads the messages through the hub, which answers with a link;
// the link is kept, so a later pick (after a cancelled composer, say) shares the same
// upload. A composer that could not send keeps the form and the link, as a cancelled
// one does. Main thread only; the hub's answer arrives there as an event.
class ShareMessagesViewController : public kit::ui::ViewController,
                                    public EventListener,
                                    public kit::ui::TableViewDataSource,
                                    public kit::ui::TableViewDelegate,
                                    public kit::ui::TextFieldDelegate,
                                    public kit::ui::TextViewDelegate,
                                    public kit::ui::MailComposeViewControllerDelegate,
                                    public kit::ui::MessageComposeViewControllerDelegate {
public:
    static constexpr int kVisibleScreenCode = 33;
    // In UTF-16 units, as the text inputs count.
    static constexpr int64_t kMaxTitleLength = 140;
    static constexpr int64_t kMaxDescriptionLength = 280;
    static constexpr int64_t kMaxTweetLength = 110;
    static constexpr const char* kTweetTag = " #tovik";
    static constexpr double kStatusBarHeight = 20;

    enum ShareType { kShareNone = 0, kShareFacebook = 1, kShareTwitter = 2, kShareEmail = 3, kShareSms = 4 };

    static std::shared_ptr<ShareMessagesViewController> initWithSharedItems(
        std::vector<std::shared_ptr<HistoryItem>> items);
    ~ShareMessagesViewController() override;

    // The microblog text: title and description, cut with "..." to leave room for the
    // tag, then the tag.
    static std::string tweetText(const std::string& title, const std::string& description);

    std::weak_ptr<ShareMessagesViewDelegate> delegate;

    // ---- Actions ----
    void onButtonCancel();
    void onButtonFacebook() { pick(kShareFacebook); }
    void onButtonTwitter() { pick(kShareTwitter); }
    void onButtonEmail() { pick(kShareEmail); }
    void onButtonSms() { pick(kShareSms); }
    void doneEditing();

    // ---- State (read by tests) ----
    const std::optional<std::string>& shareUrl() const { return shareUrl_; }
    int shareType() const { return shareType_; }
    bool busy() const { return busy_; }
    const std::string& messageTitle() const { return messageTitle_; }
    const std::string& messageDescription() const { return messageDescription_; }
    std::shared_ptr<kit::ui::TextField> titleField() const;
    const std::shared_ptr<kit::ui::AlertView>& currentAlertView() const { return currentAlertView_; }

    std::shared_ptr<kit::ui::TableView> tableTitle;
    std::shared_ptr<UIScrollViewEx> scrollView;
    std::shared_ptr<kit::ui::TextView> textViewEx;
    std::shared_ptr<kit::ui::Button> buttonFacebook;
    std::shared_ptr<kit::ui::Button> buttonTwitter;
    std::shared_ptr<kit::ui::Button> buttonEmail;
    std::shared_ptr<kit::ui::Button> buttonSms;
    std::shared_ptr<kit::ui::BarButtonItem> buttonCancel;
    std::shared_ptr<kit::ui::NavigationBar> uiBar;
    std::shared_ptr<kit::ui::NavigationItem> itemDone;
    std::shared_ptr<kit::ui::ActivityIndicatorView> spinner;
    std::shared_ptr<kit::ui::Label> labelInfo;
    std::shared_ptr<kit::ui::View> statusBarOverlay;

    // ---- Platform callbacks ----
    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override { return 1; }
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForHeaderInSection(kit::ui::TableView&, int64_t) override { return 1.0; }
    bool shouldChangeCharacters(kit::ui::TextField& field, kit::ui::TextRange range,
                                const std::string& replacement) override;
    bool shouldClear(kit::ui::TextField&) override { return true; }
    bool shouldChangeTextInRange(kit::ui::TextView& view, kit::ui::TextRange range,
                                 const std::string& replacement) override;
    void textViewDidChange(kit::ui::TextView& view) override;
    void mailComposeControllerDidFinish(kit::ui::MailComposeViewController& controller,
                                        kit::ui::MailComposeResult result, const std::string& error) override;
    void messageComposeViewControllerDidFinish(kit::ui::MessageComposeViewController& controller,
                                               kit::ui::MessageComposeResult result) override;
    void onEvent(const std::shared_ptr<const Event>& event) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    std::shared_ptr<ShareMessagesViewController> self();
    void layOut();
    void setTexts();
    void updateThemeDetails();
    void keyboardShow();
    void pick(ShareType type);
    void share(const std::string& link);
    void shareFacebook(const std::string& link);
    void shareTwitter(const std::string& link);
    void shareEmail(const std::string& link);
    void shareSms(const std::string& link);
    // After a composer: counted as shared, or the form stays with the link.
    void composerFinished(bool shared, const char* channel);
    void setBusy();
    void setIdle();
    void alertMessage(const std::string& text);
    void closeWindow(bool canceled);

    std::vector<std::shared_ptr<HistoryItem>> arraySharedItems_;
    std::optional<std::string> shareUrl_;
    int shareType_ = kShareNone;
    std::string messageTitle_;
    std::string messageDescription_;
    bool doneButton_ = false;
    bool busy_ = false;
    bool listening_ = false;
    std::shared_ptr<EditingTableViewCell> titleCell_;
    std::shared_ptr<kit::ui::MailComposeViewController> mailComposer_;
    std::shared_ptr<kit::ui::MessageComposeViewController> smsViewController_;
    std::shared_ptr<kit::ui::AlertView> currentAlertView_;
    std::optional<kit::ui::NotificationCenter::ObserverId> keyboardObserver_;
};

}  // namespace tovik
