/*
 * Slides a sign-in banner over a list tab's table by comparing the client's sign-in state with
 * whether the banner is hidden. install() comes first, then the tab calls follow() to bring the
 * two into line. A slide sets a busy flag that its completion clears, and a follow() made in
 * between only books a later call.
 */
#include "ui/common/StatusHeaderSlide.h"

#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/Animation.h"

namespace tovik {

void StatusHeaderSlide::install(kit::ui::View& tabView) {
    // A fresh State leaves the completion of an earlier slide with an expired weak pointer, so it
    // does nothing to the new banner.
    state_ = std::make_shared<State>();
    header_ = std::make_shared<StatusHeaderView>();
    header_->awakeFromNib();
    header_->setFrame({0, -kHeight, kit::Screen::bounds().width(), kHeight});
    header_->hidden = true;
    tabView.addSubview(header_);
}

bool StatusHeaderSlide::follow(double viewHeight, const Steps& steps, std::function<void()> askAgain) {
    if (!header_) return false;
    if (state_->busy) {
        kit::DispatchQueue::main()->after(kRetrySeconds, std::move(askAgain));
        return false;
    }
    const double width = kit::Screen::bounds().width();
    const auto header = header_;
    const auto& table = steps.table;
    const std::weak_ptr<State> state = state_;
    if (Tovik::getClient()->signedIn()) {
        if (header->hidden) {
            header->update();
            return true;
        }
        state_->busy = true;
        // The first block takes locals by reference and so has to run before follow() returns,
        // while the completion copies what it needs. With a view 400 high and 49 left free, the
        // table ends 351 high here, and 301 high at y 50 after a slide in.
        kit::ui::Animation::animateWithDuration(
            kOutSeconds,
            [&] {
                header->setFrame({0, -kHeight, width, kHeight});
                if (table) table->setFrame({0, 0, width, viewHeight - steps.bottomRoom});
            },
            [state, header, afterOut = steps.afterOut](bool) {
                const auto running = state.lock();
                if (!running) return;
                header->hidden = true;
                // The flag is still set here, so a follow() made from afterOut is put off instead
                // of starting a second slide.
                if (afterOut) afterOut();
                running->busy = false;
            });
        return true;
    }
    if (!header->hidden) {
        header->update();
        return true;
    }
    if (steps.beforeIn) steps.beforeIn();
    state_->busy = true;
    header->setFrame({0, -kHeight, width, kHeight});
    header->hidden = false;
    header->update();
    kit::ui::Animation::animateWithDuration(
        kInSeconds,
        [&] {
            header->setFrame({0, 0, width, kHeight});
            if (table) table->setFrame({0, kHeight, width, viewHeight - kHeight - steps.bottomRoom});
        },
        [state, header](bool) {
            const auto running = state.lock();
            if (!running) return;
            header->update();
            running->busy = false;
        });
    return true;
}

}  // namespace tovik
