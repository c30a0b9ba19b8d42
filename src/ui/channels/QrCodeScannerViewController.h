#pragma once

#include <memory>
#include <string>

#include "kit/camera/QrCodeReader.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ViewController.h"

namespace tovik {

class QrCodeScannerViewController;
class UIViewClearWindow;

// What the code scanner tells its opener, once: the name read from a scanned link
// and its kind (0 a user, 1 a channel). The opener closes the scanner.
class QrCodeScannerViewControllerDelegate {
public:
    static constexpr int kTypeUser = 0;
    static constexpr int kTypeChannel = 1;
    virtual ~QrCodeScannerViewControllerDelegate() = default;
    virtual void qrCodeScannerViewController(QrCodeScannerViewController& scanner, const std::string& result,
                                             int type) = 0;
};

// Reads QR codes with the back camera inside a framed scan window. A code that
// names a user or channel (QrCodeLink) buzzes, stops the camera and reaches the
// delegate kDelegateDelaySeconds later; any other shows the frozen frame with a
// failure text until back resumes the scan. Results are handled on the main thread.
class QrCodeScannerViewController : public kit::ui::ViewController, public kit::QrCodeReaderDelegate {
public:
    static constexpr int kScreenCode = 73;
    static constexpr double kDelegateDelaySeconds = 1.0;
    static constexpr double kFrozenAlpha = 0.3;
    static constexpr double kNavigationBarHeight = 44;

    ~QrCodeScannerViewController() override;

    std::weak_ptr<QrCodeScannerViewControllerDelegate> delegate;

    void captureResult(kit::QrCodeReader& reader, const std::string& text) override;
    void notValid();
    void onBackPressed();
    // The delegate's one answer.
    void callDelegate(const std::string& name, int type);

    int contactType() const { return contactType_; }
    bool returningToDelegate() const { return returningToDelegate_; }
    const std::shared_ptr<kit::QrCodeReader>& capture() const { return capture_; }
    const std::shared_ptr<kit::ui::Label>& labelDecoded() const { return labelDecoded_; }
    const std::shared_ptr<kit::ui::ImageView>& imageViewScreen() const { return imageViewScreen_; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<QrCodeScannerViewController> self();
    void stopCapture();
    void bringOverlaysToFront();

    std::shared_ptr<kit::QrCodeReader> capture_;
    int contactType_ = 0;
    bool returningToDelegate_ = false;
    std::shared_ptr<kit::ui::View> viewScanRect_;
    std::shared_ptr<kit::ui::Label> labelDecoded_;
    std::shared_ptr<kit::ui::ImageView> imageViewScreen_;
    std::shared_ptr<UIViewClearWindow> viewClearWindow_;
};

}  // namespace tovik
