#pragma once

#include <string>

#include "ui/common/TovikViewController.h"

namespace tovik {

// What the three list screens share while they stand in for their full forms: the
// localized title as the screen's title and heading, the visible-screen code set as
// the screen appears, and the list's last scroll offset, which the left menu keeps
// across unloads. Main thread only.
class StandInListScreen : public TovikViewController {
public:
    int screenCode() const { return screenCode_; }
    float lastTableContentOffset() const { return lastTableContentOffset_; }
    void setLastTableContentOffset(float offset) { lastTableContentOffset_ = offset; }

protected:
    StandInListScreen(int screenCode, std::string titleKey);
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    const int screenCode_;
    const std::string titleKey_;
    float lastTableContentOffset_ = 0;
};

}  // namespace tovik
