#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "hub/events/Event.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NotificationCenter.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextView.h"
#include "kit/ui/ViewController.h"
#include "ui/common/SelectionViewController.h"

namespace tovik {

class AlertMessageViewController;
class Contact;
class ToastView;
class UIScrollViewEx;

namespace kit::ui {
class BarButtonItem;
class Button;
class NavigationItem;
class TapGestureRecognizer;
}  // namespace kit::ui

// Hears the composer ask to be closed, after a send or a cancel; the opener takes it away.
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertMessageViewController(AlertMessageViewController& controller) = 0;
};

// The composer's views: its own bar over the addressee's picture, name and status,
// the recipients row of a channel, the text, the counter and the recent texts.
struct AlertMessageLayout {
    std::shared_ptr<kit::ui::View> root;
    std::shared_ptr<kit::ui::NavigationBar> navBar;
    std::shared_ptr<kit::ui::NavigationItem> navTitle;
    std::shared_ptr<kit::ui::BarButtonItem> buttonCancel;
    std::shared_ptr<kit::ui::View> viewControls;
    std::shared_ptr<UIScrollViewEx> scrollViewEx;
    std::shared_ptr<kit::ui::ImageView> imageTo;
    std::shared_ptr<kit::ui::ImageView> imageStatus;
    std::shared_ptr<kit::ui::Label> labelTo;
    std::shared_ptr<kit::ui::Label> labelStatus;
    std::shared_ptr<kit::ui::TableView> tableAlertLevel;
    std::shared_ptr<kit::ui::TextView> textMessage;
    std::shared_ptr<kit::ui::Button> buttonShowHideMsgs;
    std::shared_ptr<kit::ui::ImageView> imageShowHideMsgs;
    std::shared_ptr<kit::ui::Label> labelCharacterCount;
    std::shared_ptr<kit::ui::TableView> tableRecentMsgs;
    std::shared_ptr<kit::ui::Label> labelAlertInfo;
};

// The screen on which the user writes a short text alert to a contact: a call alert
// to a user, or a channel alert to the connected (level 1) or all (level 3) users
// of a channel or conversation. It counts what is left of the 140 UTF-16 units,
// offers the last five texts sent and remembers whether their list was open. It
// tells its delegate when it wants to close; the opener dismisses it.
//
// Main thread only.
class AlertMessageViewController : public kit::ui::ViewController,
                                   public EventListener,
                                   public kit::ui::TextViewDelegate,
                                   public kit::ui::TableViewDataSource,
                                   public kit::ui::TableViewDelegate,
                                   public SelectionViewDelegate {
public:
    static constexpr int kVisibleScreenCode = 9;
    static constexpr size_t kRecentMessages = 5;
    static constexpr double kShowHideSeconds = 0.1;
    static constexpr const char* kSendIdentifier = "button_send";
    static constexpr const char* kRecentCellIdentifier = "RecentMsgCell";
    static constexpr const char* kLevelCellIdentifier = "LevelMsgCell";
    static constexpr int kLevelConnected = 1;
    static constexpr int kLevelAll = 3;

    explicit AlertMessageViewController(std::shared_ptr<Contact> contact);
    ~AlertMessageViewController() override;
    static std::shared_ptr<AlertMessageViewController> initWithContact(const std::shared_ptr<Contact>& contact);

    const std::shared_ptr<Contact>& contact() const { return contact_; }
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<AlertViewDelegate>& delegate) { delegate_ = delegate; }
    int level() const { return level_; }
    int channelAlertSelection() const { return channelAlertSelection_; }
    std::vector<std::string> recentMessages() const;
    const AlertMessageLayout& layout() const { return layout_; }
    const std::shared_ptr<ToastView>& toastView() const { return toastView_; }

    void onButtonAlert() { buttonSendAlertPressed(); }
    void buttonSendAlertPressed();
    void buttonCancel();
    void closeWindow();
    void missingMessage();
    // Where a toast of this screen lies: where nothing shows through its translucent box.
    kit::Rect toastRoom() const;
    void onButtonShowHideMsgs();
    void hideKeyboard();
    void adjustControls();
    void updateThemeDetails();

    bool shouldAutorotateToInterfaceOrientation(kit::ui::InterfaceOrientation orientation) const override;

    bool shouldChangeTextInRange(kit::ui::TextView& view, kit::ui::TextRange range,
                                 const std::string& replacement) override;
    void textViewDidChange(kit::ui::TextView& view) override;
    void textViewDidBeginEditing(kit::ui::TextView& view) override;

    int64_t numberOfRowsInSection(kit::ui::TableView& table, int64_t section) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    bool canEditRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath) override;
    void commitEditingStyle(kit::ui::TableView& table, kit::ui::CellEditingStyle style,
                            kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForHeaderInSection(kit::ui::TableView&, int64_t) override { return 0.75; }
    std::optional<double> heightForFooterInSection(kit::ui::TableView&, int64_t) override { return 0.5; }
    std::shared_ptr<kit::ui::View> viewForHeaderInSection(kit::ui::TableView& table, int64_t) override;
    std::shared_ptr<kit::ui::View> viewForFooterInSection(kit::ui::TableView& table, int64_t) override;
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;

    void selectionViewController(SelectionViewController& controller, int statusSelection) override;
    void onEvent(const std::shared_ptr<const Event>& event) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    static AlertMessageLayout makeLayout();
    std::shared_ptr<AlertMessageViewController> self();
    void showCharactersLeft(int64_t length);
    void refreshStatus();
    void rememberSent(const std::string& text);
    void keyboardWillShow();
    void keyboardDidHide();
    bool isChannel() const;
    bool isConversation() const;

    std::shared_ptr<Contact> contact_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    int level_ = kLevelConnected;
    int channelAlertSelection_ = 0;
    std::vector<std::string> arrayAlertLevel_;
    std::vector<std::string> arrayAlertLevelSelections_;
    std::vector<std::string> arrayAlertLevelDetails_;
    std::vector<int> arrayAlertLevelMap_{kLevelConnected, kLevelAll};
    mutable std::mutex recentMutex_;
    std::vector<std::string> arrayRecentMsgs_;
    double floatTableHeight_ = 0;
    AlertMessageLayout layout_;
    std::shared_ptr<ToastView> toastView_;
    std::shared_ptr<kit::ui::View> statusBarOverlay_;
    std::shared_ptr<kit::ui::TapGestureRecognizer> tapRecognizer_;
    std::vector<kit::ui::NotificationCenter::ObserverId> keyboardObservers_;
};

}  // namespace tovik
