/*
 * Keeps room for the keyboard at the bottom of a scroll view and pages through the content for a
 * screen reader. Two sets of insets work together: the current ones, which a shown keyboard
 * changes, and the remembered ones, which setAllInsets writes and hiding restores. Paging takes
 * its page count from the current bottom inset, so adjust or setSize has to run before there are
 * pages to scroll down through.
 */
#include "ui/common/UIScrollViewEx.h"

#include <cmath>
#include <exception>
#include <string>

#include <fmt/format.h>
#include <fmt/printf.h>

#include "foundation/SystemHelper.h"
#include "kit/accessibility/ScreenReader.h"
#include "kit/ui/Keyboard.h"

namespace tovik {

namespace {
// The page text from a translation's printf-style format; a translation whose
// format does not take two numbers gets the numbers after its text instead.
std::string pageText(int page, int pages) {
    std::string format = SystemHelper::localize("label_scroll_page");
    try {
        return fmt::sprintf(format, page, pages);
    } catch (const std::exception&) {
        // The translation goes in as an argument, so percent signs or braces in it come out as
        // plain text.
        return fmt::format("{} {} {}", format, page, pages);
    }
}
}  // namespace

bool scrollAccessibilityPage(kit::ui::ScrollView& view, int direction, int pages, int& pageNumber) {
    if (direction == UIScrollViewEx::kScrollDirectionDown) {
        // On the last page this returns before the announcement, whereas scrolling up on the first
        // page moves nothing but still announces it.
        if (pageNumber + 1 >= pages) return true;
        ++pageNumber;
        view.setContentOffset({0, (view.frame().height() - UIScrollViewEx::kPageOverlap) * pageNumber}, true);
    } else if (pageNumber > 0) {
        --pageNumber;
        view.setContentOffset({0, (view.frame().height() - UIScrollViewEx::kPageOverlap) * pageNumber}, true);
    }
    // The stored page counts from 0 and the spoken one from 1.
    kit::ScreenReader::post(kit::ScreenReader::Notice::PageScrolled, pageText(pageNumber + 1, pages));
    return true;
}

UIScrollViewEx::UIScrollViewEx(kit::Rect frame) {
    setFrame(frame);
    registerForKeyboardNotifications();
}

UIScrollViewEx::~UIScrollViewEx() { deregisterForKeyboardNotifications(); }

void UIScrollViewEx::awakeFromNib() {
    registerForKeyboardNotifications();
    autoresizingMask = kit::ui::AutoresizingFlexibleHeight;
}

void UIScrollViewEx::registerForKeyboardNotifications() {
    // A second registration would leave each notice handled twice.
    if (!observers_.empty()) return;
    auto& centre = kit::ui::NotificationCenter::defaultCenter();
    observers_.push_back(centre.addObserver(kit::ui::Keyboard::kDidShowNotification,
                                            [this](const kit::ui::Notification& n) { keyboardWasShown(n); }));
    observers_.push_back(centre.addObserver(kit::ui::Keyboard::kWillShowNotification,
                                            [this](const kit::ui::Notification& n) { keyboardWillShow(n); }));
    observers_.push_back(centre.addObserver(kit::ui::Keyboard::kWillHideNotification,
                                            [this](const kit::ui::Notification& n) { keyboardWillBeHidden(n); }));
}

void UIScrollViewEx::deregisterForKeyboardNotifications() {
    // The observers hold a plain this, so they must be gone before the view is; clearing the list
    // also lets the view register again.
    for (auto id : observers_) kit::ui::NotificationCenter::defaultCenter().removeObserver(id);
    observers_.clear();
}

void UIScrollViewEx::keyboardWasShown(const kit::ui::Notification& notice) {
    const auto* keyboard = std::any_cast<kit::ui::KeyboardNotice>(&notice.payload);
    double height = keyboard != nullptr ? keyboard->frameBegin.height() : 0;
    // Adds to the remembered bottom, not the current one, so repeated notices don't pile up: 50
    // remembered and a keyboard of 216 give 266 each time.
    double bottom = height + orgContentInsets_.bottom;
    contentInset = {0, 0, bottom, 0};
    scrollIndicatorInsets = {0, 0, bottom, 0};
}

void UIScrollViewEx::keyboardWillBeHidden(const kit::ui::Notification&) {
    contentInset = orgContentInsets_;
    scrollIndicatorInsets = orgScrollInsets_;
}

void UIScrollViewEx::setAllInsets(double bottom) {
    contentInset = {0, 0, bottom, 0};
    orgContentInsets_ = contentInset;
    scrollIndicatorInsets = contentInset;
    orgScrollInsets_ = contentInset;
}

void UIScrollViewEx::adjust(int v) { setAllInsets(v + frame().height()); }

void UIScrollViewEx::setSize(int v) { setAllInsets(v); }

bool UIScrollViewEx::accessibilityScroll(int direction) {
    double height = frame().height();
    // With a height of 480 and a bottom inset of 1200, 2.5 rounds up to 3 pages, at offsets 0, 450
    // and 900.
    int pages = height > 0 ? static_cast<int>(std::ceil(contentInset.bottom / height)) : 0;
    return scrollAccessibilityPage(*this, direction, pages, pageNumber_);
}

}  // namespace tovik
