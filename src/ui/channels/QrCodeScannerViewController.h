#pragma once

#include <memory>
#include <string>

#include "kit/ui/ViewController.h"

namespace tovik {

class QrCodeScannerViewController;

// What the code scanner tells its opener: the name a code carried and its contact
// type (0 a user, 1 a channel).
class QrCodeScannerViewControllerDelegate {
public:
    virtual ~QrCodeScannerViewControllerDelegate() = default;
    virtual void qrCodeScannerViewController(QrCodeScannerViewController& screen, const std::string& result,
                                             int type) = 0;
};

// Scans the QR code of a user's or a channel's link. Least form: it keeps its
// delegate and reports one accepted code. Main thread only.
class QrCodeScannerViewController : public kit::ui::ViewController {
public:
    std::weak_ptr<QrCodeScannerViewControllerDelegate> delegate;
    void accepted(const std::string& result, int type) {
        if (reported_) return;
        reported_ = true;
        if (auto listener = delegate.lock()) listener->qrCodeScannerViewController(*this, result, type);
    }

private:
    bool reported_ = false;
};

}  // namespace tovik
