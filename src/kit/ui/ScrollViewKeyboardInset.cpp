/*
 * Follows the keyboard's show and hide notifications and keeps its own share of the scroll view's
 * bottom inset in added_. The callbacks capture a plain this, so the destructor must remove both
 * observers.
 */
#include "kit/ui/ScrollViewKeyboardInset.h"

#include <algorithm>

#include "kit/ui/Keyboard.h"
#include "kit/ui/ScrollView.h"

namespace tovik::kit::ui {

ScrollViewKeyboardInset::ScrollViewKeyboardInset(const std::shared_ptr<ScrollView>& scrollView)
    : scrollView_(scrollView) {
    auto& centre = NotificationCenter::defaultCenter();
    showing_ = centre.addObserver(Keyboard::kWillShowNotification, [this](const Notification& notice) {
        if (const auto* keyboard = std::any_cast<KeyboardNotice>(&notice.payload))
            keyboardWillShow(keyboard->frameEnd);
    });
    hiding_ = centre.addObserver(Keyboard::kWillHideNotification, [this](const Notification&) { keyboardWillHide(); });
    // A keyboard already up has sent its notice before this object listened, so its frame is
    // applied here.
    if (Keyboard::isVisible()) keyboardWillShow(Keyboard::frame());
}

ScrollViewKeyboardInset::~ScrollViewKeyboardInset() {
    auto& centre = NotificationCenter::defaultCenter();
    centre.removeObserver(showing_);
    centre.removeObserver(hiding_);
}

void ScrollViewKeyboardInset::keyboardWillShow(const Rect& keyboard) {
    const auto scroll = scrollView_.lock();
    if (scroll == nullptr) return;
    double covered = 0;
    if (scroll->window() != nullptr) {
        const Rect shown = scroll->convertRectToView(scroll->bounds(), nullptr);
        // A view ending at 800 with the keyboard's top at 500 is covered by 300; a keyboard wholly
        // below it gives 0.
        covered = std::clamp(shown.y() + shown.height() - keyboard.y(), 0.0, shown.height());
    }
    // Only the difference is applied, so repeated notices do not pile up: 300 followed by 250
    // changes the inset by -50, and the screen's own inset stays.
    scroll->contentInset.bottom += covered - added_;
    added_ = covered;
}

void ScrollViewKeyboardInset::keyboardWillHide() {
    const auto scroll = scrollView_.lock();
    if (scroll == nullptr || added_ == 0) return;
    scroll->contentInset.bottom -= added_;
    added_ = 0;
    const Point offset = scroll->contentOffset();
    const double end = scroll->maximumContentOffset().y;
    if (offset.y > end) scroll->setContentOffset({offset.x, end});
}

}  // namespace tovik::kit::ui
