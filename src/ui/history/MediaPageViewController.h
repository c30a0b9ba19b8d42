#pragma once

#include <memory>
#include <string>

#include "hub/events/Event.h"
#include "kit/graphics/Geometry.h"
#include "kit/ui/Button.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/ViewController.h"
#include "ui/common/RelativeTimesTimer.h"

namespace tovik {

class Contact;
class HistoryItemMedia;
class MediaPageViewController;

// What a picture page asks of the viewer that holds it.
enum MediaPageAction : int {
    kMediaPageOptions = 1,
    kMediaPageOwner = 2,
    kMediaPageHideDetails = 3,
    kMediaPageShowDetails = 4,
};

class MediaPageViewControllerDelegate {
public:
    virtual ~MediaPageViewControllerDelegate() = default;
    // Whether the viewer agrees: for the two details actions, whether the page moves
    // its details overlay.
    virtual bool mediaPageViewController(MediaPageViewController& page, int action) = 0;
};

// One page of the picture viewer: the picture of one history entry, zoomable by a
// double tap or a pinch, with its details along the bottom (sender, time and source,
// delivery state, score, options), the approve and decline buttons for a channel's
// moderators and the badge of who reviewed it. It refreshes itself on the hub's
// events that can touch the picture, and its time line every second while it shows, and reports its buttons and its wish to show or
// hide the details to the viewer. Main thread only.
class MediaPageViewController : public kit::ui::ViewController,
                                public EventListener,
                                public kit::ui::ScrollViewDelegate,
                                public kit::ui::GestureRecognizerDelegate {
public:
    static constexpr int kVisibleScreenCode = 52;
    static constexpr double kDetailsSeconds = 0.1;
    // A hide that starts while a show waits takes longer, so that the show follows it.
    static constexpr double kDetailsHideBeforeShowSeconds = 0.2;
    static constexpr double kMinimumZoom = 1.0;
    static constexpr double kMaximumZoom = 4.0;
    static constexpr double kDetailsHeight = 60;

    static std::shared_ptr<MediaPageViewController> initWithHistoryItem(const std::shared_ptr<HistoryItemMedia>& him,
                                                                        const std::shared_ptr<Contact>& contact);
    ~MediaPageViewController() override;

    std::shared_ptr<HistoryItemMedia> him() const { return him_; }
    void setHim(const std::shared_ptr<HistoryItemMedia>& him) { him_ = him; }
    const std::shared_ptr<Contact>& contact() const { return contact_; }
    std::weak_ptr<MediaPageViewControllerDelegate> delegate;

    // Rebuilds the page from its entry.
    void refresh();
    // Shows the details overlay (force: also when it looks shown), or hides it.
    void showViewDetails(bool force = false);
    void hideViewDetails();
    bool detailsShown() const { return !viewDetails->hidden; }

    // The picture's taps: a single tap toggles the details, a double tap zooms in or
    // back to 1.
    void handleSingleTap();
    void handleDoubleTap();
    // A zoom came to rest at the scale.
    void scrollViewDidEndZooming(double scale);
    // The icon a page shows for the entry's state; empty when the entry's own decides.
    static std::string stateImageforImageMessage(const HistoryItemMedia& him);
    bool wasDeclined() const { return wasDeclined_; }

    void onEvent(const std::shared_ptr<const Event>& event) override;
    std::shared_ptr<kit::ui::View> viewForZoomingInScrollView(kit::ui::ScrollView&) override { return imagePhoto; }
    void scrollViewDidZoom(kit::ui::ScrollView& scroll) override;
    bool shouldRecognizeSimultaneously(kit::ui::GestureRecognizer&, kit::ui::GestureRecognizer&) override {
        return true;
    }

    std::shared_ptr<kit::ui::ScrollView> scrollView;
    std::shared_ptr<kit::ui::ImageView> imagePhoto;
    std::shared_ptr<kit::ui::View> viewDetails;
    std::shared_ptr<kit::ui::ImageView> imageOwner;
    std::shared_ptr<kit::ui::Button> buttonOwner;
    std::shared_ptr<kit::ui::Label> labelOwner;
    std::shared_ptr<kit::ui::Label> labelMessage;
    std::shared_ptr<kit::ui::ImageView> imageDirection;
    std::shared_ptr<kit::ui::ImageView> imageVote;
    std::shared_ptr<kit::ui::Label> labelVote;
    std::shared_ptr<kit::ui::ImageView> imageOptions;
    std::shared_ptr<kit::ui::Button> buttonOptions;
    std::shared_ptr<kit::ui::Label> labelDebug;
    std::shared_ptr<kit::ui::View> viewPremoderate;
    std::shared_ptr<kit::ui::Button> buttonApprove;
    std::shared_ptr<kit::ui::Button> buttonDecline;
    std::shared_ptr<kit::ui::View> viewModeratedBy;
    std::shared_ptr<kit::ui::ImageView> imageModeratedBy;
    std::shared_ptr<kit::ui::Label> labelModeratedBy;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    std::shared_ptr<MediaPageViewController> self();
    bool ask(int action);
    void addGestureRecognizers();
    void removeGestureRecognizers();
    void setDetailsFrame();
    void placeCompanions();
    void showTimeLine();
    void setTheImage();
    std::shared_ptr<const kit::Image> shownImage() const;
    void showSenderPicture();
    void showDebugSummary();
    void showHidePremoderateViews();
    void showModeratedBy(const std::string& icon, const std::string& text);
    void setModeratedBySize();
    void showHideVote();
    void onButtonApprove(bool approved);
    void moveCompanions(const kit::Rect& premoderate, const kit::Rect& moderatedBy);

    std::shared_ptr<HistoryItemMedia> him_;
    std::shared_ptr<Contact> contact_;
    std::shared_ptr<kit::ui::GestureRecognizer> tap_;
    std::shared_ptr<kit::ui::GestureRecognizer> singleTap_;
    std::shared_ptr<kit::ui::GestureRecognizer> pinch_;
    double pinchStartScale_ = 1;
    bool firstTime_ = true;
    bool hasViewWillAppear_ = false;
    bool hasViewDidAppear_ = false;
    bool listening_ = false;
    bool isShowingDetails_ = false;
    bool isHidingDetails_ = false;
    bool wasDeclined_ = false;
    bool reviewSent_ = false;
    kit::Rect fmViewDetails_;
    kit::Rect fmViewDetailsHidden_;
    kit::Rect fmViewPremoderate_;
    kit::Rect fmViewPremoderateBottom_;
    kit::Rect fmViewModeratedBy_;
    kit::Rect fmViewModeratedByBottom_;
    kit::Rect fmLabelModeratedBy_;
    kit::Rect frmLabelMessage_;
    RelativeTimesTimer relativeTimes_;
};

}  // namespace tovik
