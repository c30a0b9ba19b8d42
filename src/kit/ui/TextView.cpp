/*
 * Drives a text view's focus and edits and sizes its scrolled content. Typing and deleting go
 * through offer(), which asks the delegate, replaces the text, requests a layout and then reports
 * the change; the layout measures the text again for the content size.
 */
#include "kit/ui/TextView.h"

#include <algorithm>

#include "kit/graphics/TextLayout.h"
#include "kit/text/Utf16.h"

namespace tovik::kit::ui {

double TextView::textHeight() const {
    // A view 100 wide wraps its text at 100 - 16 = 84, and 16 is added to the measured height. One
    // narrower than its two insets measures at width 0 rather than a negative one.
    double width = std::max(0.0, bounds().width() - 2 * kTextInset);
    return TextLayout::measure(text, font, width, TextLayout::Lines::Wrapped).height + 2 * kTextInset;
}

bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    auto listener = delegate.lock();
    if (!canBecomeFirstResponder() || (listener && !listener->textViewShouldBeginEditing(*this))) return false;
    if (!ScrollView::becomeFirstResponder()) return false;
    if (listener) listener->textViewDidBeginEditing(*this);
    return true;
}

bool TextView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    auto listener = delegate.lock();
    if (listener && !listener->textViewShouldEndEditing(*this)) return false;
    ScrollView::resignFirstResponder();
    if (listener) listener->textViewDidEndEditing(*this);
    return true;
}

void TextView::offer(TextRange range, const std::string& replacement) {
    auto listener = delegate.lock();
    if (listener && !listener->shouldChangeTextInRange(*this, range, replacement)) return;
    std::optional<std::string> edited = TextEditing::replace(text, range, replacement);
    if (!edited) return;
    text = std::move(*edited);
    // The content size derives from the text, so it would stay at the old height without a new
    // layout pass.
    setNeedsLayout();
    if (listener) listener->textViewDidChange(*this);
}

void TextView::insertText(const std::string& typed) {
    // Checked at each edit because editable can be switched off while the view is still first
    // responder.
    if (typed.empty() || !editable) return;
    offer({text::utf16Length(text), 0}, typed);
}

void TextView::deleteBackward() {
    if (text.empty() || !editable) return;
    offer(TextEditing::characterBefore(text, text::utf16Length(text)), "");
}

void TextView::layoutSubviews() { contentSize = {bounds().width(), textHeight()}; }

void TextView::tappedWithoutDragging(const Touch&) { becomeFirstResponder(); }

}  // namespace tovik::kit::ui
