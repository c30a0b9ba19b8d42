#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "hub/events/Event.h"
#include "kit/graphics/Geometry.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NotificationCenter.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/ViewController.h"
#include "ui/common/CameraViewController.h"
#include "ui/common/InformationAlert.h"
#include "ui/history/HistoryTableItem.h"
#include "ui/history/MediaPageViewController.h"
#include "ui/moderation/ModeratorToolSelectionView.h"
#include "ui/profile/UserProfileViewController.h"

namespace tovik {

class Contact;
class ImageMessage;
class MediaViewController;

// What the picture viewer tells its opener as it closes: 0 with back pressed, 1 to
// talk to the contact (the viewer's, or the author whose profile it showed).
class MediaViewControllerDelegate {
public:
    virtual ~MediaViewControllerDelegate() = default;
    virtual void mediaViewController(MediaViewController& screen, const std::shared_ptr<Contact>& contact, int result,
                                     bool backPressed) = 0;
};

// The full-screen viewer of the pictures exchanged with one contact, one page per
// picture, paged vertically by the screen height less the status bar. In history
// mode the pages are the contact's picture entries, oldest first; in single-picture
// mode one picture (or the newer one of the newest recents row). Only the current
// page and its neighbours hold a page. Over the pages a bar with the contact's name,
// back, camera and talk; an options panel (rate, delete, save, report) slides up over
// a dimmed overlay. The camera button (and the volume-up key) sends a new picture
// when the contact, the roles and the sign-in allow it.
//
// Main thread only. The page list and its slots are guarded by one re-entrant lock:
// gathering the list reloads pages, which may gather again.
class MediaViewController : public kit::ui::ViewController,
                            public EventListener,
                            public kit::ui::ScrollViewDelegate,
                            public kit::ui::GestureRecognizerDelegate,
                            public kit::ui::AlertViewDelegate,
                            public kit::ui::ActionSheetDelegate,
                            public MediaPageViewControllerDelegate,
                            public ModeratorToolSelectionDelegate,
                            public UserProfileViewControllerDelegate,
                            public CameraViewControllerDelegate {
public:
    static constexpr int kVisibleScreenCode = 50;
    static constexpr int kLastActiveTab = 4;
    static constexpr double kBarSeconds = 0.1;
    static constexpr double kBarHideBeforeShowSeconds = 0.2;
    static constexpr double kPageDetailsDelaySeconds = 0.1;
    static constexpr double kPanelSeconds = 0.2;
    // The photo library here saves at once: the "saving" indicator stays this long
    // all the same, so that a person sees the save happen.
    static constexpr double kSavingShownSeconds = 1.2;
    static constexpr double kBarHeight = 64;
    // Panel row types.
    static constexpr int kRowDelete = 13;
    static constexpr int kRowReport = 14;
    static constexpr int kRowSave = 15;
    static constexpr int kRowRate = 16;
    static constexpr int kSettingsAlertTag = kInformationAlertSettingsTag;

    static std::shared_ptr<MediaViewController> initWithContact(const std::shared_ptr<Contact>& contact,
                                                                const std::shared_ptr<ImageMessage>& imageMessage);
    static std::shared_ptr<MediaViewController> initWithContact(const std::shared_ptr<Contact>& contact,
                                                                const std::string& mediaGuid);
    ~MediaViewController() override;

    const std::shared_ptr<Contact>& contact() const { return contact_; }
    // The picture of single-picture mode; nullptr in history mode.
    const std::shared_ptr<ImageMessage>& imageMessage() const { return im_; }
    void setDelegate(const std::weak_ptr<MediaViewControllerDelegate>& delegate) { delegate_ = delegate; }
    bool isScrolling() const { return isScrolling_; }

    // ---- Pages ---------------------------------------------------------------------------
    std::vector<std::shared_ptr<HistoryTableItem>> arrayMedia() const;
    // The loaded page of the slot; nullptr for an empty slot or one out of range.
    std::shared_ptr<MediaPageViewController> pageAt(int index) const;
    int getCurrentPage();
    double pageHeight() const { return pageHeightCalc_; }
    void gotoPage(int page, bool animated);
    void getHistory();

    // ---- The bar and leaving --------------------------------------------------------------
    void onBackPressed();
    void onButtonTalk();
    void talkToChannel();
    void showViewNavigation();
    void hideViewNavigation();
    bool navigationShown() const { return !viewNavigation->hidden; }

    // ---- Options and the camera -------------------------------------------------------------
    void showHideChoice(bool hide);
    bool choiceShown() const { return viewChoiceSelection->visible(); }
    void onButtonOptions();
    void onButtonSave();
    void onButtonDelete();
    void onButtonReport();
    void onButtonCamera();
    void setCameraImageAlpha();
    // The rows the options panel shows for the current picture.
    std::vector<ModeratorToolsSelectionEntry> choiceRows();
    const std::shared_ptr<kit::ui::AlertView>& currentAlertView() const { return currentAlertView_; }

    void onEvent(const std::shared_ptr<const Event>& event) override;
    void scrollViewDidScroll(kit::ui::ScrollView& scroll) override;
    void scrollViewWillBeginDragging(kit::ui::ScrollView& scroll) override;
    void scrollViewDidEndDragging(kit::ui::ScrollView& scroll, bool willDecelerate) override;
    bool shouldReceiveTouch(kit::ui::GestureRecognizer& recognizer, const kit::ui::Touch& touch) override;
    bool mediaPageViewController(MediaPageViewController& page, int action) override;
    void moderatorToolSelectionView(ModeratorToolSelectionView& view,
                                    const ModeratorToolsSelectionEntry& selected) override;
    void userProfileViewController(UserProfileViewController& screen, const std::shared_ptr<Contact>& contact,
                                   int results, const nlohmann::json& data) override;
    void cameraViewController(CameraViewController&, std::shared_ptr<const kit::Image>) override {}
    void clickedButtonAtIndex(kit::ui::AlertView& alert, int buttonIndex) override;
    void clickedButtonAtIndex(kit::ui::ActionSheet& sheet, int buttonIndex) override;
    const std::shared_ptr<kit::ui::ActionSheet>& actionSheet() const { return actionSheet_; }

    std::shared_ptr<kit::ui::ScrollView> myScrollView;
    std::shared_ptr<kit::ui::View> viewNavigation;
    std::shared_ptr<kit::ui::Label> labelTitle;
    std::shared_ptr<kit::ui::Button> buttonBack;
    std::shared_ptr<kit::ui::Button> buttonCamera;
    std::shared_ptr<kit::ui::ImageView> imageCamera;
    std::shared_ptr<kit::ui::Button> buttonTalk;
    std::shared_ptr<kit::ui::ImageView> imageTalk;
    std::shared_ptr<kit::ui::View> viewHeader;
    std::shared_ptr<kit::ui::Label> labelHeaderText;
    std::shared_ptr<kit::ui::View> viewTransparent;
    std::shared_ptr<ModeratorToolSelectionView> viewChoiceSelection;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<MediaViewController> self();
    static std::shared_ptr<Contact> listedContact(const std::shared_ptr<Contact>& contact, bool conversationClone,
                                                  const char* errorLine);
    void placeBar();
    void setHeader();
    void initScrollView();
    void setContentSize();
    void updateMediaArray();
    void reloadData(int page);
    void loadScrollViewWithPage(int page);
    void unloadScrollViewWithPage(int page);
    void removeOldViews(int page);
    void reloadDataPage(int page);
    void setPage(const std::string& mediaGuid);
    void visualRefresh();
    void pictureEvent(const std::string& command, const std::string& guid);
    void showSelectedUser(const std::shared_ptr<Contact>& user);
    void returnToDelegate(const std::shared_ptr<Contact>& contact, int result, bool backPressed);
    void setPlatformBarHidden(bool hidden);
    void hookVolumeButton();
    void unhookVolumeButton();
    std::shared_ptr<HistoryItemMedia> currentEntry();
    void deleteCurrent(bool report);
    void addSingleTap();
    void removeSingleTap();
    void setBusy();
    void setIdle();
    // setIdle once the indicator has shown for kSavingShownSeconds.
    void setIdleOnceSeen();
    void saveImage();
    void alertMessage(const std::string& text, bool settings = false);
    void cameraPressed();
    bool inList(int page) const { return page >= 0 && page < static_cast<int>(media_.size()); }

    std::shared_ptr<Contact> contact_;
    std::shared_ptr<ImageMessage> im_;
    std::string startupGuid_;
    std::weak_ptr<MediaViewControllerDelegate> delegate_;
    mutable std::recursive_mutex mediaLock_;
    std::vector<std::shared_ptr<HistoryTableItem>> media_;
    std::vector<std::shared_ptr<MediaPageViewController>> viewControllers_;
    double pageHeightCalc_ = 0;
    double lastY_ = 0;
    int previousPage_ = 0;
    bool isScrolling_ = false;
    bool firstTime_ = true;
    bool historyLoading_ = false;
    bool returningToDelegate_ = false;
    bool isShowingNavigation_ = false;
    bool isHidingNavigation_ = false;
    bool choiceMenuBusy_ = false;
    bool busy_ = false;
    double busySince_ = 0;
    kit::Rect fmViewNavigation_;
    kit::Rect fmViewNavigationHidden_;
    kit::Rect fmButtonCamera_;
    kit::Rect fmButtonTalk_;
    std::shared_ptr<kit::ui::GestureRecognizer> singleTap_;
    std::shared_ptr<kit::ui::AlertView> currentAlertView_;
    std::shared_ptr<kit::ui::ActionSheet> actionSheet_;
    std::optional<kit::ui::NotificationCenter::ObserverId> volumeObserver_;
};

}  // namespace tovik
