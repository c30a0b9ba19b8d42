#pragma once

#include "kit/ui/NotificationCenter.h"
#include "kit/ui/ScrollView.h"

namespace tovik {

// The scrolling container of form screens: it makes room for the keyboard while
// that shows, remembers the insets to restore when it hides, and scrolls page by
// page for a screen reader. Main thread only.
class UIScrollViewEx : public kit::ui::ScrollView {
public:
    // The screen reader's scroll direction "down"; every other value scrolls up.
    static constexpr int kScrollDirectionDown = 4;
    // How much of the page before stays in sight after a page scroll.
    static constexpr double kPageOverlap = 30;

    // Made in code: listens to the keyboard at once.
    explicit UIScrollViewEx(kit::Rect frame);
    // Made for an interface file: listens from awakeFromNib on.
    UIScrollViewEx() = default;
    ~UIScrollViewEx() override;
    UIScrollViewEx(const UIScrollViewEx&) = delete;
    UIScrollViewEx& operator=(const UIScrollViewEx&) = delete;

    void awakeFromNib() override;
    void registerForKeyboardNotifications();
    void deregisterForKeyboardNotifications();

    // Bottom inset of the keyboard's height (at the start of its move) over the
    // remembered bottom.
    void keyboardWasShown(const kit::ui::Notification& notice);
    void keyboardWillShow(const kit::ui::Notification&) {}
    void keyboardWillBeHidden(const kit::ui::Notification& notice);

    // Content and scroll-indicator insets, remembered ones too: bottom v plus the own
    // height (adjust) or v alone (setSize).
    void adjust(int v);
    void setSize(int v);

    // Pages of the bottom inset by the frame height; always true.
    bool accessibilityScroll(int direction);

    kit::EdgeInsets scrollIndicatorInsets;
    kit::EdgeInsets orgContentInsets() const { return orgContentInsets_; }
    kit::EdgeInsets orgScrollInsets() const { return orgScrollInsets_; }
    int pageNumber() const { return pageNumber_; }
    void setPageNumber(int page) { pageNumber_ = page; }
    // Set by screens around a keyboard dismissal of their own; the keyboard handling
    // here restores the insets on every hide all the same.
    bool ignoreKeyboardHide() const { return ignoreKeyboardHide_; }
    void setIgnoreKeyboardHide(bool ignore) { ignoreKeyboardHide_ = ignore; }

private:
    void setAllInsets(double bottom);

    kit::EdgeInsets orgContentInsets_;
    kit::EdgeInsets orgScrollInsets_;
    int pageNumber_ = 0;
    bool ignoreKeyboardHide_ = false;
    std::vector<kit::ui::NotificationCenter::ObserverId> observers_;
};

// The screen reader's page scroll shared by the scroll view and the selection list:
// moves pageNumber within pages (down stops on the last page without a word),
// scrolls to (height - 30) x page and announces "label_scroll_page".
bool scrollAccessibilityPage(kit::ui::ScrollView& view, int direction, int pages, int& pageNumber);

}  // namespace tovik
