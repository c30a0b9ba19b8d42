#include "kit/ui/ProgressHud.h"

#include "kit/dispatch/DispatchQueue.h"

namespace tovik::kit::ui {

std::shared_ptr<ProgressHud> ProgressHud::showHUDAddedTo(const std::shared_ptr<View>& view) {
    auto hud = std::make_shared<ProgressHud>();
    if (view) {
        hud->setFrame(view->bounds());
        view->addSubview(hud);
    }
    hud->show(true);
    return hud;
}

ProgressHud::ProgressHud() : label_(std::make_shared<Label>()), detailsLabel_(std::make_shared<Label>()) {
    hidden = true;
    addSubview(label_);
    addSubview(detailsLabel_);
}

ProgressHud::~ProgressHud() { cancelPendingHide(); }

void ProgressHud::cancelPendingHide() {
    if (pendingHide_) Clock::cancel(*pendingHide_);
    pendingHide_.reset();
}

void ProgressHud::show(bool) {
    cancelPendingHide();
    if (customView && mode == Mode::CustomView && customView->superview().get() != this) addSubview(customView);
    hidden = false;
    showing_ = true;
}

void ProgressHud::hide(bool animated) { hide(animated, 0); }

void ProgressHud::hide(bool animated, double afterDelaySeconds) {
    cancelPendingHide();
    const double wait = afterDelaySeconds + (animated ? kAnimationSeconds : 0);
    std::weak_ptr<View> weak = weak_from_this();
    pendingHide_ = DispatchQueue::main()->after(wait, [weak] {
        if (auto self = std::static_pointer_cast<ProgressHud>(weak.lock())) {
            self->pendingHide_.reset();
            self->finishHiding();
        }
    });
}

void ProgressHud::finishHiding() {
    hidden = true;
    showing_ = false;
    if (auto listener = delegate.lock()) listener->hudWasHidden(*this);
}

}  // namespace tovik::kit::ui
