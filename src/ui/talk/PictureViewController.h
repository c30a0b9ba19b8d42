#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NotificationCenter.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextView.h"
#include "kit/ui/ViewController.h"

namespace tovik {

class ImageMessage;
class PictureViewController;

namespace kit::ui {
class Button;
class PanGestureRecognizer;
class TapGestureRecognizer;
}  // namespace kit::ui

// What the preview hands back to its opener.
enum PictureViewResult { PictureViewResultRetake = 0, PictureViewResultUsed = 1, PictureViewResultCancelled = 2 };

// Hears the preview's answer; the opener takes the preview off the stack.
class PictureViewControllerDelegate {
public:
    virtual ~PictureViewControllerDelegate() = default;
    virtual void pictureViewController(PictureViewController& controller, std::shared_ptr<const kit::Image> image,
                                       int result) = 0;
};

// The preview's views: the zooming picture under its caption, the bars above and below.
struct PictureViewLayout {
    std::shared_ptr<kit::ui::View> root;
    std::shared_ptr<kit::ui::ScrollView> scrollView;
    std::shared_ptr<kit::ui::ImageView> imagePhoto;
    std::shared_ptr<kit::ui::View> viewTop;
    std::shared_ptr<kit::ui::View> viewBottom;
    std::shared_ptr<kit::ui::ImageView> imageBack;
    std::shared_ptr<kit::ui::ImageView> imageBrowse;
    std::shared_ptr<kit::ui::Button> buttonRetake;
    std::shared_ptr<kit::ui::Button> buttonConfirm;
    std::shared_ptr<kit::ui::Button> buttonBack;
    std::shared_ptr<kit::ui::Button> buttonBrowse;
    std::shared_ptr<kit::ui::Label> labelTitle;
    std::shared_ptr<kit::ui::TextView> textViewPhoto;
    std::shared_ptr<kit::ui::Button> buttonText;
};

// Shows a picture about to be sent as an image message, fitted to the screen width,
// with an optional caption that is burned into the picture when it is used. Use
// hands the message to the hub and answers 1; retake answers 0, back 2. Back and
// use answer at most once. While it shows, the volume-up key sends.
//
// Main thread only.
class PictureViewController : public kit::ui::ViewController,
                              public kit::ui::ScrollViewDelegate,
                              public kit::ui::TextViewDelegate {
public:
    static constexpr int kVisibleScreenCode = 49;
    static constexpr double kMaximumZoom = 100;
    // A fitted picture lower than the screen less this is centred.
    static constexpr double kCentringMargin = 154;
    static constexpr double kCaptionFontSize = 20;
    static constexpr double kCaptionAlpha = 0.65;
    static constexpr double kAboveKeyboard = 44;
    static constexpr const char* kCameraSource = "camera";
    static constexpr const char* kLibrarySource = "library";

    explicit PictureViewController(std::shared_ptr<ImageMessage> message);
    ~PictureViewController() override;
    static std::shared_ptr<PictureViewController> initWithImageMessage(const std::shared_ptr<ImageMessage>& message);

    // The opener's settings, before the push.
    std::weak_ptr<PictureViewControllerDelegate> delegate;
    std::string stringUse;
    std::string stringCancel;
    bool lockSize = false;
    bool viewerOnly = false;

    const std::shared_ptr<ImageMessage>& imageMessage() const { return im_; }
    const std::shared_ptr<const kit::Image>& theImage() const { return theImage_; }
    bool returningToDelegate() const { return returningToDelegate_; }
    int textMode() const { return textMode_; }
    bool keyboardShowing() const { return keyboardShowing_; }
    const PictureViewLayout& layout() const { return layout_; }

    void onButtonBack();
    void onButtonRetake();
    void onButtonConfirm();
    void onButtonBrowse() {}
    void onButtonText();
    void onBackPressed();
    void useImage();
    void saveToPhotoAlbum();
    void imageMessageComplete();
    void onVolumeUpButtonPressed();
    bool shouldCenter() const;
    static double offsetForSceenSize();
    void setCenter(kit::ui::View& view, kit::Point center);
    void handleDoubleTap();
    void handleSingleTap();
    void move(kit::ui::GestureRecognizer& pan);
    void configureTextMode();
    void setTextViewHeight();
    std::shared_ptr<const kit::Image> combineImageAndText();
    // Where the picture shows, zoom included, in the root view (the caption's superview).
    kit::Rect pictureOnScreen() const;

    std::shared_ptr<kit::ui::View> viewForZoomingInScrollView(kit::ui::ScrollView&) override {
        return layout_.imagePhoto;
    }
    void scrollViewDidZoom(kit::ui::ScrollView& scrollView) override;

    bool textViewShouldBeginEditing(kit::ui::TextView& view) override;
    void textViewDidBeginEditing(kit::ui::TextView& view) override;
    bool shouldChangeTextInRange(kit::ui::TextView& view, kit::ui::TextRange range,
                                 const std::string& replacement) override;
    void textViewDidChange(kit::ui::TextView&) override { setTextViewHeight(); }
    bool textViewShouldEndEditing(kit::ui::TextView& view) override;
    void textViewDidEndEditing(kit::ui::TextView& view) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    static PictureViewLayout makeLayout();
    std::shared_ptr<PictureViewController> self();
    void answer(int result);
    void keyboardWillShow();
    void keyboardWillHide();
    void observe(bool on);
    double captionLineHeight() const;
    kit::Rect zoomedFrame() const;
    void placePicture(kit::Point origin);

    std::shared_ptr<ImageMessage> im_;
    std::shared_ptr<const kit::Image> theImage_;
    PictureViewLayout layout_;
    bool returningToDelegate_ = false;
    bool usingCenterPoint_ = false;
    kit::Point pictureOrigin_;
    int textMode_ = 0;
    bool keyboardShowing_ = false;
    kit::Point pointStart_;
    kit::Rect fmKeyboard_;
    kit::Rect fmtextViewSaved_;
    std::shared_ptr<kit::ui::TapGestureRecognizer> tap_;
    std::shared_ptr<kit::ui::TapGestureRecognizer> tapAnywhere_;
    std::shared_ptr<kit::ui::PanGestureRecognizer> pan_;
    std::vector<kit::ui::NotificationCenter::ObserverId> observers_;
};

}  // namespace tovik
