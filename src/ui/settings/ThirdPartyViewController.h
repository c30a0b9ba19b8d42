#pragma once

#include <memory>

#include "kit/ui/TextView.h"
#include "kit/ui/ViewController.h"

namespace tovik {

// The notices of the libraries the program uses: the shipped text "ThirdParty.txt"
// in a scrolling text view. Main thread only.
class ThirdPartyViewController : public kit::ui::ViewController {
public:
    static constexpr int kVisibleScreenCode = 35;

    ThirdPartyViewController() { hidesBottomBarWhenPushed = true; }
    const std::shared_ptr<kit::ui::TextView>& textReport() const { return textReport_; }
    void onBackPressed();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    std::shared_ptr<kit::ui::TextView> textReport_;
};

}  // namespace tovik
