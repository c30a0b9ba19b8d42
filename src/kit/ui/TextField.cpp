/*
 * Drives a field's focus, edits and edit actions. Typing, pasting and deleting meet in offer(),
 * which asks the delegate, applies the edit and sends the event, while clear() asks its own
 * question and empties the text directly. The weak delegate is locked once per operation, so the
 * object that is asked is also the one told, and stays alive in between.
 */
#include "kit/ui/TextField.h"

#include <algorithm>

#include "kit/text/Utf16.h"
#include "kit/ui/Pasteboard.h"

namespace tovik::kit::ui {

std::string TextField::displayedText() const {
    if (text.empty()) return placeholder;
    if (!secureTextEntry) return text;
    std::string dots;
    // Counted in graphemes, not bytes, so an emoji with its modifiers shows as one dot.
    for (int64_t i = TextEditing::characterCount(text); i > 0; --i) dots += kSecureDot;
    return dots;
}

Rect TextField::textRoom() const {
    const Rect b = bounds();
    // Relies on the frame that layoutSubviews() gives the left view: one 20 wide lies at 7, so the
    // text starts at 7 + 20 + 7 = 34, and a field 200 wide leaves it 200 - 34 - 7 = 159.
    const double start = leftView ? leftView->frame().x() + leftView->frame().width() + kTextInset : kTextInset;
    return {b.x() + start, b.y(), std::max(0.0, b.width() - start - kTextInset), b.height()};
}

void TextField::layoutSubviews() {
    Control::layoutSubviews();
    if (!leftView) return;
    if (leftView->superview().get() != this) addSubview(leftView);
    const Rect f = leftView->frame();
    leftView->setFrame({kTextInset, (bounds().height() - f.height()) / 2, f.width(), f.height()});
}

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    auto listener = delegate.lock();
    // Both refusals come before the focus changes, so a refused start sends neither the delegate's
    // message nor the event.
    if (!canBecomeFirstResponder() || (listener && !listener->shouldBeginEditing(*this))) return false;
    if (!Control::becomeFirstResponder()) return false;
    if (listener) listener->didBeginEditing(*this);
    sendActionsForControlEvents(ControlEvent::EditingDidBegin);
    return true;
}

bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    auto listener = delegate.lock();
    if (listener && !listener->shouldEndEditing(*this)) return false;
    Control::resignFirstResponder();
    if (listener) listener->didEndEditing(*this);
    sendActionsForControlEvents(ControlEvent::EditingDidEnd);
    return true;
}

bool TextField::offer(TextRange range, const std::string& replacement) {
    auto listener = delegate.lock();
    if (listener && !listener->shouldChangeCharacters(*this, range, replacement)) return false;
    // Works on the text as it stands after the delegate's answer; a range that no longer fits it
    // is refused and nothing is sent.
    std::optional<std::string> edited = TextEditing::replace(text, range, replacement);
    if (!edited) return false;
    text = std::move(*edited);
    sendActionsForControlEvents(ControlEvent::EditingChanged);
    return true;
}

void TextField::insertText(const std::string& typed) {
    // One line: the return key ends the typing instead of going in.
    size_t lineEnd = typed.find('\n');
    // Without a line break this takes the whole string. "ab\ncd" types "ab" and then presses
    // return; "cd" is dropped. Return is pressed even if the delegate refuses "ab".
    std::string line = typed.substr(0, lineEnd);
    if (!line.empty()) offer({text::utf16Length(text), 0}, line);
    if (lineEnd != std::string::npos) returnKey();
}

void TextField::deleteBackward() {
    if (text.empty()) return;
    offer(TextEditing::characterBefore(text, text::utf16Length(text)), "");
}

void TextField::returnKey() {
    auto listener = delegate.lock();
    if (listener && !listener->shouldReturn(*this)) return;
    sendActionsForControlEvents(ControlEvent::EditingDidEndOnExit);
}

void TextField::clear() {
    auto listener = delegate.lock();
    // An already empty field neither asks the delegate nor sends EditingChanged.
    if (text.empty() || (listener && !listener->shouldClear(*this))) return;
    text.clear();
    sendActionsForControlEvents(ControlEvent::EditingChanged);
}

bool TextField::canPerformAction(EditAction action) const {
    switch (action) {
        case EditAction::Copy: return !secureTextEntry && !text.empty();
        case EditAction::Paste: {
            const auto& pasted = Pasteboard::general().string;
            return isEditing() && pasted && !pasted->empty();
        }
    }
    return false;
}

void TextField::performEditAction(EditAction action) {
    // This check also guards the dereference below, since Paste is allowed only when the
    // pasteboard holds a non-empty string.
    if (!canPerformAction(action)) return;
    if (action == EditAction::Copy) {
        Pasteboard::general().string = text;
    } else {
        // One line: pasted line breaks become blanks instead of pressing return.
        std::string line = *Pasteboard::general().string;
        std::replace(line.begin(), line.end(), '\n', ' ');
        insertText(line);
    }
}

void TextField::trackingEnded(Point, bool inside) {
    if (inside) becomeFirstResponder();
}

}  // namespace tovik::kit::ui
