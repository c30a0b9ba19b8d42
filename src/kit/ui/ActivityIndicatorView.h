#pragma once

#include "kit/ui/View.h"

namespace tovik::kit::ui {

// The busy spinner: it turns between start and stop, and hides while stopped when
// hidesWhenStopped is set. Main thread only.
class ActivityIndicatorView : public View {
public:
    ActivityIndicatorView() { hidden = true; }
    void startAnimating() {
        animating_ = true;
        hidden = false;
    }
    void stopAnimating() {
        animating_ = false;
        if (hidesWhenStopped) hidden = true;
    }
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped = true;

private:
    bool animating_ = false;
};

}  // namespace tovik::kit::ui
