#pragma once

#include <memory>
#include <string>

#include "ui/common/TovikViewController.h"

namespace tovik {

class QrCodeScannerViewController;

// What the code scanner tells its opener: the name read from a scanned link and its
// kind (0 a user, 1 a channel); an empty name when nothing usable was read.
class QrCodeScannerViewControllerDelegate {
public:
    static constexpr int kTypeUser = 0;
    static constexpr int kTypeChannel = 1;
    virtual ~QrCodeScannerViewControllerDelegate() = default;
    virtual void qrCodeScannerViewController(QrCodeScannerViewController& scanner, const std::string& result,
                                             int type) = 0;
};

// The code scanner. Least form for now: it keeps its delegate and reports a scanned
// name once; the caller pops it. Main thread only.
class QrCodeScannerViewController : public TovikViewController {
public:
    std::weak_ptr<QrCodeScannerViewControllerDelegate> delegate;
    bool returningToDelegate() const { return returningToDelegate_; }
    void report(const std::string& result, int type) {
        if (returningToDelegate_) return;
        returningToDelegate_ = true;
        if (auto listener = delegate.lock()) listener->qrCodeScannerViewController(*this, result, type);
    }

private:
    bool returningToDelegate_ = false;
};

}  // namespace tovik
