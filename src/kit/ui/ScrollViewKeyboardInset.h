#pragma once

#include <memory>

#include "kit/graphics/Geometry.h"
#include "kit/ui/NotificationCenter.h"

namespace tovik::kit::ui {

class ScrollView;

// Keeps the end of a scroll view's content within reach while the on-screen keyboard
// covers the scroll view's bottom: as the keyboard rises, the bottom content inset
// grows by the height of the part it covers (so a drag or the wheel brings the last
// rows above it); as it goes down, the inset shrinks back and the content comes back
// within its end. A screen whose list shows while a field of it types keeps one.
// Main thread only.
class ScrollViewKeyboardInset {
public:
    explicit ScrollViewKeyboardInset(const std::shared_ptr<ScrollView>& scrollView);
    ~ScrollViewKeyboardInset();
    ScrollViewKeyboardInset(const ScrollViewKeyboardInset&) = delete;
    ScrollViewKeyboardInset& operator=(const ScrollViewKeyboardInset&) = delete;

    // What the inset has now for the keyboard.
    double added() const { return added_; }

private:
    void keyboardWillShow(const Rect& keyboard);
    void keyboardWillHide();

    std::weak_ptr<ScrollView> scrollView_;
    double added_ = 0;
    NotificationCenter::ObserverId showing_{};
    NotificationCenter::ObserverId hiding_{};
};

}  // namespace tovik::kit::ui
