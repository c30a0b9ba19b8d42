#pragma once

#include <memory>
#include <string>

#include "kit/ui/ViewController.h"

namespace tovik {

class TrendingViewController;

// What the trending list tells its opener: a trending channel was added to the list.
class TrendingViewControllerDelegate {
public:
    virtual ~TrendingViewControllerDelegate() = default;
    virtual void trendingViewController(TrendingViewController& screen, const std::string& channelName) = 0;
};

// The channels the service recommends. Least form: it keeps its delegate and
// reports an added channel once. Main thread only.
class TrendingViewController : public kit::ui::ViewController {
public:
    std::weak_ptr<TrendingViewControllerDelegate> delegate;
    void addedChannel(const std::string& channelName) {
        if (returningToDelegate_) return;
        returningToDelegate_ = true;
        if (auto listener = delegate.lock()) listener->trendingViewController(*this, channelName);
    }

private:
    bool returningToDelegate_ = false;
};

}  // namespace tovik
